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

void Report(const std::string& path, const std::string& line) { std::ofstream(path, std::ios::app) << line << "\n"; }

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

// What the console draws must be read, or it stops when the pipe is full.  Only what is there
// is read: the console may keep its end of the pipe open after it is closed.
class Drain {
 public:
  explicit Drain(HANDLE pipe) : pipe_(pipe), thread_([this] { Run(); }) {}
  ~Drain() {
    done_ = true;
    thread_.join();
  }
  size_t Drawn() const { return drawn_; }

 private:
  void Run() {
    char buf[4096];
    while (!done_) {
      DWORD avail = 0, got = 0;
      if (!PeekNamedPipe(pipe_, nullptr, 0, nullptr, &avail, nullptr)) return;
      if (avail == 0) {
        Sleep(10);
        continue;
      }
      if (!ReadFile(pipe_, buf, avail < sizeof buf ? avail : sizeof buf, &got, nullptr)) return;
      drawn_ += got;
    }
  }
  HANDLE pipe_;
  std::atomic<bool> done_{false};
  std::atomic<size_t> drawn_{0};
  std::thread thread_;
};

struct ChildRun {
  bool started = false, ended = false;
  DWORD code = 1;
  size_t drawn = 0;
  std::string seen;  // the child's report
};

// Runs ChildSide in a pseudo console of its own, with LNR_CP437 as given (nullptr: unset),
// and types what a terminal sends for a, F10, Up, é and q once the child has the console.
ChildRun RunInPseudoConsole(const char* cp437) {
  ChildRun run;
  char dir[MAX_PATH];
  if (GetTempPathA(MAX_PATH, dir) == 0) return run;
  const std::string report = std::string(dir) + "lnr_console_" + std::to_string(GetCurrentProcessId()) + ".txt";
  std::remove(report.c_str());
  HANDLE inRead, inWrite, outRead, outWrite;
  if (!CreatePipe(&inRead, &inWrite, nullptr, 0)) return run;
  if (!CreatePipe(&outRead, &outWrite, nullptr, 0)) return run;
  HPCON console = nullptr;
  if (CreatePseudoConsole({80, 25}, inRead, outWrite, 0, &console) == S_OK) {
    Drain drain(outRead);
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::string attributes(size, '\0');
    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof si;
    si.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    wchar_t self[MAX_PATH];
    if (InitializeProcThreadAttributeList(si.lpAttributeList, 1, 0, &size) &&
        UpdateProcThreadAttribute(si.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console, sizeof console,
                                  nullptr, nullptr) &&
        GetModuleFileNameW(nullptr, self, MAX_PATH) > 0) {
      std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=SysopConsole.ChildSide";
      SetEnvironmentVariableA(kReportVariable, report.c_str());
      SetEnvironmentVariableA("LNR_CP437", cp437);
      PROCESS_INFORMATION pi{};
      run.started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, EXTENDED_STARTUPINFO_PRESENT,
                                   nullptr, nullptr, &si.StartupInfo, &pi);
      SetEnvironmentVariableA(kReportVariable, nullptr);
      SetEnvironmentVariableA("LNR_CP437", nullptr);
      if (run.started) {
        for (int i = 0; i < 200 && ReadAll(report).find("ready") == std::string::npos; ++i) Sleep(50);
        const std::string typed = "a\x1b[21~\x1b[A\xc3\xa9q";
        DWORD written = 0;
        WriteFile(inWrite, typed.data(), static_cast<DWORD>(typed.size()), &written, nullptr);
        run.ended = WaitForSingleObject(pi.hProcess, 15000) == WAIT_OBJECT_0;
        if (!run.ended) TerminateProcess(pi.hProcess, 1);
        GetExitCodeProcess(pi.hProcess, &run.code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
      }
      DeleteProcThreadAttributeList(si.lpAttributeList);
    }
    run.drawn = drain.Drawn();
  }
  if (console) ClosePseudoConsole(console);
  for (HANDLE h : {inRead, inWrite, outRead, outWrite}) CloseHandle(h);
  run.seen = ReadAll(report);
  std::remove(report.c_str());
  return run;
}

TEST(SysopConsole, TakesTheWindowAndReadsItsKeys) {
  if (std::getenv(kReportVariable)) GTEST_SKIP() << "the child";
  struct Case {
    const char* cp437;
    const char* modes;  // what the child saw while it held the console
  };
  // The keys are the same PC keys whether the console shows UTF-8 or CP437.
  for (const Case& c : {Case{nullptr, "raw=1 vt=1 cp=65001"}, Case{"1", "raw=1 vt=1 cp=437"}}) {
    const ChildRun run = RunInPseudoConsole(c.cp437);
    ASSERT_TRUE(run.started) << c.modes;
    EXPECT_TRUE(run.ended) << c.modes;
    EXPECT_EQ(run.code, 0u) << run.seen;
    EXPECT_NE(run.seen.find(c.modes), std::string::npos) << run.seen;
    EXPECT_NE(run.seen.find("keys 97 0 68 0 72 130 113"), std::string::npos) << run.seen;
    EXPECT_NE(run.seen.find("restored=1"), std::string::npos) << run.seen;
    EXPECT_GT(run.drawn, 0u) << "the console drew nothing";
  }
}

}  // namespace
}  // namespace lnr
#endif
