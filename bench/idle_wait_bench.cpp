// Idle cost and hang-up latency of the supervised key wait, measured on real descriptors.
//
//   build/bench/idle_wait_bench [seconds]
//
// For each caller line (a loopback telnet socket, a pty as the serial device) a child door
// waits for a key while the parent reads the child's processor time from /proc over the given
// seconds (default 10); then the parent hangs up and times how long the door takes to end, and
// checks that the player's record was saved.  Last, a SIGTERM during a long pause.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "door/door_config.h"
#include "door/door_io.h"
#include "door/line/serial_line.h"
#include "door/line/telnet_socket_line.h"
#include "door/local/keyboard.h"
#include "door/supervision.h"

namespace {

using namespace lnr;
using Clock = std::chrono::steady_clock;

// Processor time of a process, in seconds: the scheduler's nanosecond count when the kernel
// keeps it, else utime + stime in clock ticks.
double CpuSeconds(pid_t pid) {
  std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
  long long onCpuNs = -1;
  if (sched >> onCpuNs && onCpuNs >= 0) return static_cast<double>(onCpuNs) / 1e9;
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  size_t close = all.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(all.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A sysop keyboard on a descriptor that never delivers a key (the wait then wakes as it does
// with a real terminal attached).
class SilentKeyboard final : public LocalKeyboard {
 public:
  explicit SilentKeyboard(int fd) : fd_(fd) {}
  bool KeyWaiting() override { return false; }
  int ReadKey() override { return -1; }
  WaitHandle InputHandle() const override { return fd_; }

 private:
  int fd_;
};
bool withKeyboard = false;

// The child door: a remote session on `line`, saving "its record" by writing to savedFd.
[[noreturn]] void RunDoor(std::unique_ptr<Line> line, int savedFd, const std::function<void()>& body) {
  Session().LocalSession = false;
  Caller().FirstName = "BENCH";
  Caller().LastName = "CALLER";
  Caller().MinutesLeft = 999;
  InstallExitSequence();
  NoteStartTime();
  Supervision().TimeLimitArmed = true;
  if (!line->Open(1)) _exit(3);
  static int keys[2];
  if (withKeyboard && pipe(keys) == 0) SetLocalKeyboard(new SilentKeyboard(keys[0]));
  SetDoorLine(line.get());
  Hooks().SavePlayer = [savedFd] {
    char s = 'S';
    if (write(savedFd, &s, 1) != 1) _exit(4);
  };
  body();
  DoorExit(0);
}

struct Result {
  double cpuPercent = 0;
  double endMs = 0;
  bool saved = false;
  bool ended = false;
};

// Waits up to 5 s for the child to end; returns the milliseconds it took.
double TimeToEnd(pid_t pid, Clock::time_point from, bool& ended) {
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    if (Clock::now() - from > std::chrono::seconds(5)) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ended = false;
      break;
    }
    usleep(500);
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

bool ReadSaved(int fd) {
  pollfd p{fd, POLLIN, 0};
  char s = 0;
  return poll(&p, 1, 100) > 0 && read(fd, &s, 1) == 1 && s == 'S';
}

// Idle measurement then hang-up.  `makeLine` runs in the child; `hangUp` in the parent.
Result Measure(int seconds, const std::function<std::unique_ptr<Line>()>& makeLine,
               const std::function<void()>& closeChildSide, const std::function<void()>& hangUp) {
  int saved[2];
  if (pipe(saved) != 0) std::exit(2);
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    close(saved[0]);
    RunDoor(makeLine(), saved[1], [] {
      for (;;) DoorWaitKey();
    });
  }
  close(saved[1]);
  closeChildSide();
  Result r;
  sleep(1);  // settle: start-up work is not idle time
  double cpu0 = CpuSeconds(pid);
  auto t0 = Clock::now();
  sleep(static_cast<unsigned>(seconds));
  double cpu1 = CpuSeconds(pid);
  double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  r.cpuPercent = 100.0 * (cpu1 - cpu0) / wall;
  auto hung = Clock::now();
  hangUp();
  r.endMs = TimeToEnd(pid, hung, r.ended);
  r.saved = ReadSaved(saved[0]);
  close(saved[0]);
  return r;
}

void Report(const char* name, const Result& r, int seconds) {
  std::printf("%-28s idle CPU %.4f%% of one core over %d s; hung up -> gone in %.1f ms%s; record %s\n", name,
              r.cpuPercent, seconds, r.endMs, r.ended ? "" : " (DID NOT END)", r.saved ? "saved" : "NOT SAVED");
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  if (seconds < 1) seconds = 1;
  signal(SIGPIPE, SIG_IGN);

  {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 2;
    Result r = Measure(
        seconds,
        [&] {
          close(sv[0]);
          return std::make_unique<TelnetSocketLine>(sv[1], true);
        },
        [&] { close(sv[1]); }, [&] { close(sv[0]); });
    Report("telnet socket", r, seconds);
  }
  {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 2;
    withKeyboard = true;
    Result r = Measure(
        seconds,
        [&] {
          close(sv[0]);
          return std::make_unique<TelnetSocketLine>(sv[1], true);
        },
        [&] { close(sv[1]); }, [&] { close(sv[0]); });
    withKeyboard = false;
    Report("telnet socket + sysop kbd", r, seconds);
  }
  {
    int master = -1, slave = -1;
    char name[128];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return 2;
    std::string path = name;
    Result r = Measure(
        seconds,
        [&] {
          close(master);
          return std::make_unique<SerialLine>(SerialFamily::Standard, path);
        },
        [&] { close(slave); }, [&] { close(master); });
    Report("pty as the serial device", r, seconds);
  }
  {
    // SIGTERM while the door sits in a 60-second pause.
    int sv[2], saved[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0 || pipe(saved) != 0) return 2;
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
      close(sv[0]);
      close(saved[0]);
      RunDoor(std::make_unique<TelnetSocketLine>(sv[1], true), saved[1], [] { SupervisedSleep(60000); });
    }
    close(sv[1]);
    close(saved[1]);
    sleep(1);
    auto t = Clock::now();
    kill(pid, SIGTERM);
    bool ended = false;
    double ms = TimeToEnd(pid, t, ended);
    bool wasSaved = ReadSaved(saved[0]);
    std::printf("%-28s SIGTERM in a 60 s pause -> gone in %.1f ms%s; record %s\n", "telnet socket", ms,
                ended ? "" : " (DID NOT END)", wasSaved ? "saved" : "NOT SAVED");
    close(sv[0]);
  }
  return 0;
}
