// The system's log (syslog on POSIX; Windows has none the door writes to: its log is the
// file only).
#pragma once

#include <string_view>

namespace lnr {

enum class SystemLogLevel { Error, Notice, Info };

// One line to the system's log under the program's name and process id.
void SystemLog(SystemLogLevel level, std::string_view line);

}  // namespace lnr
