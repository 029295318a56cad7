// door_bench's harness: the door processes and their lines, the waits, the scripted caller, the
// figures and the results table, shared by the parts in this folder (one file per thing measured).
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/drop_files.h"

namespace door_bench {

namespace fs = std::filesystem;
inline long gStamped = 0, gUnstamped = 0;  // messages with and without the kernel's send time

// Wall-clock milliseconds: the clock the kernel stamps each message of the line with.
inline double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

inline std::string gBinary;     // build/lnroll, or another build's while that one is measured
inline std::string gOwnBinary;  // build/lnroll (or --door's)
// The doors' own CPU seconds of each many-nodes run, per binary and number of nodes.
inline std::map<std::string, std::map<int, double>> gDoorCpuSeconds;
inline std::vector<int> gDoorCpus;  // the cores the doors of the many-nodes runs are held to

// Bytes the door sends when it waits at the ball placement: the ball drawn at the middle of
// the approach row.
inline const std::string kPlacementReady = "\x1b[22;11f\x1b[1;0;30;43mO";
inline const std::string kBarBlock = "\x1b[0;37;40m\xB0";

inline std::string DoorSys(const std::string& name) { return lnr::test::DoorSys({.name = name, .minutes = "90"}); }

inline void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

inline std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Message {
  double at;  // ms: when the door sent it (the kernel's stamp), else when it was read
  std::string bytes;
};

// One door process and the caller's end of its line.
struct Door {
  pid_t pid = -1;
  int fd = -1;
  double execAt = 0;
  std::vector<Message> messages;
  std::string all;  // every byte received, in order
  bool eof = false;
  bool stream = false;  // a TCP connection or a pty: no message bounds, stamped on reading
  bool reaped = false;
  int exitCode = -1;
  long maxRssKb = 0;
  double cpuSec = 0;
};

// The caller's line as boards hand it over: a socket pair of messages (the driver counts and
// stamps each write), a loopback TCP connection handed over with /S3 like a telnet board's, or
// a pty on the door's stdin/stdout (FOSSIL) like a board that runs doors on a terminal.
enum class Via { Messages, Tcp, Pty };

struct SpawnOptions {
  std::vector<std::string> wrapper;  // e.g. valgrind ... in front of the door
  bool pinToDoorCpus = false;
  Via via = Via::Messages;
  std::string controlSuffix;  // /M<suffix>: LNROLL<suffix>.CTL in place of LNROLL.CTL
  std::string binary;         // another lnroll than gBinary
};

// The door's and the caller's ends of a loopback TCP connection.
inline bool TcpPair(int& door, int& caller) {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  bool ok = bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(listener, 1) == 0 &&
            getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
  caller = ok ? socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
  ok = caller >= 0 && connect(caller, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  door = ok ? accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
  close(listener);
  return door >= 0;
}

// The master (the caller's end) and the terminal's name of a fresh pty.
inline bool PtyPair(int& master, std::string& terminal) {
  master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
  const char* name = ptsname(master);
  if (!name) return false;
  terminal = name;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  ioctl(master, TIOCSWINSZ, &ws);
  return true;
}

// Starts a door for node `node` in `gameDir`, its DOOR.SYS in gameDir/nodeN/.
inline bool Spawn(Door& d, const fs::path& gameDir, int node, const std::string& name, const SpawnOptions& opt = {}) {
  fs::path nodeDir = gameDir / ("node" + std::to_string(node));
  fs::create_directories(nodeDir);
  WriteText(nodeDir / "DOOR.SYS", DoorSys(name));
  int sv[2] = {-1, -1};
  std::string terminal;
  d.stream = opt.via != Via::Messages;
  if (opt.via == Via::Messages && socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) return false;
  if (opt.via == Via::Tcp && !TcpPair(sv[1], sv[0])) return false;
  if (opt.via == Via::Pty && !PtyPair(sv[0], terminal)) return false;
  std::vector<std::string> args = opt.wrapper;
  args.push_back(opt.binary.empty() ? gBinary : opt.binary);
  args.push_back(opt.via == Via::Pty ? "/MP" : "/S3");  // LNROLLP.CTL: FOSSIL
  if (!opt.controlSuffix.empty()) args.push_back("/M" + opt.controlSuffix);
  args.push_back("/P" + nodeDir.string() + "/");
  args.push_back("/N" + std::to_string(node));
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  for (int c : gDoorCpus) CPU_SET(c, &cpus);
  d.execAt = NowMs();
  d.pid = fork();
  if (d.pid < 0) return false;
  if (d.pid == 0) {
    setsid();
    if (opt.pinToDoorCpus) sched_setaffinity(0, sizeof cpus, &cpus);
    if (chdir(gameDir.c_str()) != 0) _exit(126);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (opt.via == Via::Pty) {
      int tty = open(terminal.c_str(), O_RDWR);  // the session's controlling terminal
      if (tty < 0) _exit(126);
      dup2(tty, 0);
      dup2(tty, 1);
    } else {
      dup2(sv[1], 3);  // dup2 clears close-on-exec on the copy
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (sv[1] >= 0) close(sv[1]);
  d.fd = sv[0];
  int on = 1;
  if (opt.via == Via::Messages) setsockopt(d.fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
  fcntl(d.fd, F_SETFL, fcntl(d.fd, F_GETFL) | O_NONBLOCK);
  return true;
}

// Reads every message waiting on the door's line.
inline void Drain(Door& d) {
  if (d.fd < 0 || d.eof) return;
  static char buf[1 << 17];
  while (d.stream) {
    ssize_t n = read(d.fd, buf, sizeof buf);
    if (n > 0) {
      d.messages.push_back({NowMs(), std::string(buf, static_cast<size_t>(n))});
      d.all.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) d.eof = true;  // a pty's EIO too
    return;
  }
  for (;;) {
    // Each message carries the time the door's write() queued it, so the figures below hold
    // the door's timing, not how soon this driver got round to reading.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    iovec io{buf, sizeof buf};
    msghdr msg{};
    msg.msg_iov = &io;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t n = recvmsg(d.fd, &msg, 0);
    if (n > 0) {
      double at = NowMs();
      bool stamped = false;
      for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
          timespec t{};
          std::memcpy(&t, CMSG_DATA(c), sizeof t);
          at = static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
          stamped = true;
        }
      ++(stamped ? gStamped : gUnstamped);
      d.messages.push_back({at, std::string(buf, static_cast<size_t>(n))});
      d.all.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n == 0) d.eof = true;
    if (n < 0 && errno != EAGAIN && errno != EINTR) d.eof = true;
    return;
  }
}

inline void Type(Door& d, const std::string& keys) {
  if (d.fd >= 0 && write(d.fd, keys.data(), keys.size()) < 0) d.eof = true;
}

inline void HangUp(Door& d) {
  if (d.fd >= 0) close(d.fd);
  d.fd = -1;
}

inline void NoteExit(Door& d, int status, const rusage& ru) {
  d.reaped = true;
  d.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  d.maxRssKb = ru.ru_maxrss;
  d.cpuSec = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
             static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

inline bool Reap(Door& d, bool block) {
  if (d.reaped || d.pid <= 0) return d.reaped;
  int status = 0;
  rusage ru{};
  if (wait4(d.pid, &status, block ? 0 : WNOHANG, &ru) == d.pid) NoteExit(d, status, ru);
  return d.reaped;
}

inline void Kill(Door& d) {
  if (d.pid > 0 && !d.reaped) {
    kill(d.pid, SIGKILL);
    Reap(d, true);
  }
  HangUp(d);
}

// Waits (reading) until `done` holds or `timeoutMs` pass.
template <typename Done>
inline bool WaitUntil(Door& d, Done done, int timeoutMs = 20000) {
  double deadline = NowMs() + timeoutMs;
  for (;;) {
    if (done()) return true;
    if (NowMs() > deadline) return false;
    if (d.fd >= 0 && !d.eof) {
      pollfd p{d.fd, POLLIN, 0};
      poll(&p, 1, 5);
      Drain(d);
    } else {
      usleep(2000);
    }
    Reap(d, false);
  }
}

inline bool WaitFor(Door& d, const std::string& text, size_t from, int timeoutMs = 20000) {
  return WaitUntil(
      d, [&] { return d.all.find(text, from) != std::string::npos; }, timeoutMs);
}

// Waits until the door has sent nothing for `quietMs`.
inline void WaitQuiet(Door& d, int quietMs) {
  double last = NowMs();
  size_t seen = d.messages.size();
  WaitUntil(d, [&] {
    if (d.messages.size() != seen) {
      seen = d.messages.size();
      last = NowMs();
    }
    return NowMs() - last >= quietMs;
  });
}

inline bool WaitExit(Door& d, int timeoutMs = 20000) {
  return WaitUntil(
      d, [&] { return d.reaped; }, timeoutMs);
}

// A caller's visit: the menu, one game of straight balls, no more games, no high scores, gone.
inline bool OneGameThenLeave(Door& d) {
  bool ok = WaitFor(d, "Make Selection", 0, 60000);
  if (!ok) return false;
  Type(d, "s");
  for (int i = 0; i < 40 && ok; ++i) {
    size_t from = d.all.size();
    ok = WaitUntil(
        d,
        [&] {
          return d.all.find(kPlacementReady, from) != std::string::npos ||
                 d.all.find("    Press [Enter]    ", from) != std::string::npos;
        },
        60000);
    if (d.all.find("    Press [Enter]    ", from) != std::string::npos) break;
    Type(d, "5");
  }
  Type(d, "\r");
  WaitFor(d, "Play Another", 0, 60000);
  Type(d, "n");
  WaitFor(d, "See High Scores", 0, 60000);
  Type(d, "n");
  return WaitExit(d, 60000);
}

// Processor time of a running process in seconds (the scheduler's nanosecond count).
inline double CpuSeconds(pid_t pid) {
  std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = -1;
  if (sched >> ns && ns >= 0) return static_cast<double>(ns) / 1e9;
  return -1;
}

struct Percentiles {
  double p50 = 0, p99 = 0, max = 0;
  size_t n = 0;
};
inline Percentiles Summarise(std::vector<double> v) {
  Percentiles p;
  p.n = v.size();
  if (v.empty()) return p;
  std::sort(v.begin(), v.end());
  auto at = [&](double q) {
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
  };
  p.p50 = at(0.50);
  p.p99 = at(0.99);
  p.max = v.back();
  return p;
}

// A scratch game directory with the control file and the pauses wanted.
struct GameDir {
  fs::path path;
  GameDir(int ballDelay, int curveDelay, std::optional<int> messageDelay) {
    std::string tmpl = (fs::temp_directory_path() / "lnr_bench_XXXXXX").string();
    if (mkdtemp(tmpl.data())) path = tmpl;
    const std::string control =
        "SYSOPFIRST Bench\r\nSYSOPLAST Sysop\r\nBBSNAME The Bench Lanes\r\nBBSTYPE DOORSYS\r\nGAMES 5\r\nSTRAIGHT Y\r\n";
    WriteText(path / "LNROLL.CTL", control);
    WriteText(path / "LNROLLP.CTL", control + "FOSSIL\r\n");  // /MP: the caller on stdin/stdout
    std::string speeds;
    for (int i = 0; i < 16; ++i) speeds += std::to_string(ballDelay) + "," + std::to_string(curveDelay) + "\r\n";
    WriteText(path / "BALLSPD.CTL", speeds);
    if (messageDelay) WriteText(path / "MSGDELAY.CTL", std::to_string(*messageDelay) + "\r\n");
  }
  ~GameDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// ---------------------------------------------------------------------------------------------
// Animation timing: the gap after each bar block should be CurveDelay, after each ball step
// BallDelay.  A ball step is a message made only of a cursor move and the ball or a blank.
inline bool IsRollStep(const std::string& m) {
  std::string s = m;
  const std::string colour = "\x1b[1;0;30;43m";
  if (s.rfind(colour, 0) == 0) s = s.substr(colour.size());
  if (s.size() < 6 || s[0] != '\x1b' || s[1] != '[') return false;
  size_t h = s.find('H');
  if (h == std::string::npos || h + 2 != s.size()) return false;
  return s[h + 1] == 'O' || s[h + 1] == ' ';
}
inline bool IsBarStep(const std::string& m) { return m.find(kBarBlock) != std::string::npos && m.size() < 24; }

inline void CollectAnimationErrors(const Door& d, int ballDelay, int curveDelay, std::vector<double>& curveErr,
                                   std::vector<double>& ballErr) {
  for (size_t i = 0; i + 1 < d.messages.size(); ++i) {
    const std::string& m = d.messages[i].bytes;
    double gap = d.messages[i + 1].at - d.messages[i].at;
    bool nextIsAnimation = IsBarStep(d.messages[i + 1].bytes) || IsRollStep(d.messages[i + 1].bytes);
    if (!nextIsAnimation) continue;  // the gap holds other work (pin fall, next frame)
    double err = -1;
    if (IsBarStep(m))
      curveErr.push_back(err = std::abs(gap - curveDelay));
    else if (IsRollStep(m))
      ballErr.push_back(err = std::abs(gap - ballDelay));
    if (err > 2 && std::getenv("DOOR_BENCH_SHOW_LATE")) {
      std::string a, b;
      for (unsigned char ch : m) a += ch < 32 ? '^' : static_cast<char>(ch);
      for (unsigned char ch : d.messages[i + 1].bytes) b += ch < 32 ? '^' : static_cast<char>(ch);
      std::fprintf(stderr, "late by %.2f ms after [%s] before [%s]\n", err, a.c_str(), b.substr(0, 60).c_str());
    }
  }
}

// ---------------------------------------------------------------------------------------------
// A scripted caller, driven by what arrives: menu -> S -> straight balls with 5 -> Enter ->
// Play Another? -> See High Scores? -> gone.  Some hang up at a ball placement.
enum class Step { Menu, Playing, Another, Scores, Leaving, Gone };

struct Caller {
  Door door;
  std::string name, storedName;
  int gamesToPlay = 1;
  int hangUpAfterBalls = -1;  // hang up at the placement after this many balls (-1: never)
  Step step = Step::Menu;
  size_t scan = 0;  // where in door.all the next prompt is looked for
  int balls = 0, ballsThisGame = 0, gamesDone = 0;
  int gamesCounted = -1;  // games the record should count, when not gamesDone
  int totalPins = 0, highGame = 0;
  double keySentAt = -1;
  std::string lastKey;  // the key and the prompt it answers: "Enter after a game"
  struct Echo {
    std::string key;
    double sentAt, ms;  // when the key went, ms to the door's first write after it
  };
  std::vector<Echo> echoMs;
  bool failed = false;
  double stepStartedAt = 0;
  long privateKb = -1, pssKb = -1;        // the door's own memory, read once during its game
  long privateEndKb = -1, pssEndKb = -1;  // and once at See High Scores, after the game is kept
};

inline void Send(Caller& c, const std::string& key, const std::string& answering) {
  Type(c.door, key);
  c.keySentAt = NowMs();
  c.lastKey = answering;
  c.scan = c.door.all.size();
  c.stepStartedAt = c.keySentAt;
}

// The number in "NNN points " of the end-of-game box.
inline int PointsShown(const std::string& all, size_t from) {
  size_t at = all.find(" points ", from);
  if (at == std::string::npos) return -1;
  size_t b = at;
  while (b > 0 && all[b - 1] >= '0' && all[b - 1] <= '9') --b;
  return b == at ? -1 : std::atoi(all.substr(b, at - b).c_str());
}

inline void Advance(Caller& c) {
  const std::string& all = c.door.all;
  auto seen = [&](const std::string& t) { return all.find(t, c.scan) != std::string::npos; };
  switch (c.step) {
    case Step::Menu:
      if (seen("Make Selection")) {
        Send(c, "s", "s at the menu");
        c.step = Step::Playing;
        c.ballsThisGame = 0;
      }
      break;
    case Step::Playing:
      if (seen(kPlacementReady)) {
        if (c.hangUpAfterBalls >= 0 && c.ballsThisGame == c.hangUpAfterBalls) {
          // Two balls in, the second frame has begun and the game counts as played.
          if (c.ballsThisGame >= 2) c.gamesCounted = c.gamesDone + 1;
          HangUp(c.door);
          c.step = Step::Gone;
          break;
        }
        ++c.balls;
        ++c.ballsThisGame;
        Send(c, "5", "5 at a placement");
      } else if (seen("    Press [Enter]    ")) {
        int points = PointsShown(all, c.scan);
        if (points < 0) {
          c.failed = true;
          c.step = Step::Gone;
          break;
        }
        c.totalPins += points;
        c.highGame = std::max(c.highGame, points);
        ++c.gamesDone;
        Send(c, "\r", "Enter after a game");
        c.step = Step::Another;
      }
      break;
    case Step::Another:
      if (seen("Play Another")) {
        bool more = c.gamesDone < c.gamesToPlay;
        Send(c, more ? "y" : "n", more ? "y at Play Another" : "n at Play Another");
        c.step = more ? Step::Playing : Step::Scores;
        c.ballsThisGame = 0;
      }
      break;
    case Step::Scores:
      if (seen("See High Scores")) {
        Send(c, "n", "n at See High Scores");
        c.step = Step::Leaving;
      }
      break;
    case Step::Leaving:
    case Step::Gone: break;
  }
}

// Memory of a running door that is its own (Private_Dirty: what it wrote, its heap, stack and
// data) and its share of what it shares (Pss).  Clean file pages only it maps are left out: the
// last door of a run maps the program's pages alone.
inline void ReadOwnMemory(pid_t pid, long& privateKb, long& pssKb) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  long priv = 0, pss = -1;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    long value = 0;
    if (!(words >> key >> value)) continue;  // the first line names the range
    if (key == "Pss:") pss = value;
    if (key == "Private_Dirty:") priv += value;
  }
  if (pss >= 0) {
    privateKb = priv;
    pssKb = pss;
  }
}

// Resident size of a fresh fork of this driver, read by the child itself before it exits.
inline long ForkCopyKb() {
  int p[2];
  if (pipe(p) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages >> pages;  // size, then resident pages
    long kb = pages * (sysconf(_SC_PAGESIZE) / 1024);
    _exit(write(p[1], &kb, sizeof kb) == sizeof kb ? 0 : 1);
  }
  close(p[1]);
  long kb = -1;
  if (pid < 0 || read(p[0], &kb, sizeof kb) != sizeof kb) kb = -1;
  close(p[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return kb;
}

// ---------------------------------------------------------------------------------------------
inline std::vector<std::string> gTable;  // result rows, markdown
inline void Row(const std::string& figure, const std::string& measured, const std::string& goal,
                const std::string& verdict, const std::string& how) {
  gTable.push_back("| " + figure + " | " + measured + " | " + goal + " | " + verdict + " | " + how + " |");
  std::printf("%-44s %-34s goal %-18s %s\n", figure.c_str(), measured.c_str(), goal.c_str(), verdict.c_str());
  std::fflush(stdout);
}
// Sized to the text: some rows format their whole explanation.
inline std::string Fmt(const char* f, double v) {
  const int n = std::snprintf(nullptr, 0, f, v);
  if (n <= 0) return "";
  std::string b(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(b.data(), b.size(), f, v);
  b.resize(static_cast<size_t>(n));
  return b;
}
inline const char* Verdict(bool ok) { return ok ? "met" : "MISSED"; }

// The machine's own timer: a process held like the doors that sleeps `ms` and notes how late
// it wakes.  What the door's animation loses beyond this is the door's.
inline pid_t StartTimerProbe(int ms, int count, bool pinned, int resultFd) {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  for (int c : gDoorCpus) CPU_SET(c, &cpus);
  pid_t pid = fork();
  if (pid != 0) return pid;
  if (pinned) sched_setaffinity(0, sizeof cpus, &cpus);
  std::vector<double> late;
  for (int i = 0; i < count; ++i) {
    double t = NowMs();
    usleep(static_cast<useconds_t>(ms) * 1000);
    late.push_back(NowMs() - t - ms);
  }
  Percentiles p = Summarise(late);
  double out[2] = {p.p50, p.p99};
  if (write(resultFd, out, sizeof out) != sizeof out) _exit(1);
  _exit(0);
}

inline Percentiles FinishTimerProbe(pid_t pid, int resultFd) {
  int status = 0;
  waitpid(pid, &status, 0);
  double in[2] = {-1, -1};
  Percentiles p;
  if (read(resultFd, in, sizeof in) == sizeof in) {
    p.p50 = in[0];
    p.p99 = in[1];
    p.n = 1;
  }
  close(resultFd);
  return p;
}

inline void TimerRow(const std::string& label, const Percentiles& p) {
  Row(label, p.n ? Fmt("p50 %.2f ms", p.p50) + Fmt(", p99 %.2f ms", p.p99) : "not measured", "-", "baseline",
      "a bare sleep-and-wake loop (no door) on the same cores at the same time: the machine's own wake-up lateness");
}

// 5. Many nodes on one game directory; 2. animation timing under that load.
struct CpuTimes {
  long long busy = 0, total = 0;
};
inline CpuTimes ReadCpus(const std::vector<int>& cpus) {
  CpuTimes t;
  std::ifstream in("/proc/stat");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("cpu", 0) != 0 || line.size() < 4 || !isdigit(static_cast<unsigned char>(line[3]))) continue;
    std::istringstream s(line.substr(3));
    int id;
    long long v[8] = {};
    s >> id;
    for (auto& x : v) s >> x;
    if (std::find(cpus.begin(), cpus.end(), id) == cpus.end()) continue;
    long long all = 0;
    for (auto x : v) all += x;
    t.total += all;
    t.busy += all - v[3] - v[4];
  }
  return t;
}

}  // namespace door_bench
