// The sysop's monitor: what a node's socket and its watchers cost the door (door_bench --only monitor).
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

bool Attach(Watcher& w, const fs::path& socket) {
  w.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket.c_str());
  if (w.fd < 0 || connect(w.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
  std::string hello = lnr::monitor::Encode(
      lnr::monitor::Hello{lnr::monitor::kProtocolVersion, lnr::monitor::HelloMode::Watch});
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
    const std::string label = "monitor: a game, " +
                              (watchers == 0 ? std::string("no watcher")
                                             : std::to_string(watchers) + (watchers == 1 ? " watcher" : " watchers"));
    Row(label, measured, watchers == 0 ? "baseline" : "small beside the step",
        watchers == 0              ? "baseline"
        : best.played && alone > 0 ? Fmt("x%.2f", best.perStepUs / alone)
                                   : "MISSED",
        std::to_string(best.steps) +
            " line writes (animation steps and waits) of one game of straight balls, ball 30 ms, "
            "bar 70 ms, least of " +
            std::to_string(reps) + " runs; a frame = the Cells message one watcher gets");
  }
}

}  // namespace door_bench
