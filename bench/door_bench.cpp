// The whole door measured as a board runs it: build/lnroll started per node in one scratch game
// directory, the caller's line a socket handed over with /S3, a DOOR.SYS written per node, and a
// scripted caller typing keys.  Prints a results table and writes it to bench/RESULTS.md.
//
//   build/bench/door_bench [--quick] [--only PART] [--nodes 50,100,250] [--out FILE] [--no-massif]
//                          [--door PATH] [--against PATH]
//   build/bench/door_bench --hot-text FILE    (tools/hot-text.sh)
//
// --against runs another build's lnroll beside this one in the many-nodes runs (its run first)
// and compares the doors' CPU; then both at once, every other node the other's (--only mixed:
// that alone).
//
// The line is a SOCK_SEQPACKET socket pair: every write() of the door arrives as one message,
// so the caller's side counts the door's writes exactly and stamps each one.
//
// Each thing measured is a part of its own in bench/door_bench/; the harness there starts the
// doors and keeps the results table.
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "door_bench/harness.h"
#include "door_bench/parts.h"

namespace door_bench {

std::string LoadAverage() {
  std::string s = ReadText("/proc/loadavg");
  return s.substr(0, s.find(' ', s.find(' ', s.find(' ') + 1) + 1));
}

std::string Today() {
  char b[64];
  std::time_t t = std::time(nullptr);
  std::strftime(b, sizeof b, "%Y-%m-%d %H:%M UTC", std::gmtime(&t));
  return b;
}

}  // namespace door_bench

int main(int argc, char** argv) {
  using namespace door_bench;
  signal(SIGPIPE, SIG_IGN);
  bool quick = false, massif = true;
  std::string only;  // one part alone: idle, monitor, watching, startup, lines, league, replays, traffic, strace,
                     // massif, nodes, mixed
  std::vector<int> sizes = {50, 100, 250};
  std::string out;
  int games = 1;
  std::string against, hotText;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--quick")
      quick = true;
    else if (a == "--no-massif")
      massif = false;
    else if (a == "--only" && i + 1 < argc)
      only = argv[++i];
    else if (a == "--out" && i + 1 < argc)
      out = argv[++i];
    else if (a == "--door" && i + 1 < argc)
      gBinary = argv[++i];  // another build's lnroll
    else if (a == "--against" && i + 1 < argc)
      against = argv[++i];  // another build's lnroll, run beside this one in the many-nodes runs
    else if (a == "--hot-text" && i + 1 < argc)
      hotText = argv[++i];  // writes the linker script of the code a visit runs, and stops
    else if (a == "--games" && i + 1 < argc)
      games = std::atoi(argv[++i]);
    else if (a == "--nodes" && i + 1 < argc) {
      sizes.clear();
      std::stringstream s(argv[++i]);
      std::string n;
      while (std::getline(s, n, ',')) sizes.push_back(std::atoi(n.c_str()));
    }
  }
  fs::path self = fs::canonical("/proc/self/exe");
  if (gBinary.empty()) gBinary = (self.parent_path().parent_path() / "lnroll").string();
  for (const std::string& b : {gBinary, against})
    if (!b.empty() && !fs::exists(b)) {
      std::fprintf(stderr, "no door binary at %s\n", b.c_str());
      return 2;
    }
  gOwnBinary = gBinary;
  if (!hotText.empty()) return WriteHotText(hotText) ? 0 : 1;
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
  if (only == "watching") BenchMonitor(0, quick ? 2 : 3, true);
  if (want("startup")) BenchStartup(20);
  if (want("startup") || want("lines")) BenchStartupLines(quick ? 5 : 20);
  if (want("league")) BenchLeague();
  if (want("replays")) BenchReplays();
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
  if (want("nodes")) {
    for (const std::string& b : {against, gOwnBinary}) {
      if (b.empty()) continue;
      gBinary = b;
      BenchQuietKeysAlone(quick ? 5 : 30);
    }
    gBinary = gOwnBinary;
  }
  for (int n : sizes) {
    if (!want("nodes")) break;
    std::vector<double> curve, ball;
    if (!against.empty()) {
      gBinary = against;
      std::vector<double> otherCurve, otherBall;
      BenchNodes(n, games, !quick, otherCurve, otherBall);
      gBinary = gOwnBinary;
    }
    BenchNodes(n, games, !quick, curve, ball);
    if (!against.empty()) {
      const double ours = gDoorCpuSeconds[gOwnBinary][n], theirs = gDoorCpuSeconds[against][n];
      Row(std::to_string(n) + " nodes: all doors' CPU against the door at " + against,
          Fmt("%.2f s", ours) + Fmt(" against %.2f s", theirs) + Fmt(" (x%.2f)", ours / std::max(theirs, 1e-9)),
          "no more", Verdict(ours > 0 && theirs > 0 && ours <= theirs),
          "the doors' own CPU (wait4) of the two runs just above, the other door's run first, same callers and "
          "script");
    }
    if (!quick) {
      Percentiles c = Summarise(curve), b = Summarise(ball);
      Row(std::to_string(n) + " nodes: animation, curve bar (70 ms)",
          Fmt("p50 %.2f ms", c.p50) + Fmt(", p99 %.2f ms", c.p99), "p99 < 2 ms", Verdict(c.n > 0 && c.p99 < 2),
          std::to_string(c.n) + " gaps, every door of the run");
      Row(std::to_string(n) + " nodes: animation, ball roll (30 ms)",
          Fmt("p50 %.2f ms", b.p50) + Fmt(", p99 %.2f ms", b.p99), "p99 < 2 ms", Verdict(b.n > 0 && b.p99 < 2),
          std::to_string(b.n) + " gaps, every door of the run");
    }
  }

  if (!against.empty() && (only.empty() || only == "mixed"))
    for (int n : sizes) BenchNodesMixed(n, against);

  std::printf("\n%ld messages time-stamped by the kernel, %ld stamped on reading\n", gStamped, gUnstamped);
  if (!out.empty()) {
    std::ofstream md(out);
    md << "# Benchmark results\n\n"
       << "Measured by `make bench` (build/bench/door_bench" << (quick ? " --quick" : "") << ") on " << Today() << ", "
       << cores << " cores online; the doors of the many-nodes runs held to " << gDoorCpus.size()
       << " cores (load average at the end: " << LoadAverage()
       << "; the machine may be shared). Each door is build/lnroll started as a board starts it: a DOOR.SYS caller, the line a socket handed over "
          "with /S3, one shared game directory.\n\n"
       << "| figure | measured | goal | verdict | how |\n|---|---|---|---|---|\n";
    for (auto& r : gTable) md << r << "\n";
    std::printf("\nwritten to %s\n", out.c_str());
  }
  return 0;
}
