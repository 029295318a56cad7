#include "door/error_report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "door/command_line.h"
#include "door/door_config.h"
#include "door/door_io.h"
#include "door/local/console.h"
#include "door/sysop_log.h"

namespace lnr {

namespace {

// The caller's line as it was when set: the exit sequence closes it before the last reports.
bool lineNoted = false;
dev_t lineDevice = 0;
ino_t lineInode = 0;

bool SameFile(const struct stat& a, int fd) {
  struct stat b {};
  return fd >= 0 && ::fstat(fd, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Local by the command line, or by the drop file once read (until then the settings' default
// says nothing about where the caller is).
bool LocalRun() {
  return DoorCommandLine().mode != SessionMode::Normal || (Session().callerKnown && Session().LocalSession);
}

}  // namespace

bool IsCallersLine(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return false;
  if (lineNoted && st.st_dev == lineDevice && st.st_ino == lineInode) return true;
  if (SameFile(st, Config().SocketHandle) || SameFile(st, Config().SerialHandle)) return true;
  return !LocalRun() && (SameFile(st, STDIN_FILENO) || SameFile(st, STDOUT_FILENO));
}

void NoteCallerLineFd(int fd) {
  struct stat st {};
  lineNoted = fd >= 0 && ::fstat(fd, &st) == 0;
  lineDevice = st.st_dev;
  lineInode = st.st_ino;
}

void DoorErrorReport(std::string_view message) {
  std::string line = "ERROR: " + std::string(message);
  LogEvent(LogLevel::Error, "error: " + std::string(message));
  NoteEndReason("error: " + std::string(message));
  LocalPutText("\a\a");
  LocalPutText(line);
  LocalPutText("\r\n");
  LocalPutText("\a\a");
  if (!LocalPresenter() && !isatty(STDERR_FILENO) && !IsCallersLine(STDERR_FILENO)) {
    std::string out = "lnroll: " + line + "\n";
    ssize_t ignored = write(STDERR_FILENO, out.data(), out.size());
    (void)ignored;
  }
  DoorDelay(2000);
}

}  // namespace lnr
