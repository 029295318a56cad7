// A data file that cannot be read or written ends the run: the exit sequence restores the
// terminal and saves the player, then a message names the file and the error.
#pragma once

#include <string>

namespace lnr {

[[noreturn]] void StopOnFileError(const std::string& path, const char* action, int error);

}  // namespace lnr
