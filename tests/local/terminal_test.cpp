#include "door/local/terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "door/local/console.h"

namespace lnr {
namespace {

// A test that closes an end itself must set it to -1, or the destructor would close the same
// number again.
struct Pipe {
  int fd[2];
  Pipe() { EXPECT_EQ(pipe(fd), 0); }
  ~Pipe() {
    if (fd[0] >= 0) close(fd[0]);
    if (fd[1] >= 0) close(fd[1]);
  }
  void Write(const std::string& s) { ASSERT_EQ(write(fd[1], s.data(), s.size()), ssize_t(s.size())); }
};

std::vector<int> ReadAll(TerminalKeyboard& kb) {
  std::vector<int> keys;
  while (kb.KeyWaiting()) keys.push_back(kb.ReadKey());
  return keys;
}

TEST(TerminalKeyboard, DecodesWhatTheTerminalSends) {
  Pipe p;
  int64_t now = 0;
  TerminalKeyboard kb(p.fd[0], true, [&now] { return now += 25; });  // time runs on per look
  EXPECT_FALSE(kb.KeyWaiting());
  EXPECT_EQ(kb.ReadKey(), -1);
  p.Write("a\x1bOP\x1b[21~\xe2\x94\x80");
  EXPECT_EQ(ReadAll(kb), (std::vector<int>{'a', 0, 59, 0, 68, 0xC4}));
  p.Write("\x1b");  // a lone ESC comes out once its moment has passed
  EXPECT_EQ(ReadAll(kb), (std::vector<int>{27}));
  EXPECT_EQ(kb.InputHandle(), p.fd[0]);
  close(p.fd[1]);
  p.fd[1] = -1;
  EXPECT_FALSE(kb.KeyWaiting());
  EXPECT_TRUE(kb.Gone());
  EXPECT_EQ(kb.InputHandle(), kNoWaitHandle);  // a hung-up terminal is not polled again
}

// Runs body in a child on a fresh pseudo-terminal and returns everything it wrote there.
std::string RunOnPty(void (*body)()) {
  int master = -1;
  winsize ws{25, 80, 0, 0};
  // forkpty gives the child the pseudo-terminal as stdin, stdout, stderr and controlling terminal.
  // The body is a plain function pointer, so its lambda can capture nothing.
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    body();
    // Returning instead would let the child carry on with the rest of the test program.
    _exit(99);  // body must end the process itself
  }
  EXPECT_GT(pid, 0);
  std::string out;
  // Reading ends when the child's side is closed, which Linux reports as a read error, or after
  // five seconds of silence.
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) break;
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  // A child ended by a signal has no exit status and shows as exit=-1.
  out += "\nexit=" + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return out;
}

// Uses plain tcgetattr and write because it is also called from a signal handler, where buffered
// output is not allowed.
void ReportModes() {
  termios t{};
  tcgetattr(STDIN_FILENO, &t);
  const char* s = (t.c_lflag & ICANON) && (t.c_lflag & ECHO) ? "[cooked]" : "[raw]";
  ssize_t ignored = write(STDOUT_FILENO, s, strlen(s));
  (void)ignored;
}

// A board that runs the door on a pty makes that pty the caller's line and the controlling
// terminal at once: the sysop's screen must not be painted onto it.
TEST(SysopTerminal, CallersPtyIsNeverTheSysopsScreen) {
  // The controlling terminal is read from /proc/self/stat, which qemu-user makes up (tty_nr 0).
  if (const char* emulator = std::getenv("LNR_TEST_EMULATOR"))
    GTEST_SKIP() << "under " << emulator << ": qemu-user fakes /proc/self/stat (tty_nr 0), so the "
                 << "controlling terminal cannot be seen; this runs on real hardware only";
  std::string out = RunOnPty([] {
    TerminalFacts f = GatherTerminalFacts(false, STDIN_FILENO, STDOUT_FILENO);
    const char* verdict = ChooseSysopTerminal(f) == SysopTerminalSource::Headless ? "[headless]" : "[taken]";
    const char* same = f.devTtyDevice != 0 && f.devTtyDevice == f.callerInDevice ? "[same device]" : "[other]";
    std::string s = std::string(verdict) + same;
    ssize_t ignored = write(STDOUT_FILENO, s.data(), s.size());
    (void)ignored;
    _exit(0);
  });
  EXPECT_NE(out.find("[headless][same device]"), std::string::npos) << out;
}

TEST(SysopTerminal, TakesTheTerminalAndGivesItBackOnExit) {
  std::string out = RunOnPty([] {
    unsetenv("LNR_CP437");  // UTF-8 unless the sysop says otherwise
    TerminalKeyboard* kb = StartSysopTerminal({.localSession = true});
    if (!kb) _exit(3);
    ReportModes();
    LocalPutText("\xC9\xCD\xBB hello");
    LocalPresent();
    // std::exit runs the atexit handlers; _exit would skip them and the restore with them.
    std::exit(0);  // the restore runs from atexit as well
  });
  size_t enter = out.find(std::string(kTerminalEnterBytes));
  size_t raw = out.find("[raw]");
  size_t text = out.find("╔═╗ hello");
  size_t restore = out.find(std::string(kTerminalRestoreBytes));
  ASSERT_NE(enter, std::string::npos) << out;
  EXPECT_LT(enter, raw);
  EXPECT_LT(raw, text);
  EXPECT_LT(text, restore);
  // npos is the largest size_t, so the comparison above also holds when no restore was found; this
  // check rules that out.
  EXPECT_NE(restore, std::string::npos) << out;
  EXPECT_NE(out.find("exit=0"), std::string::npos) << out;
}

TEST(SysopTerminal, RestoreFromASignalHandlerIsComplete) {
  std::string out = RunOnPty([] {
    if (!StartSysopTerminal({.localSession = true})) _exit(3);
    // Installed after the start, so this handler is the one that SIGTERM runs.
    signal(SIGTERM, [](int) {
      RestoreSysopTerminal();
      RestoreSysopTerminal();  // a second restore (the exit sequence after the handler) is harmless
      ReportModes();
      _exit(7);
    });
    raise(SIGTERM);
    _exit(1);
  });
  // The marker right behind the restore bytes shows that the line modes were already back by then.
  EXPECT_NE(out.find(std::string(kTerminalRestoreBytes) + "[cooked]"), std::string::npos) << out;
  // The second search begins one byte past the first hit, so it finds only a further restore.
  EXPECT_EQ(out.find(std::string(kTerminalRestoreBytes), out.find(std::string(kTerminalRestoreBytes)) + 1),
            std::string::npos)
      << "restored twice";
  EXPECT_NE(out.find("exit=7"), std::string::npos) << out;
}

TEST(SysopTerminal, TakenAgainAfterBeingStoppedAndContinued) {
  std::string out = RunOnPty([] {
    termios cooked{};
    tcgetattr(STDIN_FILENO, &cooked);
    if (!StartSysopTerminal({.localSession = true})) _exit(3);
    tcsetattr(STDIN_FILENO, TCSANOW, &cooked);  // what a shell does while the door is stopped
    // The process was never really stopped; raise returns after the handler has run, so the
    // terminal is taken again before the next line.
    raise(SIGCONT);
    LocalPutText("back");
    LocalPresent();
    ReportModes();
    _exit(0);
  });
  size_t first = out.find(std::string(kTerminalEnterBytes));
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_NE(out.find(std::string(kTerminalEnterBytes), first + 1), std::string::npos) << out;
  EXPECT_NE(out.find("back"), std::string::npos);
  EXPECT_NE(out.find("[raw]"), std::string::npos) << out;
}

TEST(SysopTerminal, ACrashStillGivesTheTerminalBack) {
  std::string out = RunOnPty([] {
    // Keeps the deliberate abort from leaving a core file.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (!StartSysopTerminal({.localSession = true})) _exit(3);
    std::abort();
  });
  EXPECT_NE(out.find(std::string(kTerminalRestoreBytes)), std::string::npos) << out;
  // SIGABRT must still kill the process after the restore, hence -1 and not an exit status.
  EXPECT_NE(out.find("exit=-1"), std::string::npos) << "the abort still ends the process";
}

}  // namespace
}  // namespace lnr
