#include "door/error_report.h"

#include <unistd.h>

#include <string>

#include "door/door_io.h"
#include "door/local/console.h"
#include "door/sysop_log.h"

namespace lnr {

void DoorErrorReport(std::string_view message) {
  std::string line = "ERROR: " + std::string(message);
  LogEvent(LogLevel::Error, "error: " + std::string(message));
  NoteEndReason("error: " + std::string(message));
  LocalPutText("\a\a");
  LocalPutText(line);
  LocalPutText("\r\n");
  LocalPutText("\a\a");
  if (!LocalPresenter() && !isatty(STDERR_FILENO)) {
    std::string out = "lnroll: " + line + "\n";
    ssize_t ignored = write(STDERR_FILENO, out.data(), out.size());
    (void)ignored;
  }
  DoorDelay(2000);
}

}  // namespace lnr
