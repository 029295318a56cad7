// The sysop's console on Windows: the door's console window taken and given back, its keys read
// as the PC keys.  A pseudo console (the system's own console, headless, with pipes for its
// input and output) stands in for the window: the test runs its own program again inside one,
// types into it as a terminal would and reads back what the child saw.  Works under Wine too.
// The POSIX terminal's tests are terminal_test.cpp's.
#ifdef _WIN32
#undef NTDDI_VERSION
#define NTDDI_VERSION 0x0A000006  // the pseudo console's declarations
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "door/local/terminal.h"
#include "door/platform/key_wait.h"

namespace lnr {
namespace {

constexpr const char* kReportVariable = "LNR_TEST_CONSOLE_REPORT";

struct Modes {
  DWORD in = 0, out = 0;
  UINT codePage = 0;
};

Modes ConsoleModes() {
  Modes m;
  HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  GetConsoleMode(in, &m.in);
  GetConsoleMode(out, &m.out);
  m.codePage = GetConsoleOutputCP();
  CloseHandle(in);
  CloseHandle(out);
  return m;
}

void Report(const std::string& path, const std::string& line) {
  std::ofstream(path, std::ios::app) << line << "\n";
}

// The door's side, in the child: takes the console, reports its modes, reads keys until 'q'
// and gives the console back.
TEST(SysopConsole, ChildSide) {
  const char* report = std::getenv(kReportVariable);
  if (!report) GTEST_SKIP() << "run by SysopConsole.TakesTheWindowAndReadsItsKeys";
  const Modes before = ConsoleModes();
  TerminalKeyboard* keyboard = StartSysopTerminal({.localSession = true});
  ASSERT_NE(keyboard, nullptr);
  const Modes taken = ConsoleModes();
  std::ostringstream s;
  s << "raw=" << ((taken.in & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT)) == 0)
    << " vt=" << ((taken.out & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) << " cp=" << taken.codePage;
  Report(report, s.str());
  Report(report, "ready");
  std::string keys;
  for (int waited = 0; waited < 100 && keys.find(" 113") == std::string::npos; ++waited) {
    WaitEntry e{keyboard->InputHandle()};
    KeyWait(&e, 1, 100);
    while (keyboard->KeyWaiting()) keys += " " + std::to_string(keyboard->ReadKey());
  }
  Report(report, "keys" + keys);
  RestoreSysopTerminal();
  const Modes after = ConsoleModes();
  Report(report, "restored=" + std::to_string(after.in == before.in && after.out == before.out &&
                                               after.codePage == before.codePage));
}

std::string ReadAll(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(SysopConsole, TakesTheWindowAndReadsItsKeys) {
  if (std::getenv(kReportVariable)) GTEST_SKIP() << "the child";
  char dir[MAX_PATH];
  ASSERT_GT(GetTempPathA(MAX_PATH, dir), 0u);
  const std::string report = std::string(dir) + "lnr_console_" + std::to_string(GetCurrentProcessId()) + ".txt";
  std::remove(report.c_str());

  HANDLE inRead, inWrite, outRead, outWrite;
  ASSERT_TRUE(CreatePipe(&inRead, &inWrite, nullptr, 0));
  ASSERT_TRUE(CreatePipe(&outRead, &outWrite, nullptr, 0));
  HPCON console = nullptr;
  ASSERT_EQ(CreatePseudoConsole({80, 25}, inRead, outWrite, 0, &console), S_OK);
  // What the console draws must be read, or it stops when the pipe is full.  Read only what is
  // there: the console may keep its end of the pipe open after it is closed.
  std::atomic<size_t> drawn{0};
  std::atomic<bool> done{false};
  std::thread drain([&] {
    char buf[4096];
    while (!done) {
      DWORD avail = 0, got = 0;
      if (!PeekNamedPipe(outRead, nullptr, 0, nullptr, &avail, nullptr)) break;
      if (avail == 0) {
        Sleep(10);
        continue;
      }
      if (!ReadFile(outRead, buf, avail < sizeof buf ? avail : sizeof buf, &got, nullptr)) break;
      drawn += got;
    }
  });

  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::string attributes(size, '\0');
  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  ASSERT_TRUE(InitializeProcThreadAttributeList(si.lpAttributeList, 1, 0, &size));
  ASSERT_TRUE(UpdateProcThreadAttribute(si.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console,
                                        sizeof console, nullptr, nullptr));
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=SysopConsole.ChildSide";
  SetEnvironmentVariableA(kReportVariable, report.c_str());
  SetEnvironmentVariableA("LNR_CP437", nullptr);
  PROCESS_INFORMATION pi{};
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, EXTENDED_STARTUPINFO_PRESENT,
                                      nullptr, nullptr, &si.StartupInfo, &pi);
  SetEnvironmentVariableA(kReportVariable, nullptr);
  ASSERT_TRUE(started);

  for (int i = 0; i < 200 && ReadAll(report).find("ready") == std::string::npos; ++i) Sleep(50);
  // What a terminal sends for a, F10, Up, é and q.
  const std::string typed = "a\x1b[21~\x1b[A\xc3\xa9q";
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(inWrite, typed.data(), static_cast<DWORD>(typed.size()), &written, nullptr));
  const bool ended = WaitForSingleObject(pi.hProcess, 15000) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(pi.hProcess, 1);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  done = true;
  drain.join();
  ClosePseudoConsole(console);
  CloseHandle(inWrite);
  CloseHandle(outWrite);
  CloseHandle(inRead);
  CloseHandle(outRead);
  DeleteProcThreadAttributeList(si.lpAttributeList);

  const std::string seen = ReadAll(report);
  std::remove(report.c_str());
  EXPECT_TRUE(ended);
  EXPECT_EQ(code, 0u) << seen;
  EXPECT_NE(seen.find("raw=1 vt=1 cp=65001"), std::string::npos) << seen;
  EXPECT_NE(seen.find("keys 97 0 68 0 72 130 113"), std::string::npos) << seen;
  EXPECT_NE(seen.find("restored=1"), std::string::npos) << seen;
  EXPECT_GT(drawn.load(), 0u) << "the console drew nothing";
}

}  // namespace
}  // namespace lnr
#endif
