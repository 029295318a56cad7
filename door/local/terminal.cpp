#include "door/local/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string_view>

#include "door/local/console.h"

namespace lnr {

namespace {

int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

dev_t TerminalDevice(int fd) {
  struct stat st {};
  if (fd < 0 || !isatty(fd) || fstat(fd, &st) != 0) return 0;
  return st.st_rdev;
}

// The controlling terminal's device number from /proc/self/stat (field 7, tty_nr); 0 if none.
dev_t ControllingTerminalDevice() {
  int fd = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buf[1024];
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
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
// nothing but a write and a tcsetattr.
struct Taken {
  int inFd = -1, outFd = -1;
  bool ownFd = false;
  termios saved{};
  termios raw{};
  bool haveSaved = false;
};
Taken taken;
volatile sig_atomic_t active = 0;
volatile sig_atomic_t resized = 0;
std::unique_ptr<TerminalRenderer> renderer;

// The renderer behind the console, repainting everything after the window changed size or the
// door was stopped and continued.
class SysopPresenter final : public ConsolePresenter {
 public:
  void Present(const Console& con) override {
    if (!renderer) return;
    if (resized) {
      resized = 0;
      renderer->Invalidate();
    }
    renderer->Present(con);
  }
};
SysopPresenter presenter;

// A crash must not leave the sysop's terminal raw: restore it, then let the signal go on to the
// handler that was there before (the default, or a sanitizer's report).
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction previousCrash[std::size(kCrashSignals)];

void OnCrash(int sig) {
  RestoreSysopTerminal();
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
std::unique_ptr<TerminalKeyboard> keyboard;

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

// A sysop whose terminal shows CP437 itself (SyncTERM, a DOS-era console) says so with
// LNR_CP437=1.  The locale is no guide: boards and cron often run with LANG=C on UTF-8 terminals.
bool WantsCp437() {
  const char* v = std::getenv("LNR_CP437");
  return v && *v && std::string_view(v) != "0";
}

}  // namespace

TerminalKeyboard::TerminalKeyboard(int fd, bool utf8, NowMs now)
    : fd_(fd), now_(now ? std::move(now) : NowMs(SteadyMs)), decoder_(utf8) {}

void TerminalKeyboard::Pump(int timeoutMs) {
  if (gone_) return;
  pollfd p{fd_, POLLIN, 0};
  int r = poll(&p, 1, timeoutMs);
  while (r > 0) {
    if (!(p.revents & POLLIN)) {
      if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) gone_ = true;
      return;
    }
    char buf[64];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0 || errno != EAGAIN) gone_ = true;
      return;
    }
    int64_t t = now_();
    for (ssize_t i = 0; i < n; ++i) decoder_.Feed(static_cast<uint8_t>(buf[i]), t);
    r = poll(&p, 1, 0);
  }
}

bool TerminalKeyboard::KeyWaiting() {
  Pump(0);
  decoder_.Tick(now_());
  if (!decoder_.KeyWaiting() && decoder_.Deadline() >= 0) {
    // An ESC on its own so far: wait the few milliseconds that decide what it is.
    int64_t left = decoder_.Deadline() - now_();
    if (left > 0) Pump(static_cast<int>(left));
    decoder_.Tick(now_());
  }
  return decoder_.KeyWaiting();
}

int TerminalKeyboard::ReadKey() {
  if (!decoder_.KeyWaiting()) KeyWaiting();
  return decoder_.ReadKey();
}

SysopTerminalSource ChooseSysopTerminal(const TerminalFacts& f) {
  if (f.localSession) {
    if (f.stdinTty && f.stdoutTty) return SysopTerminalSource::Stdio;
    return f.devTtyOpens ? SysopTerminalSource::DevTty : SysopTerminalSource::Headless;
  }
  // With a caller on the line, the controlling terminal is the sysop's only when it is not
  // the caller's line itself (a board running the door on a pty hands it that pty).
  if (!f.devTtyOpens || f.callerIsControllingTerminal) return SysopTerminalSource::Headless;
  if (f.devTtyDevice != 0 && (f.devTtyDevice == f.callerInDevice || f.devTtyDevice == f.callerOutDevice))
    return SysopTerminalSource::Headless;
  return SysopTerminalSource::DevTty;
}

TerminalFacts GatherTerminalFacts(bool localSession, int callerInFd, int callerOutFd) {
  TerminalFacts f;
  f.localSession = localSession;
  f.stdinTty = isatty(STDIN_FILENO);
  f.stdoutTty = isatty(STDOUT_FILENO);
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    f.devTtyOpens = true;
    close(fd);
  }
  // A descriptor opened from /dev/tty reports the device of /dev/tty itself; the terminal behind
  // it is the process's tty_nr.
  f.devTtyDevice = ControllingTerminalDevice();
  f.callerInDevice = TerminalDevice(callerInFd);
  f.callerOutDevice = TerminalDevice(callerOutFd);
  for (int callerFd : {callerInFd, callerOutFd})
    if (callerFd >= 0 && isatty(callerFd) && tcgetsid(callerFd) != -1) f.callerIsControllingTerminal = true;
  return f;
}

TerminalKeyboard* StartSysopTerminal(const SysopTerminalOptions& options) {
  if (active || options.headless) return keyboard.get();
  SysopTerminalSource source = ChooseSysopTerminal(
      GatherTerminalFacts(options.localSession, options.callerInFd, options.callerOutFd));
  if (source == SysopTerminalSource::Headless) return nullptr;
  taken = Taken{};
  if (source == SysopTerminalSource::Stdio) {
    taken.inFd = STDIN_FILENO;
    taken.outFd = STDOUT_FILENO;
  } else {
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    taken.inFd = taken.outFd = fd;
    taken.ownFd = true;
  }
  taken.haveSaved = tcgetattr(taken.inFd, &taken.saved) == 0;
  EnterRaw();
  WriteAll(taken.outFd, kTerminalEnterBytes);

  RendererOptions ro;
  ro.cp437 = WantsCp437();
  const char* term = std::getenv("TERM");
  ro.brightAsBold = term && std::string_view(term) == "linux";  // the console shows bold as bright
  int out = taken.outFd;
  renderer = std::make_unique<TerminalRenderer>([out](std::string_view s) { WriteAll(out, s); }, ro);
  renderer->Invalidate();
  keyboard = std::make_unique<TerminalKeyboard>(taken.inFd, !ro.cp437);
  SetLocalPresenter(&presenter);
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
      WriteAll(taken.outFd, kTerminalEnterBytes);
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
      WriteAll(taken.outFd, kTerminalRestoreBytes);
      if (taken.haveSaved) tcsetattr(taken.inFd, TCSANOW, &taken.saved);
    }
    raise(SIGSTOP);
    errno = saved;
  };
  sigaction(SIGTSTP, &sa, nullptr);
  InstallCrashRestore();
  active = 1;
  static bool atExitInstalled = false;
  if (!atExitInstalled) {
    atExitInstalled = true;
    std::atexit(RestoreSysopTerminal);
  }
  return keyboard.get();
}

namespace {
std::string farewell;  // set in normal context only; the restore merely reads it
}  // namespace

void SetSysopFarewell(std::string text) { farewell = std::move(text); }

void RestoreSysopTerminal() {
  if (!active) return;
  active = 0;
  if (renderer) renderer->Stop();
  WriteAll(taken.outFd, kTerminalRestoreBytes);
  if (!farewell.empty()) WriteAll(taken.outFd, farewell);
  if (taken.haveSaved) tcsetattr(taken.inFd, TCSANOW, &taken.saved);
}

void SuspendSysopTerminal() {
  if (!active) return;
  WriteAll(taken.outFd, kTerminalRestoreBytes);
  if (taken.haveSaved) tcsetattr(taken.inFd, TCSANOW, &taken.saved);
}

void ResumeSysopTerminal() {
  if (!active) return;
  EnterRaw();
  WriteAll(taken.outFd, kTerminalEnterBytes);
  if (renderer) {
    renderer->Invalidate();
    renderer->Present(LocalConsole());
  }
}

TerminalRenderer* SysopRenderer() { return active ? renderer.get() : nullptr; }
TerminalKeyboard* SysopKeyboard() { return active ? keyboard.get() : nullptr; }

}  // namespace lnr
