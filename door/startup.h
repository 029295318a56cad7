// The door's start-up: command line, control file, drop file, the caller's line, RIP, the
// exit sequence; afterwards the Door* operations are ready.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lnr {

// The program's arguments (without the program name), as main received them.
void SetDoorArguments(int argc, char** argv);
void SetDoorArguments(const std::vector<std::string>& args);

// The whole start-up.  Returns when the door is ready, or ends the program on a fatal error.
// With --help it prints the switches and ends.
void DoorStart(const std::string& controlFileName);

// Test support: false keeps the start-up off the terminal the tests run on.
void SetSysopTerminalAllowed(bool allowed);

// The start-up message for the multitasker; on Linux there is none to detect.
inline constexpr std::string_view kMultitaskerText = "No Multiplexer Detected";

}  // namespace lnr
