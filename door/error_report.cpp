#include "door/error_report.h"

#include <string>

#include "door/command_line.h"
#include "door/door_config.h"
#include "door/door_io.h"
#include "door/local/console.h"
#include "door/platform/files.h"
#include "door/sysop_log.h"

namespace lnr {

namespace {

// The caller's line as it was when set: the exit sequence closes it before the last reports.
bool lineNoted = false;
uint64_t lineDevice = 0;
uint64_t lineInode = 0;

bool SameFile(const FileInfo& a, intptr_t handle) {
  FileInfo b;
  return handle >= 0 && HandleIdentity(handle, b) && a.device == b.device && a.index == b.index;
}

// Local by the command line, or by the drop file once read (until then the settings' default
// says nothing about where the caller is).
bool LocalRun() {
  return DoorCommandLine().mode != SessionMode::Normal || (Session().callerKnown && Session().LocalSession);
}

}  // namespace

bool IsCallersLine(intptr_t handle) {
  FileInfo st;
  if (handle < 0 || !HandleIdentity(handle, st)) return false;
  if (lineNoted && st.device == lineDevice && st.index == lineInode) return true;
  if (SameFile(st, Config().socketHandle) || SameFile(st, Config().serialHandle)) return true;
  return !LocalRun() && (SameFile(st, kStandardInput) || SameFile(st, kStandardOutput));
}

void NoteCallerLineFd(intptr_t handle) {
  FileInfo st;
  lineNoted = handle >= 0 && HandleIdentity(handle, st);
  lineDevice = st.device;
  lineInode = st.index;
}

void DoorErrorReport(std::string_view message) {
  std::string line = "ERROR: " + std::string(message);
  LogEvent(LogLevel::Error, "error: " + std::string(message));
  NoteEndReason("error: " + std::string(message));
  LocalPutText("\a\a");
  LocalPutText(line);
  LocalPutText("\r\n");
  LocalPutText("\a\a");
  if (!LocalPresenter() && !IsTerminal(kStandardError) && !IsCallersLine(kStandardError))
    WriteStandardError("lnroll: " + line + "\n");
  DoorDelay(2000);
}

}  // namespace lnr
