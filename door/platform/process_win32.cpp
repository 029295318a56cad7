/*
 * Opens the process by its id and polls the handle without waiting.
 */
#include <windows.h>

#include "door/platform/process.h"

namespace lnr {

long ProcessId() { return static_cast<long>(::GetCurrentProcessId()); }

bool ProcessAlive(long pid) {
  if (pid <= 0) return false;
  HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (!h) return ::GetLastError() == ERROR_ACCESS_DENIED;  // another user's: it runs
  // An ended process can still be opened while others hold handles to it; its handle is then
  // signaled.
  const bool running = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  ::CloseHandle(h);
  return running;
}

}  // namespace lnr
