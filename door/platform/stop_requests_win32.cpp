#include "door/platform/stop_requests.h"

#include <windows.h>

namespace lnr {

namespace {

HANDLE stopEvent = nullptr;  // manual-reset: stays set until drained
StopNote stopNote = nullptr;

// Runs on a thread of its own.  The request codes are the control events plus one, so 0
// stays "none" for the door.
BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: break;
    default: return FALSE;
  }
  if (stopNote) stopNote(static_cast<int>(event) + 1);
  if (stopEvent) SetEvent(stopEvent);
  // The process ends when this returns from a close, log-off or shut-down: wait here while the
  // door runs its exit (the system gives it a few seconds, then ends it anyway).
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(INFINITE);
  return TRUE;
}

}  // namespace

void InstallStopRequests(StopNote note) {
  static bool installed = false;
  if (installed) return;
  installed = true;
  stopNote = note;
  stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnControl, TRUE);
}

WaitHandle StopRequestHandle() { return stopEvent ? stopEvent : kNoWaitHandle; }

void DrainStopRequests() {
  if (stopEvent) ResetEvent(stopEvent);
}

// The console's window is the sysop's, not the caller's line: closing it ends the door like
// SIGTERM, and the caller is not told the line dropped.
bool StopRequestIsHangUp(int) { return false; }

std::string StopRequestName(int request) {
  switch (request - 1) {
    case CTRL_C_EVENT: return "Ctrl-C";
    case CTRL_BREAK_EVENT: return "Ctrl-Break";
    case CTRL_CLOSE_EVENT: return "console closed";
    case CTRL_LOGOFF_EVENT: return "log-off";
    case CTRL_SHUTDOWN_EVENT: return "shut-down";
    default: return "control event " + std::to_string(request - 1);
  }
}

void IgnoreBrokenPipe() {}

void YieldTimeSlice() { SwitchToThread(); }

}  // namespace lnr
