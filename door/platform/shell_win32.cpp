#include <windows.h>

#include <string>

#include "door/platform/shell.h"

namespace lnr {

namespace {

// While the shell runs, Ctrl-C and Ctrl-Break reach it (every process on the console gets
// them) and this process takes no notice.  Not SetConsoleCtrlHandler(nullptr, TRUE): the shell
// would inherit that and ignore Ctrl-C too.
BOOL WINAPI IgnoreInterrupts(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

std::wstring ShellPath() {
  wchar_t buf[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"COMSPEC", buf, MAX_PATH);
  if (n > 0 && n < MAX_PATH) return std::wstring(buf, n);
  n = GetSystemDirectoryW(buf, MAX_PATH);
  if (n > 0 && n < MAX_PATH) return std::wstring(buf, n) + L"\\cmd.exe";
  return L"cmd.exe";
}

}  // namespace

void RunShell() {
  const std::wstring shell = ShellPath();
  std::wstring commandLine = L"\"" + shell + L"\"";  // CreateProcessW may write to it
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  SetConsoleCtrlHandler(IgnoreInterrupts, TRUE);
  if (CreateProcessW(shell.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  SetConsoleCtrlHandler(IgnoreInterrupts, FALSE);
}

}  // namespace lnr
