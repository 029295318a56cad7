// The whole door measured as a board runs it: build/lnroll started per node in one scratch game
// directory, the caller's line a socket handed over with /S3, a DOOR.SYS written per node, and a
// scripted caller typing keys.  Prints a results table and writes it to bench/RESULTS.md.
//
//   build/bench/door_bench [--quick] [--only PART] [--nodes 50,100,250] [--out FILE] [--no-massif]
//                          [--door PATH]
//
// The line is a SOCK_SEQPACKET socket pair: every write() of the door arrives as one message,
// so the caller's side counts the door's writes exactly and stamps each one.
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <arpa/inet.h>
#include <netinet/in.h>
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

#include "door/control_file.h"
#include "door/door_config.h"
#include "door/monitor/protocol/monitor_protocol.h"
#include "players/league_exchange.h"
#include "players/league_format.h"
#include "players/player_file.h"

namespace {

namespace fs = std::filesystem;
long gStamped = 0, gUnstamped = 0;  // messages with and without the kernel's send time

// Wall-clock milliseconds: the clock the kernel stamps each message of the line with.
double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::string gBinary;  // build/lnroll
std::vector<int> gDoorCpus;  // the cores the doors of the many-nodes runs are held to

// Bytes the door sends when it waits at the ball placement: the ball drawn at the middle of
// the approach row.
const std::string kPlacementReady = "\x1b[22;11f\x1b[1;0;30;43mO";
const std::string kBarBlock = "\x1b[0;37;40m\xB0";

std::string DoorSys(const std::string& name) {
  std::string lines[20];
  lines[0] = "COM1:";
  lines[1] = "38400";
  lines[4] = "38400";
  lines[9] = name;
  lines[18] = "90";
  lines[19] = "GR";
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::string ReadText(const fs::path& p) {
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
};

// The door's and the caller's ends of a loopback TCP connection.
bool TcpPair(int& door, int& caller) {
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
bool PtyPair(int& master, std::string& terminal) {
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
bool Spawn(Door& d, const fs::path& gameDir, int node, const std::string& name, const SpawnOptions& opt = {}) {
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
  args.push_back(gBinary);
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
void Drain(Door& d) {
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

void Type(Door& d, const std::string& keys) {
  if (d.fd >= 0 && write(d.fd, keys.data(), keys.size()) < 0) d.eof = true;
}

void HangUp(Door& d) {
  if (d.fd >= 0) close(d.fd);
  d.fd = -1;
}

void NoteExit(Door& d, int status, const rusage& ru) {
  d.reaped = true;
  d.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  d.maxRssKb = ru.ru_maxrss;
  d.cpuSec = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
             static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

bool Reap(Door& d, bool block) {
  if (d.reaped || d.pid <= 0) return d.reaped;
  int status = 0;
  rusage ru{};
  if (wait4(d.pid, &status, block ? 0 : WNOHANG, &ru) == d.pid) NoteExit(d, status, ru);
  return d.reaped;
}

void Kill(Door& d) {
  if (d.pid > 0 && !d.reaped) {
    kill(d.pid, SIGKILL);
    Reap(d, true);
  }
  HangUp(d);
}

// Waits (reading) until `done` holds or `timeoutMs` pass.
template <typename Done>
bool WaitUntil(Door& d, Done done, int timeoutMs = 20000) {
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

bool WaitFor(Door& d, const std::string& text, size_t from, int timeoutMs = 20000) {
  return WaitUntil(d, [&] { return d.all.find(text, from) != std::string::npos; }, timeoutMs);
}

// Waits until the door has sent nothing for `quietMs`.
void WaitQuiet(Door& d, int quietMs) {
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

bool WaitExit(Door& d, int timeoutMs = 20000) {
  return WaitUntil(d, [&] { return d.reaped; }, timeoutMs);
}

// Processor time of a running process in seconds (the scheduler's nanosecond count).
double CpuSeconds(pid_t pid) {
  std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = -1;
  if (sched >> ns && ns >= 0) return static_cast<double>(ns) / 1e9;
  return -1;
}

struct Percentiles {
  double p50 = 0, p99 = 0, max = 0;
  size_t n = 0;
};
Percentiles Summarise(std::vector<double> v) {
  Percentiles p;
  p.n = v.size();
  if (v.empty()) return p;
  std::sort(v.begin(), v.end());
  auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5))]; };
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
bool IsRollStep(const std::string& m) {
  std::string s = m;
  const std::string colour = "\x1b[1;0;30;43m";
  if (s.rfind(colour, 0) == 0) s = s.substr(colour.size());
  if (s.size() < 6 || s[0] != '\x1b' || s[1] != '[') return false;
  size_t h = s.find('H');
  if (h == std::string::npos || h + 2 != s.size()) return false;
  return s[h + 1] == 'O' || s[h + 1] == ' ';
}
bool IsBarStep(const std::string& m) { return m.find(kBarBlock) != std::string::npos && m.size() < 24; }

void CollectAnimationErrors(const Door& d, int ballDelay, int curveDelay, std::vector<double>& curveErr,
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
  char lastKey = 0;
  std::vector<std::pair<char, double>> echoMs;  // key, ms to the door's first write after it
  bool failed = false;
  double stepStartedAt = 0;
  long privateKb = -1, pssKb = -1;  // the door's own memory, read once during its game
};

void Send(Caller& c, const std::string& key) {
  Type(c.door, key);
  c.keySentAt = NowMs();
  c.lastKey = key.empty() ? 0 : key[0];
  c.scan = c.door.all.size();
  c.stepStartedAt = c.keySentAt;
}

// The number in "NNN points " of the end-of-game box.
int PointsShown(const std::string& all, size_t from) {
  size_t at = all.find(" points ", from);
  if (at == std::string::npos) return -1;
  size_t b = at;
  while (b > 0 && all[b - 1] >= '0' && all[b - 1] <= '9') --b;
  return b == at ? -1 : std::atoi(all.substr(b, at - b).c_str());
}

void Advance(Caller& c) {
  const std::string& all = c.door.all;
  auto seen = [&](const std::string& t) { return all.find(t, c.scan) != std::string::npos; };
  switch (c.step) {
    case Step::Menu:
      if (seen("Make Selection")) {
        Send(c, "s");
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
        Send(c, "5");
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
        Send(c, "\r");
        c.step = Step::Another;
      }
      break;
    case Step::Another:
      if (seen("Play Another")) {
        bool more = c.gamesDone < c.gamesToPlay;
        Send(c, more ? "y" : "n");
        c.step = more ? Step::Playing : Step::Scores;
        c.ballsThisGame = 0;
      }
      break;
    case Step::Scores:
      if (seen("See High Scores")) {
        Send(c, "n");
        c.step = Step::Leaving;
      }
      break;
    case Step::Leaving:
    case Step::Gone:
      break;
  }
}

// Memory of a running door that is its own (Private_*) and its share of what it shares (Pss).
void ReadOwnMemory(pid_t pid, long& privateKb, long& pssKb) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  long priv = 0, pss = -1;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    long value = 0;
    if (!(words >> key >> value)) continue;  // the first line names the range
    if (key == "Pss:") pss = value;
    if (key == "Private_Clean:" || key == "Private_Dirty:") priv += value;
  }
  if (pss >= 0) {
    privateKb = priv;
    pssKb = pss;
  }
}

// Resident size of a fresh fork of this driver, read by the child itself before it exits.
long ForkCopyKb() {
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
std::vector<std::string> gTable;  // result rows, markdown
void Row(const std::string& figure, const std::string& measured, const std::string& goal, const std::string& verdict,
         const std::string& how) {
  gTable.push_back("| " + figure + " | " + measured + " | " + goal + " | " + verdict + " | " + how + " |");
  std::printf("%-44s %-34s goal %-18s %s\n", figure.c_str(), measured.c_str(), goal.c_str(), verdict.c_str());
  std::fflush(stdout);
}
// Sized to the text: some rows format their whole explanation.
std::string Fmt(const char* f, double v) {
  const int n = std::snprintf(nullptr, 0, f, v);
  if (n <= 0) return "";
  std::string b(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(b.data(), b.size(), f, v);
  b.resize(static_cast<size_t>(n));
  return b;
}
const char* Verdict(bool ok) { return ok ? "met" : "MISSED"; }

// ---------------------------------------------------------------------------------------------
// 1. Idle CPU at the main menu and at the ball placement.
void BenchIdle(int seconds) {
  GameDir g(30, 70, std::nullopt);
  Door d;
  if (!Spawn(d, g.path, 1, "Idle Caller") || !WaitFor(d, "Make Selection", 0)) {
    Row("idle CPU", "door did not reach the menu", "< 0.1%", "FAILED", "");
    Kill(d);
    return;
  }
  WaitQuiet(d, 500);
  auto idleFor = [&](int s) {
    double c0 = CpuSeconds(d.pid), t0 = NowMs();
    WaitUntil(d, [&] { return NowMs() - t0 >= s * 1000.0; }, s * 1000 + 1000);
    double c1 = CpuSeconds(d.pid), t1 = NowMs();
    return 100.0 * (c1 - c0) / ((t1 - t0) / 1000.0);
  };
  double menu = idleFor(seconds);
  size_t from = d.all.size();
  Type(d, "s");
  bool placed = WaitFor(d, kPlacementReady, from);
  WaitQuiet(d, 500);
  double place = placed ? idleFor(seconds) : -1;
  std::string how = "CPU time (/proc/PID/schedstat) over " + std::to_string(seconds) + " s wall, telnet socket";
  Row("idle CPU at the main menu", Fmt("%.4f%% of one core", menu), "< 0.1%", Verdict(menu < 0.1), how);
  Row("idle CPU at the ball placement", placed ? Fmt("%.4f%% of one core", place) : "not reached", "< 0.1%",
      Verdict(placed && place < 0.1), how);
  Kill(d);
}

// ---------------------------------------------------------------------------------------------
// The sysop's monitor: an idle door with its socket and nobody watching against one with the
// monitor off, then a game watched by none, one and four monitors.
struct Watcher {
  int fd = -1;
  size_t bytes = 0, frames = 0;
  lnr::monitor::FrameReader reader;
};

bool Attach(Watcher& w, const fs::path& socket) {
  w.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket.c_str());
  if (w.fd < 0 || connect(w.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
  std::string hello = lnr::monitor::Encode(lnr::monitor::Hello{lnr::monitor::kProtocolVersion, lnr::monitor::HelloMode::Watch});
  if (write(w.fd, hello.data(), hello.size()) != static_cast<ssize_t>(hello.size())) return false;
  fcntl(w.fd, F_SETFL, fcntl(w.fd, F_GETFL) | O_NONBLOCK);
  return true;
}

void DrainWatcher(Watcher& w) {
  char buf[65536];
  ssize_t n;
  while (w.fd >= 0 && (n = read(w.fd, buf, sizeof buf)) > 0) {
    w.reader.Feed(std::string_view(buf, static_cast<size_t>(n)));
    while (auto m = w.reader.Next()) {
      if (!std::holds_alternative<lnr::monitor::Cells>(*m)) continue;
      w.bytes += lnr::monitor::Encode(*m).size();
      ++w.frames;
    }
  }
}

// Context switches of a process so far: each is a wake-up of a process that slept.
long WakeUps(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  long total = 0;
  for (std::string line; std::getline(status, line);)
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
      total += std::atol(line.substr(line.find(':') + 1).c_str());
  return total;
}

void BenchMonitor(int idleSeconds, int reps) {
  GameDir g(30, 70, 0);
  WriteText(g.path / "LNROLLO.CTL", ReadText(g.path / "LNROLL.CTL") + "MONITOR OFF\r\n");
  // Idle at the main menu: the socket with nobody watching, and no socket at all.
  for (bool on : {false, true}) {
    Door d;
    SpawnOptions opt;
    if (!on) opt.controlSuffix = "O";
    const int node = on ? 1 : 2;
    if (!Spawn(d, g.path, node, "Idle Caller", opt) || !WaitFor(d, "Make Selection", 0)) {
      Row("monitor: idle door", "door did not reach the menu", "", "FAILED", "");
      Kill(d);
      return;
    }
    WaitQuiet(d, 500);
    double c0 = CpuSeconds(d.pid), t0 = NowMs();
    long w0 = WakeUps(d.pid);
    WaitUntil(d, [&] { return NowMs() - t0 >= idleSeconds * 1000.0; }, idleSeconds * 1000 + 1000);
    double c1 = CpuSeconds(d.pid), t1 = NowMs();
    long w1 = WakeUps(d.pid);
    const double secs = (t1 - t0) / 1000.0;
    const double cpu = 100.0 * (c1 - c0) / secs, wakes = static_cast<double>(w1 - w0) / secs;
    const bool socketThere = fs::exists(g.path / ("LNROLL" + std::to_string(node) + ".MON"));
    Row(on ? "monitor: idle door, socket, no watcher" : "monitor: idle door, MONITOR OFF",
        Fmt("%.2f wake-ups/s", wakes) + Fmt(", %.4f%% CPU", cpu), on ? "as with MONITOR OFF" : "baseline",
        on ? Verdict(socketThere && wakes < 1.5 && cpu < 0.1) : "baseline",
        "at the main menu, " + std::to_string(idleSeconds) + " s; wake-ups = context switches (/proc/PID/status)");
    Kill(d);
  }
  // One game of straight balls watched by 0, 1 and 4 monitors, each run `reps` times: the
  // machine may be shared, so the least CPU per step of the runs is the door's own.
  struct GameRun {
    bool played = false;
    double perStepUs = -1;
    size_t steps = 0, frames = 0, bytes = 0;
  };
  int node = 10;
  auto runGame = [&](int watchers) {
    GameRun r;
    Caller c;
    c.name = "Watched Caller";
    ++node;
    if (!Spawn(c.door, g.path, node, c.name) || !WaitFor(c.door, "Make Selection", 0)) {
      Kill(c.door);
      return r;
    }
    std::vector<Watcher> ws(static_cast<size_t>(watchers));
    bool attached = true;
    for (Watcher& w : ws) attached = Attach(w, g.path / ("LNROLL" + std::to_string(node) + ".MON")) && attached;
    WaitQuiet(c.door, 300);
    for (Watcher& w : ws) {
      DrainWatcher(w);
      w.bytes = w.frames = 0;  // the first whole screen is not a game's frame
    }
    const size_t writes0 = c.door.messages.size();
    const double c0 = CpuSeconds(c.door.pid);
    const double t0 = NowMs();
    while (c.step != Step::Another && c.step != Step::Gone && NowMs() - t0 < 120000) {
      pollfd p{c.door.fd, POLLIN, 0};
      poll(&p, 1, 5);
      Drain(c.door);
      for (Watcher& w : ws) DrainWatcher(w);
      Advance(c);
    }
    const double cpu = CpuSeconds(c.door.pid) - c0;
    r.steps = c.door.messages.size() - writes0;
    for (Watcher& w : ws) {
      DrainWatcher(w);
      r.frames += w.frames;
      r.bytes += w.bytes;
      close(w.fd);
    }
    r.played = c.step == Step::Another && r.steps > 0 && attached && (watchers == 0 || r.frames > 0);
    if (r.played) r.perStepUs = 1e6 * cpu / static_cast<double>(r.steps);
    Kill(c.door);
    return r;
  };
  double alone = -1;
  for (int watchers : {0, 1, 4}) {
    GameRun best;
    for (int i = 0; i < reps; ++i) {
      GameRun r = runGame(watchers);
      if (r.played && (!best.played || r.perStepUs < best.perStepUs)) best = r;
    }
    if (watchers == 0) alone = best.perStepUs;
    std::string measured = best.played ? Fmt("%.1f us CPU per step", best.perStepUs) : "not measured";
    if (best.played && watchers > 0)
      measured += Fmt(", %.0f B per frame", static_cast<double>(best.bytes) / static_cast<double>(best.frames)) +
                  Fmt(", %.0f frames each", static_cast<double>(best.frames) / watchers);
    const std::string label = "monitor: a game, " + (watchers == 0 ? std::string("no watcher") : std::to_string(watchers) +
                                                     (watchers == 1 ? " watcher" : " watchers"));
    Row(label, measured, watchers == 0 ? "baseline" : "small beside the step",
        watchers == 0 ? "baseline" : best.played && alone > 0 ? Fmt("x%.2f", best.perStepUs / alone) : "MISSED",
        std::to_string(best.steps) + " line writes (animation steps and waits) of one game of straight balls, ball 30 ms, "
        "bar 70 ms, least of " + std::to_string(reps) + " runs; a frame = the Cells message one watcher gets");
  }
}

// 4. Start-up: exec to the first byte on the line (the terminal queries), and to the first byte
// of the first screen, which follows their answers.  Two callers: one whose terminal answers the
// cursor position request as a CP437 terminal does (three cells moved: column 4), and one whose
// terminal answers nothing, so the door waits out the RIP query's window.
void BenchStartup(int runs) {
  GameDir g(30, 70, std::nullopt);
  const std::string positionRequest = "\x1b[6n", cp437Report = "\x1b[2;4R";
  for (bool answers : {true, false}) {
    std::vector<double> firstByte, firstScreen, answerToScreen;
    for (int i = 0; i < runs; ++i) {
      Door d;
      if (!Spawn(d, g.path, 1, "Start Caller")) continue;
      if (WaitUntil(d, [&] { return !d.messages.empty(); }, 10000)) firstByte.push_back(d.messages[0].at - d.execAt);
      double answeredAt = -1;
      if (answers && WaitFor(d, positionRequest, 0, 10000)) {
        Type(d, cp437Report);
        answeredAt = NowMs();
      }
      size_t cleared = std::string::npos;
      if (WaitUntil(d, [&] {
            for (size_t m = 1; m < d.messages.size(); ++m)
              if (d.messages[m].bytes.find("\x1b[2J") != std::string::npos) return (cleared = m), true;
            return false;
          }, 10000)) {
        firstScreen.push_back(d.messages[cleared].at - d.execAt);
        if (answeredAt >= 0) answerToScreen.push_back(d.messages[cleared].at - answeredAt);
      }
      Kill(d);
    }
    Percentiles f = Summarise(firstByte), s = Summarise(firstScreen), a = Summarise(answerToScreen);
    const std::string who = answers ? "answering terminal" : "silent terminal";
    const std::string runsText = std::to_string(f.n) + " runs, DOOR.SYS caller on a socket";
    Row("start-up: exec to first byte on the line, " + who, Fmt("median %.2f ms", f.p50) + Fmt(", max %.2f", f.max),
        "< 10 ms", Verdict(f.n > 0 && f.p50 < 10),
        runsText + ": control file, drop file, player file set-up done; the byte opens the RIP query and the "
                   "character-set probe, sent together");
    if (answers) {
      Row("start-up: exec to the first screen, " + who, Fmt("median %.2f ms", s.p50) + Fmt(", max %.2f", s.max), "< 10 ms",
          Verdict(s.n == f.n && s.n > 0 && s.p50 < 10),
          "same runs; the caller answers the cursor position request with column 4 (CP437) on seeing it; from that "
          "answer to the first screen median " + Fmt("%.2f ms", a.p50) + ": the wait ends on the report");
    } else {
      Row("start-up: exec to the first screen, " + who, Fmt("median %.0f ms", s.p50) + Fmt(", max %.0f", s.max), "< 10 ms",
          Verdict(s.n > 0 && s.p50 < 10),
          "same runs; a terminal that answers neither query: the door waits out the RIP reply's window (222 ms + "
          "667 x 2 ms = 1556 ms), the character-set probe's window lying inside it");
    }
  }
}

// 4b. Start-up to the main menu over each kind of line, side by side: the door's small writes
// (greeting, main screen) must reach a TCP caller as soon as a pty's, not each one held back by
// Nagle's rule until the caller's delayed ACK of the one before.  A new caller each run (no
// "Welcome back!" pause; MSGDELAY.CTL 0 takes out the greeting's), whose terminal answers the
// cursor position request on seeing it.
void BenchStartupLines(int runs) {
  GameDir g(30, 70, 0);  // no message pauses: the figure is the door's and the line's
  struct Kind {
    Via via;
    const char* name;
  };
  const Kind kinds[] = {{Via::Tcp, "TCP socket (/S3)"}, {Via::Messages, "Unix socket (/S3)"}, {Via::Pty, "pty (stdin/stdout)"}};
  int caller = 0;
  std::vector<Percentiles> results;
  for (const Kind& k : kinds) {
    std::vector<double> toMenu;
    for (int i = 0; i < runs; ++i) {
      Door d;
      SpawnOptions opt;
      opt.via = k.via;
      if (!Spawn(d, g.path, 1, "Line Caller" + std::to_string(++caller), opt)) continue;
      if (WaitFor(d, "\x1b[6n", 0, 10000)) Type(d, "\x1b[2;4R");
      if (WaitFor(d, "Make Selection", 0, 10000)) toMenu.push_back(NowMs() - d.execAt);
      Kill(d);
    }
    results.push_back(Summarise(toMenu));
  }
  const Percentiles& pty = results.back();
  for (size_t i = 0; i < results.size(); ++i) {
    const Percentiles& m = results[i];
    const bool baseline = kinds[i].via == Via::Pty;
    Row(std::string("start-up to the main menu: ") + kinds[i].name,
        Fmt("median %.2f ms", m.p50) + Fmt(", max %.2f", m.max), baseline ? "-" : "pty's + 5 ms",
        baseline ? "baseline" : Verdict(m.n > 0 && pty.n > 0 && m.p50 < pty.p50 + 5),
        std::to_string(m.n) + " runs, a new DOOR.SYS caller each, answering terminal, no message pauses; exec to the "
        "menu's prompt as the caller reads it");
  }
}

// 3. Line traffic of the screens of one game, and 2. the animation timing of a quiet machine.
void BenchTraffic(std::vector<double>& curveErr, std::vector<double>& ballErr) {
  GameDir g(70, 30, 0);
  Door d;
  auto mark = [&] { return std::make_pair(d.messages.size(), d.all.size()); };
  auto row = [&](const std::string& what, std::pair<size_t, size_t> a, std::pair<size_t, size_t> b, const std::string& goal,
                 bool ok, const std::string& how) {
    Row("line: " + what,
        std::to_string(b.second - a.second) + " bytes in " + std::to_string(b.first - a.first) + " writes", goal,
        Verdict(ok), how);
  };
  SpawnOptions opt;
  if (const char* w = std::getenv("DOOR_BENCH_WRAP")) {  // e.g. "perf record -o /tmp/p.data" to profile it
    std::istringstream words(w);
    for (std::string word; words >> word;) opt.wrapper.push_back(word);
  }
  if (!Spawn(d, g.path, 1, "Traffic Caller", opt) || !WaitFor(d, "Make Selection", 0)) {
    Row("line traffic", "door did not reach the menu", "", "FAILED", "");
    Kill(d);
    return;
  }
  WaitQuiet(d, 300);
  auto menuAt = mark();
  Row("line: start to main menu", std::to_string(menuAt.second) + " bytes in " + std::to_string(menuAt.first) + " writes",
      "1 per pause/wait", "info", "terminal queries, greeting, main screen; one write per wait is checked by the strace row");
  Type(d, "s");
  WaitFor(d, kPlacementReady, menuAt.second);
  WaitQuiet(d, 300);
  auto gameScreen = mark();
  row("main menu -> game screen (S)", menuAt, gameScreen, "1 write", gameScreen.first - menuAt.first <= 1,
      "the key wait at the placement flushes once");
  Type(d, "r");
  WaitQuiet(d, 500);
  auto redrawn = mark();
  row("full game-screen redraw (R)", gameScreen, redrawn, "1 write", redrawn.first - gameScreen.first <= 1, "R at the placement");
  size_t ballFrom = d.all.size();
  Type(d, "5");
  WaitFor(d, kPlacementReady, ballFrom);
  WaitQuiet(d, 300);
  auto oneBall = mark();
  // One straight ball: 1 write per curve-bar step, 2 per lane row, the pin fall, the commentary.
  size_t bar = 0, roll = 0;
  for (size_t i = redrawn.first; i < oneBall.first; ++i) {
    bar += IsBarStep(d.messages[i].bytes);
    roll += IsRollStep(d.messages[i].bytes);
  }
  row("one ball, placement to clean lane", redrawn, oneBall, "1 per pause/wait", true,
      std::to_string(bar) + " bar steps + " + std::to_string(roll) + " ball steps, each one write before its pause");
  int balls = 1;
  for (size_t from = oneBall.second; !d.eof;) {
    if (d.all.find("    Press [Enter]    ", from) != std::string::npos) break;
    from = d.all.size();
    Type(d, "5");
    ++balls;
    if (!WaitUntil(d, [&] {
          return d.all.find(kPlacementReady, from) != std::string::npos ||
                 d.all.find("    Press [Enter]    ", from) != std::string::npos;
        }))
      break;
    WaitQuiet(d, 50);
  }
  WaitQuiet(d, 300);
  auto gameOver = mark();
  row("one whole game (S to Press [Enter])", menuAt, gameOver, "1 per pause/wait", true,
      std::to_string(balls) + " balls: " + Fmt("%.1f writes", static_cast<double>(gameOver.first - menuAt.first) / balls) +
          Fmt(", %.0f bytes per ball", static_cast<double>(gameOver.second - menuAt.second) / balls));
  CollectAnimationErrors(d, 70, 30, curveErr, ballErr);
  Type(d, "\r");
  WaitFor(d, "Play Another", gameOver.second);
  Type(d, "n");
  WaitFor(d, "See High Scores", gameOver.second);
  WaitQuiet(d, 100);
  auto beforeExit = mark();
  Type(d, "n");
  WaitExit(d);
  Drain(d);
  auto end = mark();
  Row("line: leaving (N: closing screen, exit)",
      std::to_string(end.second - beforeExit.second) + " bytes in " + std::to_string(end.first - beforeExit.first) + " writes",
      "1 per pause/wait", "info", "closing screen, its pause, the exit sequence's reset; checked by the strace row");
  Kill(d);
}

// 3b. Write discipline, seen from inside the door: strace of one whole game (pauses of 1 ms, so
// every pause is a sleep call); two writes to the line with no pause or key wait between them
// would be output that could have gone in one write.
void BenchWriteDiscipline() {
  GameDir g(1, 1, 1);
  fs::path log = g.path / "strace.log";
  Door d;
  SpawnOptions opt;
  opt.wrapper = {"strace", "-qq", "-e", "trace=close,read,recvfrom,write,sendto,sendmsg,clock_nanosleep,nanosleep,poll,ppoll", "-o", log.string()};
  bool ok = Spawn(d, g.path, 1, "Strace Caller", opt) && WaitFor(d, "Make Selection", 0, 60000);
  int balls = 0;
  if (ok) {
    WaitQuiet(d, 200);
    size_t from = d.all.size();
    Type(d, "s");
    for (int i = 0; i < 40 && ok; ++i) {
      ok = WaitUntil(d, [&] {
        return d.all.find(kPlacementReady, from) != std::string::npos ||
               d.all.find("    Press [Enter]    ", from) != std::string::npos;
      }, 60000);
      if (d.all.find("    Press [Enter]    ", from) != std::string::npos) break;
      WaitQuiet(d, 20);
      from = d.all.size();
      Type(d, "5");
      ++balls;
    }
    Type(d, "\r");
    WaitFor(d, "Play Another", 0, 60000);
    Type(d, "n");
    WaitFor(d, "See High Scores", 0, 60000);
    Type(d, "n");
    ok = WaitExit(d, 60000);
  }
  Kill(d);
  std::ifstream in(log);
  if (std::getenv("DOOR_BENCH_SHOW_LATE")) fs::copy_file(log, "/tmp/door_bench_strace.log", fs::copy_options::overwrite_existing);
  std::string line;
  long writes = 0, waits = 0, backToBack = 0;
  bool lastWasLineWrite = false;
  while (std::getline(in, line)) {
    if (line.rfind("close(3)", 0) == 0) break;  // the line is closed; descriptor 3 may be a log file next
    bool lineWrite = line.rfind("write(3,", 0) == 0 || line.rfind("sendto(3,", 0) == 0 || line.rfind("sendmsg(3,", 0) == 0;
    // A poll with a zero timeout only looks (the carrier check); one that can block is a wait.
    size_t call = line.find(") ");
    size_t lastComma = line.rfind(", ", call);
    bool zeroPoll = line.rfind("poll(", 0) == 0 && call != std::string::npos && lastComma != std::string::npos &&
                    line.substr(lastComma + 2, call - lastComma - 2) == "0";
    // A key taken from the line is a key wait that found its key at once.
    bool wait = line.rfind("read(3,", 0) == 0 || line.rfind("recvfrom(3,", 0) == 0 || line.rfind("clock_nanosleep(", 0) == 0 || line.rfind("nanosleep(", 0) == 0 || line.rfind("ppoll(", 0) == 0 ||
                (line.rfind("poll(", 0) == 0 && !zeroPoll);
    if (lineWrite) {
      ++writes;
      if (lastWasLineWrite) ++backToBack;
      lastWasLineWrite = true;
    } else if (wait) {
      ++waits;
      lastWasLineWrite = false;
    }
  }
  if (std::getenv("DOOR_BENCH_SHOW_LATE")) std::fprintf(stderr, "strace: ok %d writes %ld received %zu exit %d\n", ok, writes, d.all.size(), d.exitCode);
  bool measured = ok && writes > 0;
  Row("line: writes with no pause or wait between", measured ? std::to_string(backToBack) + " of " + std::to_string(writes) + " writes" : "not measured",
      "0", Verdict(measured && backToBack == 0),
      "strace of the door through one game (" + std::to_string(balls) + " balls, " + std::to_string(waits) +
          " pauses and key waits: sleeps, blocking polls, reads of a key)");
}

// 6. Memory: peak heap of one door through a whole game, under valgrind massif.
void BenchMassif() {
  GameDir g(0, 0, 0);
  fs::path out = g.path / "massif.out";
  Door d;
  SpawnOptions opt;
  opt.wrapper = {"valgrind", "--tool=massif", "--massif-out-file=" + out.string(), "-q"};
  bool ok = Spawn(d, g.path, 1, "Massif Caller", opt) && WaitFor(d, "Make Selection", 0, 60000);
  if (ok) {
    Type(d, "s");
    for (int i = 0; i < 40 && ok; ++i) {
      size_t from = d.all.size();
      ok = WaitUntil(d, [&] {
        return d.all.find(kPlacementReady, from) != std::string::npos ||
               d.all.find("    Press [Enter]    ", from) != std::string::npos;
      }, 60000);
      if (d.all.find("    Press [Enter]    ", from) != std::string::npos) break;
      Type(d, "5");
    }
    Type(d, "\r");
    WaitFor(d, "Play Another", 0, 60000);
    Type(d, "n");
    WaitFor(d, "See High Scores", 0, 60000);
    Type(d, "n");
    ok = WaitExit(d, 60000);
  }
  Kill(d);
  long peak = -1;
  std::ifstream in(out);
  std::string line;
  long heap = 0;
  while (std::getline(in, line)) {
    if (line.rfind("mem_heap_B=", 0) == 0) heap = std::atol(line.c_str() + 11);
    if (line.rfind("mem_heap_extra_B=", 0) == 0) peak = std::max(peak, heap + std::atol(line.c_str() + 17));
  }
  Row("memory: peak heap through one game", peak < 0 ? "not measured" : Fmt("%.1f KB", static_cast<double>(peak) / 1024.0),
      "< 640 KB", Verdict(peak >= 0 && peak < 640 * 1024),
      "valgrind massif, heap + allocator overhead, menu, one game, exit");
}

// The machine's own timer: a process held like the doors that sleeps `ms` and notes how late
// it wakes.  What the door's animation loses beyond this is the door's.
pid_t StartTimerProbe(int ms, int count, bool pinned, int resultFd) {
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

Percentiles FinishTimerProbe(pid_t pid, int resultFd) {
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

void TimerRow(const std::string& label, const Percentiles& p) {
  Row(label, p.n ? Fmt("p50 %.2f ms", p.p50) + Fmt(", p99 %.2f ms", p.p99) : "not measured", "-", "baseline",
      "a bare sleep-and-wake loop (no door) on the same cores at the same time: the machine's own wake-up lateness");
}

// What one durable save costs on the game directory's disk: a player file's size written to a
// new file, fsync'd, renamed over the old one and the directory fsync'd, as the door saves.
void DiskSaveRow(const fs::path& dir, size_t bytes, const std::string& label) {
  std::vector<double> ms;
  std::string data(bytes, 'x');
  for (int i = 0; i < 30; ++i) {
    double t = NowMs();
    fs::path tmp = dir / "SAVE.TMP", file = dir / "SAVE.DAT";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0 || write(fd, data.data(), data.size()) < 0 || fsync(fd) != 0) break;
    close(fd);
    rename(tmp.c_str(), file.c_str());
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
      fsync(dfd);
      close(dfd);
    }
    ms.push_back(NowMs() - t);
  }
  Percentiles p = Summarise(ms);
  Row(label, Fmt("p50 %.2f ms", p.p50) + Fmt(", p99 %.2f ms", p.p99), "-", "baseline",
      std::to_string(bytes) + " bytes written, fsync'd, renamed, directory fsync'd, 30 times, right after the run; "
      "the door does this at every save that changes a record, all but the directory fsync under the player file's lock");
}

// 5. Many nodes on one game directory; 2. animation timing under that load.
struct CpuTimes {
  long long busy = 0, total = 0;
};
CpuTimes ReadCpus(const std::vector<int>& cpus) {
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

bool BenchNodes(int nodes, int gamesEach, bool defaultPauses, std::vector<double>& curveErr, std::vector<double>& ballErr) {
  std::optional<int> messageDelay;
  if (!defaultPauses) messageDelay = 0;
  GameDir g(defaultPauses ? 30 : 0, defaultPauses ? 70 : 0, messageDelay);
  std::vector<std::unique_ptr<Caller>> callers;
  for (int i = 0; i < nodes; ++i) {
    auto c = std::make_unique<Caller>();
    // Two words, as a drop file gives first and last name; the record keeps them capitalised.
    std::string last = "Node" + std::to_string(i + 1);
    c->name = "Bench " + last;
    c->storedName = "Bench " + lnr::CapitalisedName(last);
    c->gamesToPlay = gamesEach;
    if (i % 5 == 4) c->hangUpAfterBalls = 2 + (i / 5) % 12;  // every fifth leaves mid-game
    callers.push_back(std::move(c));
  }
  int probePipe[2];
  if (pipe(probePipe) != 0) return false;
  pid_t probe = StartTimerProbe(30, 2000, true, probePipe[1]);
  close(probePipe[1]);
  // A child's ru_maxrss keeps the resident size of the forked copy of this driver that its
  // exec replaced, so the driver hands back the heap earlier runs freed before it forks.
  malloc_trim(0);
  long forkCopyKb = ForkCopyKb();
  CpuTimes cpu0 = ReadCpus(gDoorCpus);
  double t0 = NowMs();
  SpawnOptions opt;
  opt.pinToDoorCpus = true;
  for (int i = 0; i < nodes; ++i)
    if (!Spawn(callers[i]->door, g.path, i + 1, callers[i]->name, opt)) callers[i]->failed = true;
  double deadline = t0 + 30 * 60 * 1000.0;
  std::vector<pollfd> fds;
  for (;;) {
    fds.clear();
    bool running = false;
    for (auto& c : callers) {
      if (!c->door.reaped) running = true;
      if (c->door.fd >= 0 && !c->door.eof) fds.push_back({c->door.fd, POLLIN, 0});
    }
    if (!running || NowMs() > deadline) break;
    poll(fds.data(), fds.size(), 5);
    for (auto& c : callers) {
      Door& d = c->door;
      size_t before = d.messages.size();
      Drain(d);
      if (d.messages.size() != before && c->keySentAt >= 0) {
        c->echoMs.push_back({c->lastKey, d.messages[before].at - c->keySentAt});
        c->keySentAt = -1;
      }
      Advance(*c);
      if (c->privateKb < 0 && c->balls == 3 && !d.reaped) ReadOwnMemory(d.pid, c->privateKb, c->pssKb);
      if (d.eof && d.fd >= 0 && c->step != Step::Leaving && c->step != Step::Gone) c->failed = true;
      if (d.eof) HangUp(d);
    }
    int status = 0;
    rusage ru{};
    pid_t pid;
    while ((pid = wait4(-1, &status, WNOHANG, &ru)) > 0)
      for (auto& c : callers)
        if (c->door.pid == pid) NoteExit(c->door, status, ru);
  }
  double wall = NowMs() - t0;
  CpuTimes cpu1 = ReadCpus(gDoorCpus);
  for (auto& c : callers) Kill(c->door);
  Percentiles timer = FinishTimerProbe(probe, probePipe[0]);

  std::vector<double> echo;
  std::map<char, std::vector<double>> echoByKey;
  long maxRss = 0, maxPrivate = 0, maxPss = 0;
  std::string maxRssDoor;
  double doorCpu = 0;
  int failed = 0, badExit = 0;
  for (auto& c : callers) {
    for (auto& [key, ms] : c->echoMs) {
      echo.push_back(ms);
      echoByKey[key].push_back(ms);
    }
    if (c->door.maxRssKb > maxRss) {
      maxRss = c->door.maxRssKb;
      maxRssDoor = c->name + (c->hangUpAfterBalls >= 0 ? " (hung up)" : "");
    }
    maxPrivate = std::max(maxPrivate, c->privateKb);
    maxPss = std::max(maxPss, c->pssKb);
    doorCpu += c->door.cpuSec;
    if (c->failed) ++failed;
    if (c->door.exitCode != 0) ++badExit;
    if (defaultPauses) CollectAnimationErrors(c->door, 30, 70, curveErr, ballErr);
  }

  // The player file, record by record, against what each caller played.
  std::string file = ReadText(g.path / "PLAYER.DAT");
  std::map<std::string, lnr::PlayerRecord> records;
  int duplicates = 0;
  for (size_t at = 0; at + lnr::kPlayerRecordSize <= file.size(); at += lnr::kPlayerRecordSize) {
    lnr::PlayerRecord r = lnr::DecodePlayerRecord(std::string_view(file).substr(at, lnr::kPlayerRecordSize));
    if (records.count(r.Name)) ++duplicates;
    records[r.Name] = r;
  }
  int wrong = 0;
  std::string firstWrong;
  for (auto& c : callers) {
    auto it = records.find(c->storedName);
    bool ok = it != records.end();
    if (ok) {
      const lnr::PlayerRecord& r = it->second;
      int games = c->gamesCounted >= 0 ? c->gamesCounted : c->gamesDone;
      ok = r.Games == games && r.Balls == c->balls && r.TotalPins == c->totalPins && r.HighGame == c->highGame;
      if (!ok && firstWrong.empty())
        firstWrong = c->name + ": file games " + std::to_string(r.Games) + " balls " + std::to_string(r.Balls) + " pins " +
                     std::to_string(r.TotalPins) + " high " + std::to_string(r.HighGame) + "; played " +
                     std::to_string(c->gamesDone) + "/" + std::to_string(c->balls) + "/" + std::to_string(c->totalPins) +
                     "/" + std::to_string(c->highGame);
    } else if (firstWrong.empty()) {
      firstWrong = c->name + ": no record";
    }
    if (!ok) ++wrong;
  }
  bool fileExact = file.size() == callers.size() * lnr::kPlayerRecordSize && duplicates == 0 && wrong == 0;

  Percentiles e = Summarise(echo);
  std::string byKey;
  for (auto& [key, v] : echoByKey) {
    Percentiles k = Summarise(v);
    std::string name = key == '\r' ? "Enter" : std::string(1, key);
    byKey += " " + name + Fmt(": p50 %.2f", k.p50) + Fmt(" p99 %.2f ms", k.p99) + " (" + std::to_string(k.n) + ")";
  }
  double machine = cpu1.total > cpu0.total ? 100.0 * static_cast<double>(cpu1.busy - cpu0.busy) /
                                                 static_cast<double>(cpu1.total - cpu0.total)
                                           : -1;
  std::string label = std::to_string(nodes) + " nodes" + (defaultPauses ? "" : " (no pauses)");
  std::string cores = std::to_string(gDoorCpus.size()) + " cores";
  Row(label + ": key-to-echo", Fmt("p50 %.2f ms", e.p50) + Fmt(", p99 %.2f ms", e.p99), "p99 < 20 ms",
      Verdict(e.n > 0 && e.p99 < 20),
      std::to_string(e.n) + " keys; the caller's write to the door's first write back;" + byKey);
  Row(label + ": CPU of the doors' " + cores, Fmt("%.1f%% busy", machine) + Fmt(", doors %.1f%%", 100.0 * doorCpu / (wall / 1000.0) / static_cast<double>(gDoorCpus.size())),
      "-", "info", Fmt("/proc/stat of the doors' cores over %.0f s (includes anything else on them); doors' own CPU from wait4", wall / 1000.0));
  Row(label + ": peak RSS per door", Fmt("max %.0f KB", static_cast<double>(maxRss)), "< 4 MB", Verdict(maxRss > 0 && maxRss < 4096),
      "ru_maxrss from wait4 of every door: every page it had mapped at once, shared library and program pages in full, "
      "and the fork of the driver it exec'd from (a fork's RSS at the spawns: " + std::to_string(forkCopyKb) + " KB); largest: " + maxRssDoor);
  Row(label + ": own memory per door", Fmt("private max %.0f KB", static_cast<double>(maxPrivate)) + Fmt(", PSS max %.0f KB", static_cast<double>(maxPss)),
      "< 4 MB", Verdict(maxPss > 0 && maxPss < 4096), "/proc/PID/smaps_rollup of every door at its third ball");
  Row(label + ": player file", fileExact ? "exact (" + std::to_string(records.size()) + " records)" :
      std::to_string(wrong) + " wrong, " + std::to_string(duplicates) + " duplicated, " + std::to_string(file.size()) + " bytes; " + firstWrong,
      "exact to the pin", Verdict(fileExact),
      "games, balls, total pins and high game of every caller; " + std::to_string(failed) + " scripts failed, " +
          std::to_string(badExit) + " exits not 0; every fifth hung up at a placement 2-13 balls into a game (counted as played, its pins not)");
  if (defaultPauses) TimerRow(label + ": machine's timer on the doors' cores", timer);
  DiskSaveRow(g.path, file.size(), label + ": one durable save on this disk");
  return fileExact && failed == 0;
}

std::string LoadAverage() {
  std::string s = ReadText("/proc/loadavg");
  return s.substr(0, s.find(' ', s.find(' ', s.find(' ') + 1) + 1));
}

// 4c. The InterBBS league.  Start-up of a member board that keeps a league table of 10,000
// players (100 boards of 100), beside the same board without a league, both to the main menu:
// with nothing new in the inbound the door only scans it.  Then with a new league file of that
// size waiting (read, checked and kept).  And the export after a saved game when 250 nodes
// finish at once: each call's time, and one packet queued.
const char kBenchLeagueKey[] = "bench league key";

lnr::LeagueFile BenchLeagueFile(uint64_t sequence) {
  lnr::LeagueFile f;
  f.League = "Bench League";
  f.Hub = {2, 250, 1, 0};
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  f.Month = lnr::MonthText(tm.tm_year + 1900, tm.tm_mon + 1);
  f.Sequence = sequence;
  for (int b = 0; b < 100; ++b) {
    lnr::LeagueBoardEntry e;
    e.Address = {2, 250, b + 1, 0};
    e.Name = "Bench Board " + std::to_string(b);
    e.Sequence = 1;
    e.LastPacket = "2026-12-24 10:00";
    for (int i = 0; i < 100; ++i) {
      lnr::LeaguePlayer p;
      p.Name = "Player " + std::to_string(b * 100 + i);
      p.LastPlayed = "12-24-2026";
      p.TotalPins = 1 + (b * 37 + i * 101) % 30000;
      p.HighGame = 100 + i;
      p.Average = 90;
      p.Games = 3;
      e.Players.push_back(p);
    }
    f.Boards.push_back(std::move(e));
  }
  return f;
}

std::string BenchLeagueControl(const fs::path& dir, const std::string& address) {
  return "LEAGUE Bench League\r\nLEAGUEBOARD Bench Board\r\nLEAGUEADDR " + address +
         "\r\nLEAGUEHUB 2:250/1\r\nLEAGUEKEY " + kBenchLeagueKey + "\r\nLEAGUEOUT " + (dir / "outb").string() +
         "\r\nLEAGUEIN " + (dir / "inb").string() + "\r\n";
}

void BenchLeague() {
  GameDir plain(30, 70, 0), league(30, 70, 0), arriving(30, 70, 0);
  for (GameDir* g : {&league, &arriving}) {
    fs::create_directories(g->path / "outb");
    fs::create_directories(g->path / "inb");
    WriteText(g->path / "LNROLL.CTL", ReadText(g->path / "LNROLL.CTL") + BenchLeagueControl(g->path, "2:250/17"));
    WriteText(g->path / "LEAGUE.DAT", lnr::EncodeLeagueFile(BenchLeagueFile(1), kBenchLeagueKey));
  }
  const size_t tableBytes = fs::file_size(league.path / "LEAGUE.DAT");
  constexpr int kRuns = 20;
  std::vector<double> plainMenu, leagueMenu, arrivingMenu;
  int taken = 0;
  for (int i = 0; i < kRuns; ++i) {
    // Interleaved, so the machine's moods fall on all three alike.
    WriteText(arriving.path / "inb" / ("LNRT2_250_17_0_" + std::to_string(i + 2) + ".LNT"),
              lnr::EncodeLeagueFile(BenchLeagueFile(static_cast<uint64_t>(i + 2)), kBenchLeagueKey));
    struct Case {
      GameDir* g;
      std::vector<double>* to;
    } cases[] = {{&plain, &plainMenu}, {&league, &leagueMenu}, {&arriving, &arrivingMenu}};
    for (const Case& c : cases) {
      Door d;
      // A new caller each run: no "Welcome back!" pause.
      if (!Spawn(d, c.g->path, 1, "League Caller" + std::to_string(i))) continue;
      if (WaitFor(d, "\x1b[6n", 0, 10000)) Type(d, "\x1b[2;4R");
      if (WaitFor(d, "Make Selection", 0, 10000)) c.to->push_back(NowMs() - d.execAt);
      Kill(d);
    }
    if (!fs::exists(arriving.path / "inb" / ("LNRT2_250_17_0_" + std::to_string(i + 2) + ".LNT"))) ++taken;
  }
  Percentiles p = Summarise(plainMenu), l = Summarise(leagueMenu), a = Summarise(arrivingMenu);
  Row("start-up to the main menu: no league", Fmt("median %.2f ms", p.p50) + Fmt(", max %.2f", p.max), "-", "baseline",
      std::to_string(p.n) + " runs, DOOR.SYS caller on a Unix socket, terminal answering; the same board without LEAGUE");
  Row("start-up to the main menu: league of 10,000 players kept", Fmt("median %.2f ms", l.p50) + Fmt(", max %.2f", l.max),
      "no league + 10 ms", Verdict(l.n > 0 && p.n > 0 && l.p50 <= p.p50 + 10),
      std::to_string(l.n) + " runs interleaved with the row above; LEAGUE.DAT of " + std::to_string(tableBytes / 1024) +
          " KB (100 boards of 100 players), nothing new in the inbound: a directory scan");
  Row("start-up to the main menu: a new league file of 10,000 players arrived",
      Fmt("median %.2f ms", a.p50) + Fmt(", max %.2f", a.max), "-", taken == kRuns ? "info" : "FAILED",
      "same runs, a newer league file waiting each time: read, HMAC checked, parsed and kept (written and flushed to "
      "disk) under the lock, once per file the hub sends, by the first node to start after it arrived (" +
          std::to_string(taken) + " of " + std::to_string(kRuns) + " taken)");

  // 250 nodes finishing a game at the same moment, each calling the export as the door does.
  GameDir g(30, 70, 0);
  fs::create_directories(g.path / "outb");
  fs::create_directories(g.path / "inb");
  {
    std::string players;
    for (int i = 0; i < 250; ++i) {
      lnr::PlayerRecord r = lnr::MakePlayerRecord("Bench Node" + std::to_string(i), "", 5);
      r.TotalPins = static_cast<int16_t>(100 + i);
      r.Games = 1;
      r.LastPlayed = "12-24-2026";
      players += lnr::EncodePlayerRecord(r);
    }
    WriteText(g.path / "PLAYER.DAT", players);
  }
  lnr::DoorConfig config;
  std::vector<std::string> lines;
  {
    std::stringstream text(BenchLeagueControl(g.path, "2:250/17"));
    std::string line;
    while (std::getline(text, line)) lines.push_back(line.substr(0, line.size() - 1));
  }
  lnr::ApplyControlLines(lines, config);
  std::optional<lnr::LeagueSettings> settings = lnr::LeagueSettingsFrom(config);
  constexpr int kNodes = 250;
  int go[2], results[2];
  if (!settings || pipe(go) != 0 || pipe(results) != 0) {
    Row("league: export, 250 nodes finishing at once", "not measured", "one packet; p99 < 100 ms", "FAILED", "");
    return;
  }
  std::vector<pid_t> kids;
  for (int n = 0; n < kNodes; ++n) {
    pid_t pid = fork();
    if (pid == 0) {
      close(go[1]);
      close(results[0]);
      if (chdir(g.path.c_str()) != 0) _exit(1);
      lnr::Config() = config;
      char c;
      (void)!read(go[0], &c, 1);  // all released together when the driver closes the pipe
      double start = NowMs();
      lnr::LeagueExport(*settings, lnr::ExportReason::AfterGame);
      double took = NowMs() - start;
      (void)!write(results[1], &took, sizeof took);
      _exit(0);
    }
    if (pid > 0) kids.push_back(pid);
  }
  close(go[0]);
  close(results[1]);
  usleep(300000);  // every child waiting at the pipe
  double released = NowMs();
  close(go[1]);
  std::vector<double> took;
  double t = 0;
  while (read(results[0], &t, sizeof t) == static_cast<ssize_t>(sizeof t)) took.push_back(t);
  double wall = NowMs() - released;
  close(results[0]);
  for (pid_t k : kids) waitpid(k, nullptr, 0);
  std::string flo = ReadText(g.path / "outb" / "00fa0001.flo");
  size_t queued = static_cast<size_t>(std::count(flo.begin(), flo.end(), '\n'));
  size_t spooled = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(g.path / "LGSPOOL", ec)) spooled += e.is_regular_file() ? 1 : 0;
  Percentiles e = Summarise(took);
  Row("league: export, 250 nodes finishing at once", Fmt("p50 %.2f ms", e.p50) + Fmt(", p99 %.2f ms", e.p99),
      "one packet; p99 < 100 ms", Verdict(e.n == kNodes && queued == 1 && spooled == 1 && e.p99 < 100),
      std::to_string(e.n) + " processes released together, each the door's export after a saved game (player file of 250, "
          "state lock, packet of the first 100, .flo under the .bsy); all done in " + Fmt("%.0f ms", wall) + "; " +
          std::to_string(queued) + " packet queued, " + std::to_string(spooled) + " spooled, the rest left waiting for the minute");
}

std::string Today() {
  char b[64];
  std::time_t t = std::time(nullptr);
  std::strftime(b, sizeof b, "%Y-%m-%d %H:%M UTC", std::gmtime(&t));
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  bool quick = false, massif = true;
  std::string only;  // one part alone: idle, monitor, startup, lines, league, traffic, strace, massif, nodes
  std::vector<int> sizes = {50, 100, 250};
  std::string out;
  int games = 1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--quick") quick = true;
    else if (a == "--no-massif") massif = false;
    else if (a == "--only" && i + 1 < argc) only = argv[++i];
    else if (a == "--out" && i + 1 < argc) out = argv[++i];
    else if (a == "--door" && i + 1 < argc) gBinary = argv[++i];  // another build's lnroll
    else if (a == "--games" && i + 1 < argc) games = std::atoi(argv[++i]);
    else if (a == "--nodes" && i + 1 < argc) {
      sizes.clear();
      std::stringstream s(argv[++i]);
      std::string n;
      while (std::getline(s, n, ',')) sizes.push_back(std::atoi(n.c_str()));
    }
  }
  fs::path self = fs::canonical("/proc/self/exe");
  if (gBinary.empty()) gBinary = (self.parent_path().parent_path() / "lnroll").string();
  if (!fs::exists(gBinary)) {
    std::fprintf(stderr, "no door binary at %s\n", gBinary.c_str());
    return 2;
  }
  // The doors of the many-nodes runs share two cores; the driver keeps off them when it can.
  cpu_set_t mine;
  sched_getaffinity(0, sizeof mine, &mine);
  std::vector<int> allowed;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &mine)) allowed.push_back(c);
  // The machine may be shared: the two cores least busy over a second are the doors'.
  std::vector<std::pair<double, int>> load;
  {
    std::vector<CpuTimes> before;
    for (int c : allowed) before.push_back(ReadCpus({c}));
    usleep(1000000);
    for (size_t i = 0; i < allowed.size(); ++i) {
      CpuTimes after = ReadCpus({allowed[i]});
      double total = static_cast<double>(after.total - before[i].total);
      load.push_back({total > 0 ? static_cast<double>(after.busy - before[i].busy) / total : 1.0, allowed[i]});
    }
    std::sort(load.begin(), load.end());
  }
  for (size_t i = 0; i < load.size() && i < 2; ++i) gDoorCpus.push_back(load[i].second);
  if (allowed.size() > 2) {
    cpu_set_t rest;
    CPU_ZERO(&rest);
    for (size_t i = 2; i < load.size(); ++i) CPU_SET(load[i].second, &rest);
    sched_setaffinity(0, sizeof rest, &rest);
  }
  long cores = sysconf(_SC_NPROCESSORS_ONLN);
  std::printf("door bench: %s, %ld cores online, doors of the node runs on cores", gBinary.c_str(), cores);
  for (int c : gDoorCpus) std::printf(" %d", c);
  std::printf(", load average %s\n\n", LoadAverage().c_str());

  auto want = [&](const char* part) { return only.empty() || only == part; };
  if (want("idle")) BenchIdle(quick ? 2 : 10);
  if (want("monitor")) BenchMonitor(quick ? 3 : 10, quick ? 2 : 3);
  if (want("startup")) BenchStartup(20);
  if (want("startup") || want("lines")) BenchStartupLines(quick ? 5 : 20);
  if (want("league")) BenchLeague();
  std::vector<double> quietCurve, quietBall;
  if (want("traffic")) {
  int probePipe[2];
  if (pipe(probePipe) != 0) return 2;
  pid_t probe = StartTimerProbe(30, 3000, false, probePipe[1]);
  close(probePipe[1]);
  BenchTraffic(quietCurve, quietBall);
  Percentiles quietTimer = FinishTimerProbe(probe, probePipe[0]);
  Percentiles qc = Summarise(quietCurve), qb = Summarise(quietBall);
  Row("animation: curve bar (30 ms), quiet", Fmt("p50 %.2f ms", qc.p50) + Fmt(", p99 %.2f ms", qc.p99), "p99 < 2 ms",
      Verdict(qc.n > 0 && qc.p99 < 2), std::to_string(qc.n) + " gaps between the bar's writes, one whole game");
  Row("animation: ball roll (70 ms), quiet", Fmt("p50 %.2f ms", qb.p50) + Fmt(", p99 %.2f ms", qb.p99), "p99 < 2 ms",
      Verdict(qb.n > 0 && qb.p99 < 2), std::to_string(qb.n) + " gaps between the roll's writes, one whole game");
  TimerRow("animation: machine's timer, quiet run", quietTimer);
  }
  if (want("strace")) BenchWriteDiscipline();
  if (massif && want("massif")) BenchMassif();
  for (int n : sizes) {
    if (!want("nodes")) break;
    std::vector<double> curve, ball;
    BenchNodes(n, games, !quick, curve, ball);
    if (!quick) {
      Percentiles c = Summarise(curve), b = Summarise(ball);
      Row(std::to_string(n) + " nodes: animation, curve bar (70 ms)", Fmt("p50 %.2f ms", c.p50) + Fmt(", p99 %.2f ms", c.p99),
          "p99 < 2 ms", Verdict(c.n > 0 && c.p99 < 2), std::to_string(c.n) + " gaps, every door of the run");
      Row(std::to_string(n) + " nodes: animation, ball roll (30 ms)", Fmt("p50 %.2f ms", b.p50) + Fmt(", p99 %.2f ms", b.p99),
          "p99 < 2 ms", Verdict(b.n > 0 && b.p99 < 2), std::to_string(b.n) + " gaps, every door of the run");
    }
  }

  std::printf("\n%ld messages time-stamped by the kernel, %ld stamped on reading\n", gStamped, gUnstamped);
  if (!out.empty()) {
    std::ofstream md(out);
    md << "# Benchmark results\n\n"
       << "Measured by `make bench` (build/bench/door_bench" << (quick ? " --quick" : "") << ") on " << Today() << ", "
       << cores << " cores online; the doors of the many-nodes runs held to " << gDoorCpus.size()
       << " cores (load average at the end: " << LoadAverage() << "; the machine may be shared). Each door is build/lnroll started as a board starts it: a DOOR.SYS caller, the line a socket handed over "
          "with /S3, one shared game directory.\n\n"
       << "| figure | measured | goal | verdict | how |\n|---|---|---|---|---|\n";
    for (auto& r : gTable) md << r << "\n";
    std::printf("\nwritten to %s\n", out.c_str());
  }
  return 0;
}
