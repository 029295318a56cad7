#include "players/file_error.h"

#include <cstdio>

#include "door/door_io.h"
#include "door/error_report.h"
#include "door/platform/files.h"
#include "door/supervision.h"
#include "door/sysop_log.h"
#include "files/shared_file.h"

namespace lnr {

void StopOnFileError(const std::string& path, const char* action, int error) {
  const std::string what = "I/O error " + std::string(action) + " " + path + ": " + FileErrorText(error);
  LogEvent(LogLevel::Error, "error: " + what);
  NoteEndReason("error: " + what);
  ExitSequence();
  // On a remote session a terminal on stderr may well be the caller's line, and a board may
  // pass the caller's socket as stderr; the log has the message, so only a local sysop's
  // terminal or a stderr that is not the caller's line gets it.
  if ((Session().LocalSession || !IsTerminal(kStandardError)) && !IsCallersLine(kStandardError)) {
    std::fprintf(stderr, "lnroll: I/O error %s %s: %s\n", action, path.c_str(), FileErrorText(error).c_str());
    std::fflush(stderr);
  }
  DoorExit(1);
}

}  // namespace lnr
