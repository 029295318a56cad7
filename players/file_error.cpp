#include "players/file_error.h"

#include <cstdio>

#include "door/supervision.h"
#include "door/sysop_log.h"
#include "players/shared_file.h"

namespace lnr {

void StopOnFileError(const std::string& path, const char* action, int error) {
  const std::string what = "I/O error " + std::string(action) + " " + path + ": " + FileErrorText(error);
  LogEvent(LogLevel::Error, "error: " + what);
  NoteEndReason("error: " + what);
  ExitSequence();
  std::fprintf(stderr, "lnroll: I/O error %s %s: %s\n", action, path.c_str(), FileErrorText(error).c_str());
  std::fflush(stderr);
  DoorExit(1);
}

}  // namespace lnr
