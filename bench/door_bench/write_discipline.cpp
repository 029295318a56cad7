// Write discipline seen from inside the door: strace of one whole game (door_bench --only strace).
#include "harness.h"
#include "parts.h"

namespace door_bench {

// 3b. Write discipline, seen from inside the door: strace of one whole game (pauses of 1 ms, so
// every pause is a sleep call); two writes to the line with no pause or key wait between them
// would be output that could have gone in one write.
void BenchWriteDiscipline() {
  GameDir g(1, 1, 1);
  fs::path log = g.path / "strace.log";
  Door d;
  SpawnOptions opt;
  opt.wrapper = {"strace", "-qq",
                 "-e",     "trace=close,read,recvfrom,write,sendto,sendmsg,clock_nanosleep,nanosleep,poll,ppoll",
                 "-o",     log.string()};
  bool ok = Spawn(d, g.path, 1, "Strace Caller", opt) && WaitFor(d, "Make Selection", 0, 60000);
  int balls = 0;
  if (ok) {
    WaitQuiet(d, 200);
    size_t from = d.all.size();
    Type(d, "s");
    for (int i = 0; i < 40 && ok; ++i) {
      ok = WaitUntil(
          d,
          [&] {
            return d.all.find(kPlacementReady, from) != std::string::npos ||
                   d.all.find("    Press [Enter]    ", from) != std::string::npos;
          },
          60000);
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
  if (std::getenv("DOOR_BENCH_SHOW_LATE"))
    fs::copy_file(log, "/tmp/door_bench_strace.log", fs::copy_options::overwrite_existing);
  std::string line;
  long writes = 0, waits = 0, backToBack = 0;
  bool lastWasLineWrite = false;
  while (std::getline(in, line)) {
    if (line.rfind("close(3)", 0) == 0) break;  // the line is closed; descriptor 3 may be a log file next
    bool lineWrite = line.rfind("write(3,", 0) == 0 || line.rfind("sendto(3,", 0) == 0 ||
                     line.rfind("sendmsg(3,", 0) == 0;
    // A poll with a zero timeout only looks (the carrier check); one that can block is a wait.
    size_t call = line.find(") ");
    size_t lastComma = line.rfind(", ", call);
    bool zeroPoll = line.rfind("poll(", 0) == 0 && call != std::string::npos && lastComma != std::string::npos &&
                    line.substr(lastComma + 2, call - lastComma - 2) == "0";
    // A key taken from the line is a key wait that found its key at once.
    bool wait = line.rfind("read(3,", 0) == 0 || line.rfind("recvfrom(3,", 0) == 0 ||
                line.rfind("clock_nanosleep(", 0) == 0 || line.rfind("nanosleep(", 0) == 0 ||
                line.rfind("ppoll(", 0) == 0 || (line.rfind("poll(", 0) == 0 && !zeroPoll);
    if (lineWrite) {
      ++writes;
      if (lastWasLineWrite) ++backToBack;
      lastWasLineWrite = true;
    } else if (wait) {
      ++waits;
      lastWasLineWrite = false;
    }
  }
  if (std::getenv("DOOR_BENCH_SHOW_LATE"))
    std::fprintf(stderr, "strace: ok %d writes %ld received %zu exit %d\n", ok, writes, d.all.size(), d.exitCode);
  bool measured = ok && writes > 0;
  Row("line: writes with no pause or wait between",
      measured ? std::to_string(backToBack) + " of " + std::to_string(writes) + " writes" : "not measured", "0",
      Verdict(measured && backToBack == 0),
      "strace of the door through one game (" + std::to_string(balls) + " balls, " + std::to_string(waits) +
          " pauses and key waits: sleeps, blocking polls, reads of a key)");
}

}  // namespace door_bench
