#include "players/file_error.h"

#include <cstdio>

#include "door/supervision.h"
#include "players/shared_file.h"

namespace lnr {

void StopOnFileError(const std::string& path, const char* action, int error) {
  ExitSequence();
  std::fprintf(stderr, "lnroll: I/O error %s %s: %s\n", action, path.c_str(), FileErrorText(error).c_str());
  std::fflush(stderr);
  DoorExit(1);
}

}  // namespace lnr
