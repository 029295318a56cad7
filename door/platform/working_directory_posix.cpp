/*
 * Changes directory with chdir and returns errno when that fails.
 */
#include <unistd.h>

#include <cerrno>

#include "door/platform/working_directory.h"

namespace lnr {

int ChangeDirectory(const std::string& dir) { return ::chdir(dir.c_str()) == 0 ? 0 : errno; }

}  // namespace lnr
