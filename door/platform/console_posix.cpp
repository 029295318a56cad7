#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "door/platform/console.h"
#include "door/platform/unique_fd.h"

namespace lnr {

namespace {

uint64_t TerminalDevice(int fd) {
  struct stat st {};
  if (fd < 0 || !isatty(fd) || fstat(fd, &st) != 0) return 0;
  return st.st_rdev;
}

// The controlling terminal's device number from /proc/self/stat (field 7, tty_nr); 0 if none.
uint64_t ControllingTerminalDevice() {
  UniqueFd fd(open("/proc/self/stat", O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) return 0;
  char buf[1024];
  ssize_t n = read(fd.Get(), buf, sizeof buf - 1);
  fd.Reset();
  if (n <= 0) return 0;
  buf[n] = 0;
  // The command name in field 2 may hold blanks; count fields from its closing parenthesis.
  const char* p = strrchr(buf, ')');
  if (!p) return 0;
  long ttyNr = 0;
  if (sscanf(p + 1, " %*c %*d %*d %*d %ld", &ttyNr) != 1 || ttyNr == 0) return 0;
  unsigned long v = static_cast<unsigned long>(ttyNr);
  return makedev((v >> 8) & 0xFFF, (v & 0xFF) | ((v >> 12) & 0xFFF00));
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, 1000) <= 0) return;  // a stuck terminal must not hang the door
    } else {
      return;  // gone: the sysop's screen is lost, the game goes on
    }
  }
}

// Everything the restore needs, prepared while the terminal is taken so that restoring is
// nothing but a write and a tcsetattr.  A terminal opened from /dev/tty stays open for the
// rest of the process: the signal handlers write to it.
struct Taken {
  int inFd = -1, outFd = -1;
  termios saved{};
  termios raw{};
  bool haveSaved = false;
  ConsoleTakeOptions options;
};
Taken taken;
volatile sig_atomic_t active = 0;
volatile sig_atomic_t resized = 0;

// A crash must not leave the sysop's terminal raw: restore it, then let the signal go on to the
// handler that was there before (the default, or a sanitizer's report).
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction previousCrash[std::size(kCrashSignals)];

void OnCrash(int sig) {
  if (taken.options.restore) taken.options.restore();
  for (size_t i = 0; i < std::size(kCrashSignals); ++i)
    if (kCrashSignals[i] == sig) sigaction(sig, &previousCrash[i], nullptr);
  raise(sig);
}

void InstallCrashRestore() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
    struct sigaction sa {};
    sa.sa_handler = OnCrash;
    sigemptyset(&sa.sa_mask);
    sigaction(kCrashSignals[i], &sa, &previousCrash[i]);
  }
}

void EnterRaw() {
  if (!taken.haveSaved) return;
  termios& raw = taken.raw;
  raw = taken.saved;
  cfmakeraw(&raw);
  raw.c_oflag = taken.saved.c_oflag;  // only the input is raw: the output keeps its processing
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(taken.inFd, TCSANOW, &raw);
}

void InstallStopAndResize() {
  struct sigaction sa {};
  sa.sa_handler = [](int) { resized = 1; };
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, nullptr);
  // Continued: take the terminal again at once (the shell may have reset its modes, and keys
  // must not sit in a cooked line); the next paint redraws everything.
  sa.sa_handler = [](int) {
    int saved = errno;
    if (active) {
      if (taken.haveSaved) tcsetattr(taken.inFd, TCSANOW, &taken.raw);
      WriteAll(taken.outFd, taken.options.enterBytes);
      resized = 1;
    }
    errno = saved;
  };
  sigaction(SIGCONT, &sa, nullptr);
  // Asked to stop (kill -TSTP; the keyboard's ^Z is a plain key in raw mode): hand the terminal
  // back first; SIGCONT takes it again.
  sa.sa_handler = [](int) {
    int saved = errno;
    if (active) {
      WriteAll(taken.outFd, taken.options.restoreBytes);
      if (taken.haveSaved) tcsetattr(taken.inFd, TCSANOW, &taken.saved);
    }
    raise(SIGSTOP);
    errno = saved;
  };
  sigaction(SIGTSTP, &sa, nullptr);
}

}  // namespace

TerminalFacts GatherTerminalFacts(bool localSession, int callerIn, int callerOut) {
  TerminalFacts f;
  f.localSession = localSession;
  f.stdinTty = isatty(STDIN_FILENO);
  f.stdoutTty = isatty(STDOUT_FILENO);
  f.devTtyOpens = UniqueFd(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)).Valid();
  // A descriptor opened from /dev/tty reports the device of /dev/tty itself; the terminal behind
  // it is the process's tty_nr.
  f.devTtyDevice = ControllingTerminalDevice();
  f.callerInDevice = TerminalDevice(callerIn);
  f.callerOutDevice = TerminalDevice(callerOut);
  for (int callerFd : {callerIn, callerOut})
    if (callerFd >= 0 && isatty(callerFd) && tcgetsid(callerFd) != -1) f.callerIsControllingTerminal = true;
  return f;
}

bool TakeConsole(SysopTerminalSource source, const ConsoleTakeOptions& options) {
  if (active || source == SysopTerminalSource::Headless) return false;
  taken = Taken{};
  taken.options = options;
  if (source == SysopTerminalSource::Stdio) {
    taken.inFd = STDIN_FILENO;
    taken.outFd = STDOUT_FILENO;
  } else {
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    taken.inFd = taken.outFd = fd;
  }
  taken.haveSaved = tcgetattr(taken.inFd, &taken.saved) == 0;
  EnterRaw();
  WriteAll(taken.outFd, options.enterBytes);
  InstallStopAndResize();
  InstallCrashRestore();
  active = 1;
  return true;
}

bool ReleaseConsole() {
  if (!active) return false;
  active = 0;
  return true;
}

bool ConsoleHeld() { return active; }

void GiveConsoleBack(std::string_view text) {
  WriteAll(taken.outFd, taken.options.restoreBytes);
  if (!text.empty()) WriteAll(taken.outFd, text);
  if (taken.haveSaved) tcsetattr(taken.inFd, TCSANOW, &taken.saved);
}

void SuspendConsole() {
  if (!active) return;
  WriteAll(taken.outFd, taken.options.restoreBytes);
  if (taken.haveSaved) tcsetattr(taken.inFd, TCSANOW, &taken.saved);
}

void ResumeConsole() {
  if (!active) return;
  EnterRaw();
  WriteAll(taken.outFd, taken.options.enterBytes);
}

void ConsoleWrite(std::string_view bytes) { WriteAll(taken.outFd, bytes); }

bool ConsoleResized() {
  if (!resized) return false;
  resized = 0;
  return true;
}

ConsoleRead PollConsoleInput(WaitHandle input, int timeoutMs, std::string& bytes, std::vector<ConsoleKeyEvent>&) {
  pollfd p{input, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return ConsoleRead::Nothing;
  if (!(p.revents & POLLIN))
    return p.revents & (POLLHUP | POLLERR | POLLNVAL) ? ConsoleRead::Gone : ConsoleRead::Nothing;
  for (;;) {
    char buf[64];
    ssize_t n = read(input, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0 || errno != EAGAIN ? ConsoleRead::Gone : ConsoleRead::Nothing;
    bytes.append(buf, static_cast<size_t>(n));
    return ConsoleRead::Got;
  }
}

WaitHandle ConsoleInputHandle() { return active ? taken.inFd : kNoWaitHandle; }


namespace {
void (*endHandler)(int) = nullptr;
}  // namespace

void OnEndRequest(void (*handler)(int code), bool quitToo) {
  endHandler = handler;
  struct sigaction sa {};
  sa.sa_handler = [](int sig) { endHandler(128 + sig); };
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &sa, nullptr);
  if (quitToo) sigaction(SIGQUIT, &sa, nullptr);
}

}  // namespace lnr
