// The sysop's monitor: what a node's socket, its watchers and a client that floods it cost the
// door (door_bench --only monitor).
#include <grp.h>
#include <sys/mman.h>

#include "door/monitor/protocol/monitor_protocol.h"
#include "harness.h"
#include "parts.h"

namespace door_bench {

// The sysop's monitor: an idle door with its socket and nobody watching against one with the
// monitor off, then a game watched by none, one and four monitors.
struct Watcher {
  int fd = -1;
  size_t bytes = 0, frames = 0;
  lnr::monitor::FrameReader reader;
};

bool ConnectTo(int fd, const fs::path& socket) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket.c_str());
  return fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
}

// Hello as a sysop watching (with the keys or read-only) or as another caller's door.
bool Attach(Watcher& w, const fs::path& socket, lnr::monitor::HelloMode mode) {
  w.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (!ConnectTo(w.fd, socket)) return false;
  std::string hello = lnr::monitor::Encode(lnr::monitor::Hello{lnr::monitor::kProtocolVersion, mode});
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

// A client that floods the door while a game is played.
enum class Flood { None, Keys, ReadOnlyKeys, Refusals };

// A flooding client in a child of its own, as fast as the door takes it: a watcher typing keys
// no screen of the game acts on (reading its frames, so that it stays attached), a read-only
// one doing the same, or another user (nobody) connecting in a loop to the socket opened to
// everyone by hand, as a sysop might.
struct Flooder {
  pid_t pid = -1;
  long* count = nullptr;  // keys the socket took, or connections made; shared with the child
};

[[noreturn]] void FloodFromChild(Flood flood, const fs::path& socket, long* count) {
  if (flood == Flood::Refusals) {
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
    for (;;) {
      int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (ConnectTo(fd, socket)) __atomic_add_fetch(count, 1, __ATOMIC_RELAXED);
      close(fd);
    }
  }
  Watcher w;
  if (!Attach(w, socket,
              flood == Flood::ReadOnlyKeys ? lnr::monitor::HelloMode::ReadOnly : lnr::monitor::HelloMode::Watch))
    _exit(1);
  // Many Keys messages a write; a write that is taken in part goes on from where it stopped.
  const std::string one = lnr::monitor::Encode(lnr::monitor::Keys{std::string(lnr::monitor::kMaxKeys, 'z')});
  std::string keys;
  while (keys.size() < 65536) keys += one;
  size_t at = 0;
  char buf[65536];
  for (;;) {
    pollfd p{w.fd, POLLIN | POLLOUT, 0};
    if (poll(&p, 1, 1000) < 0) continue;
    if (p.revents & POLLIN) {
      ssize_t n = read(w.fd, buf, sizeof buf);
      if (n == 0) _exit(0);  // dropped by the door
    }
    if (p.revents & POLLOUT) {
      ssize_t n = send(w.fd, keys.data() + at, keys.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        at = (at + static_cast<size_t>(n)) % keys.size();
        __atomic_add_fetch(count, static_cast<long>(lnr::monitor::kMaxKeys) * n / static_cast<long>(one.size()),
                           __ATOMIC_RELAXED);
      } else if (errno == EPIPE) {
        usleep(1000);  // its socket refuses what it sends: it goes on trying, a little slower
      }
    }
  }
}

bool StartFlooder(Flooder& f, Flood flood, const fs::path& dir, const fs::path& socket) {
  if (flood == Flood::Refusals && (chmod(dir.c_str(), 0711) != 0 || chmod(socket.c_str(), 0666) != 0)) return false;
  void* shared = mmap(nullptr, sizeof(long), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return false;
  f.count = static_cast<long*>(shared);
  *f.count = 0;
  f.pid = fork();
  if (f.pid == 0) FloodFromChild(flood, socket, f.count);
  return f.pid > 0;
}

long StopFlooder(Flooder& f) {
  if (f.pid > 0) {
    kill(f.pid, SIGKILL);
    waitpid(f.pid, nullptr, 0);
  }
  const long n = f.count ? *f.count : 0;
  if (f.count) munmap(f.count, sizeof(long));
  return n;
}

// The caller's animation: each step's gap over the pause it should last (bar, ball), from the
// door's own time stamps.
struct StepTiming {
  double p50 = 0, p99 = 0, max = 0;
  size_t n = 0;
};
StepTiming TimeSteps(const Door& d, size_t from) {
  std::vector<double> ratios;
  for (size_t i = from; i + 1 < d.messages.size(); ++i) {
    const std::string& a = d.messages[i].bytes;
    const std::string& b = d.messages[i + 1].bytes;
    const double pause = IsBarStep(a) && IsBarStep(b) ? 70 : IsRollStep(a) && IsRollStep(b) ? 30 : 0;
    if (pause > 0) ratios.push_back((d.messages[i + 1].at - d.messages[i].at) / pause);
  }
  Percentiles p = Summarise(ratios);
  return {p.p50, p.p99, p.max, p.n};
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

void BenchMonitor(int idleSeconds, int reps, bool callersOnly) {
  GameDir g(30, 70, 0);
  WriteText(g.path / "LNROLLO.CTL", ReadText(g.path / "LNROLL.CTL") + "MONITOR OFF\r\n");
  // Idle at the main menu: the socket with nobody watching, and no socket at all.
  for (bool on : {false, true}) {
    if (callersOnly) break;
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
    WaitUntil(
        d, [&] { return NowMs() - t0 >= idleSeconds * 1000.0; }, idleSeconds * 1000 + 1000);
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
  // One game of straight balls watched by 0, 1 and 4 monitors, then beside one client that
  // floods the door: a watcher typing keys as fast as its socket takes them, a read-only one
  // doing the same, and another user connecting in a loop to a socket opened to 0666 by hand.
  // Each run `reps` times: the machine may be shared, so the least CPU per step of the runs is
  // the door's own, and the steadiest timing of the runs the door's.
  struct GameRun {
    bool played = false;
    double perStepUs = -1;
    size_t steps = 0, frames = 0, bytes = 0;
    StepTiming timing;
    double gameMs = 0;
    long sent = 0;  // the flood's keys taken by the socket, or the loop's connections
  };
  int node = 10;
  auto runGame = [&](int watchers, Flood flood, lnr::monitor::HelloMode mode = lnr::monitor::HelloMode::Watch) {
    GameRun r;
    Caller c;
    ++node;
    // A caller of its own each run: the day's games are five.
    c.name = "Watched Caller" + std::string(1, static_cast<char>('A' + node % 26));
    const fs::path socket = g.path / ("LNROLL" + std::to_string(node) + ".MON");
    if (!Spawn(c.door, g.path, node, c.name) || !WaitFor(c.door, "Make Selection", 0)) {
      Kill(c.door);
      return r;
    }
    std::vector<Watcher> ws(static_cast<size_t>(watchers));
    bool attached = true;
    for (Watcher& w : ws) attached = Attach(w, socket, mode) && attached;
    Flooder flooder;
    if (flood != Flood::None) attached = StartFlooder(flooder, flood, g.path, socket) && attached;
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
    r.gameMs = NowMs() - t0;
    const double cpu = CpuSeconds(c.door.pid) - c0;
    r.steps = c.door.messages.size() - writes0;
    r.timing = TimeSteps(c.door, writes0);
    for (Watcher& w : ws) {
      DrainWatcher(w);
      r.frames += w.frames;
      r.bytes += w.bytes;
      close(w.fd);
    }
    r.sent = StopFlooder(flooder);
    r.played = c.step == Step::Another && r.steps > 0 && attached && (watchers == 0 || r.frames > 0);
    if (r.played) r.perStepUs = 1e6 * cpu / static_cast<double>(r.steps);
    Kill(c.door);
    return r;
  };
  auto best = [&](int watchers, Flood flood, lnr::monitor::HelloMode mode = lnr::monitor::HelloMode::Watch) {
    GameRun b;
    for (int i = 0; i < reps; ++i) {
      GameRun r = runGame(watchers, flood, mode);
      if (!r.played) continue;
      if (!b.played) {
        b = r;
        continue;
      }
      // Each figure from its best run: the door's own cost and its own timing.
      if (r.perStepUs < b.perStepUs) b.perStepUs = r.perStepUs;
      if (r.timing.p99 < b.timing.p99) b.timing = r.timing;
      b.gameMs = std::min(b.gameMs, r.gameMs);
    }
    return b;
  };
  const std::string gameHow =
      " line writes (animation steps and waits) of one game of straight balls, ball 30 ms, bar 70 ms, least of " +
      std::to_string(reps) + " runs";
  GameRun quiet;
  for (int watchers : {0, 1, 4}) {
    if (callersOnly && watchers > 0) break;
    GameRun b = best(watchers, Flood::None);
    if (watchers == 0) quiet = b;
    std::string measured = b.played ? Fmt("%.1f us CPU per step", b.perStepUs) : "not measured";
    if (b.played && watchers > 0)
      measured += Fmt(", %.0f B per frame", static_cast<double>(b.bytes) / static_cast<double>(b.frames)) +
                  Fmt(", %.0f frames each", static_cast<double>(b.frames) / watchers);
    const std::string label = "monitor: a game, " +
                              (watchers == 0 ? std::string("no watcher")
                                             : std::to_string(watchers) + (watchers == 1 ? " watcher" : " watchers"));
    Row(label, measured, watchers == 0 ? "baseline" : "small beside the step",
        watchers == 0                     ? "baseline"
        : b.played && quiet.perStepUs > 0 ? Fmt("x%.2f", b.perStepUs / quiet.perStepUs)
                                          : "MISSED",
        std::to_string(b.steps) + gameHow + "; a frame = the Cells message one watcher gets");
  }
  auto timingText = [](const GameRun& r) {
    return Fmt("steps p50 %.2f", r.timing.p50) + Fmt(" p99 %.2f", r.timing.p99) + Fmt(" max %.2f", r.timing.max) +
           Fmt(", game %.0f ms", r.gameMs);
  };
  Row("monitor: step timing, no watcher", quiet.played ? timingText(quiet) : "not measured", "baseline", "baseline",
      "each animation step's gap over its pause (bar 70 ms, ball 30 ms), x1.00 = on time, and the game's wall time "
      "from the first key to Play Another; steadiest of " +
          std::to_string(reps) + " runs");
  // Callers of other nodes watching the game through the caller's channel (rows 1-24, the
  // lane told again as it changes): the bowler's CPU per step and the step timing with 8.
  for (int watchers : {1, 8}) {
    GameRun b = best(watchers, Flood::None, lnr::monitor::HelloMode::CallerWatch);
    std::string measured = b.played ? Fmt("%.1f us CPU per step", b.perStepUs) : "not measured";
    if (b.played)
      measured += Fmt(", %.0f B per frame", static_cast<double>(b.bytes) / static_cast<double>(b.frames)) +
                  Fmt(", %.0f frames each", static_cast<double>(b.frames) / watchers);
    Row("watching: a game, " + std::to_string(watchers) + (watchers == 1 ? " caller watches" : " callers watch"),
        measured, "small beside the step",
        b.played && quiet.perStepUs > 0 ? Fmt("x%.2f", b.perStepUs / quiet.perStepUs) : "MISSED",
        std::to_string(b.steps) + gameHow + "; CPU per step against " + Fmt("%.1f us", quiet.perStepUs) +
            " with no watcher (the row above)");
    if (watchers != 8) continue;
    const bool held = b.played && quiet.played && b.timing.p50 <= quiet.timing.p50 * 1.10 &&
                      b.timing.p99 <= quiet.timing.p99 * 1.10 && b.gameMs <= quiet.gameMs * 1.10;
    Row("watching: step timing, 8 callers watch", b.played ? timingText(b) : "not measured",
        "within 10 % of no watcher", b.played ? Verdict(held) : "MISSED",
        "as the step timing row, the same game watched by 8 callers' channels");
  }
  if (callersOnly) return;
  struct FloodRow {
    Flood flood;
    const char* label;
    const char* sent;
  };
  for (const FloodRow& f :
       {FloodRow{Flood::Keys, "monitor: a watcher floods keys", "keys the socket took"},
        FloodRow{Flood::ReadOnlyKeys, "monitor: a read-only watcher floods keys", "keys the socket took"},
        FloodRow{Flood::Refusals, "monitor: another user connects in a loop", "connections, each refused"}}) {
    if (f.flood == Flood::Refusals && geteuid() != 0) {
      Row(f.label, "not measured", "within 10 %", "MISSED", "needs root to connect as another user (nobody)");
      continue;
    }
    GameRun b = best(0, f.flood);
    const bool held = b.played && quiet.played && b.timing.p50 <= quiet.timing.p50 * 1.10 &&
                      b.timing.p99 <= quiet.timing.p99 * 1.10 && b.gameMs <= quiet.gameMs * 1.10;
    Row(f.label, b.played ? timingText(b) + Fmt(", %.1f us CPU per step", b.perStepUs) : "not measured",
        "within 10 % of no watcher", b.played ? Verdict(held) : "MISSED",
        "as the step timing row, one game beside the flood; " + std::to_string(b.sent) + " " + f.sent +
            " during it; CPU per step against " + Fmt("%.1f us", quiet.perStepUs) + " with no watcher");
  }
}

}  // namespace door_bench
