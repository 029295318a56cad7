// Idle CPU of a door at the main menu and at the ball placement (door_bench --only idle).
#include "harness.h"
#include "parts.h"

namespace door_bench {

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
    WaitUntil(
        d, [&] { return NowMs() - t0 >= s * 1000.0; }, s * 1000 + 1000);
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

}  // namespace door_bench
