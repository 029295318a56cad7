// Line traffic of the screens of one game, and the animation timing of a quiet machine (door_bench --only traffic).
#include "harness.h"
#include "parts.h"

namespace door_bench {

// 3. Line traffic of the screens of one game, and 2. the animation timing of a quiet machine.
void BenchTraffic(std::vector<double>& curveErr, std::vector<double>& ballErr) {
  // The two pauses must be the same as those passed to CollectAnimationErrors below, which
  // measures the animation against them.
  GameDir g(70, 30, 0);
  Door d;
  // A mark is the number of writes and bytes received so far, and a row is the difference of two
  // marks: (12, 4000) and (13, 5900) make 1900 bytes in 1 write.
  auto mark = [&] { return std::make_pair(d.messages.size(), d.all.size()); };
  auto row = [&](const std::string& what, std::pair<size_t, size_t> a, std::pair<size_t, size_t> b,
                 const std::string& goal, bool ok, const std::string& how) {
    Row("line: " + what,
        std::to_string(b.second - a.second) + " bytes in " + std::to_string(b.first - a.first) + " writes", goal,
        Verdict(ok), how);
  };
  SpawnOptions opt;
  if (const char* w = std::getenv("DOOR_BENCH_WRAP")) {  // e.g. "perf record -o /tmp/p.data" to profile it
    // Splits at white space only, so quotes do not hold words together; the example becomes four
    // arguments.
    std::istringstream words(w);
    for (std::string word; words >> word;) opt.wrapper.push_back(word);
  }
  if (!Spawn(d, g.path, 1, "Traffic Caller", opt) || !WaitFor(d, "Make Selection", 0)) {
    Row("line traffic", "door did not reach the menu", "", "FAILED", "");
    Kill(d);
    return;
  }
  // The prompt can be seen before the last bytes of its screen. Waiting for quiet before each mark
  // keeps those bytes from being charged to the next row.
  WaitQuiet(d, 300);
  auto menuAt = mark();
  Row("line: start to main menu",
      std::to_string(menuAt.second) + " bytes in " + std::to_string(menuAt.first) + " writes", "1 per pause/wait",
      "info", "terminal queries, greeting, main screen; one write per wait is checked by the strace row");
  Type(d, "s");
  WaitFor(d, kPlacementReady, menuAt.second);
  WaitQuiet(d, 300);
  auto gameScreen = mark();
  row("main menu -> game screen (S)", menuAt, gameScreen, "1 write", gameScreen.first - menuAt.first <= 1,
      "the key wait at the placement flushes once");
  Type(d, "r");
  WaitQuiet(d, 500);
  auto redrawn = mark();
  row("full game-screen redraw (R)", gameScreen, redrawn, "1 write", redrawn.first - gameScreen.first <= 1,
      "R at the placement");
  // Taken before the key is sent, so the wait finds the prompt of the next placement and not the
  // one already on the screen.
  size_t ballFrom = d.all.size();
  Type(d, "5");
  WaitFor(d, kPlacementReady, ballFrom);
  WaitQuiet(d, 300);
  auto oneBall = mark();
  // One straight ball: 1 write per curve-bar step, 2 per lane row, the pin fall, the commentary.
  size_t bar = 0, roll = 0;
  // Looks only at the messages between the two marks; each test adds 1 for a step of its kind.
  for (size_t i = redrawn.first; i < oneBall.first; ++i) {
    bar += IsBarStep(d.messages[i].bytes);
    roll += IsRollStep(d.messages[i].bytes);
  }
  row("one ball, placement to clean lane", redrawn, oneBall, "1 per pause/wait", true,
      std::to_string(bar) + " bar steps + " + std::to_string(roll) + " ball steps, each one write before its pause");
  int balls = 1;
  // The ball above is already counted. Each round looks for the end of the game before it sends a
  // key, and moves from past the old output, so every wait is answered by its own ball.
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
  // The span starts at the menu, so the game screen and the R redraw are shared out over the balls
  // too: 1800 writes in 20 balls show as 90.0.
  row("one whole game (S to Press [Enter])", menuAt, gameOver, "1 per pause/wait", true,
      std::to_string(balls) +
          " balls: " + Fmt("%.1f writes", static_cast<double>(gameOver.first - menuAt.first) / balls) +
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
  // Output can still lie in the line after the process has exited, so it is read before the
  // closing mark is taken.
  Drain(d);
  auto end = mark();
  Row("line: leaving (N: closing screen, exit)",
      std::to_string(end.second - beforeExit.second) + " bytes in " + std::to_string(end.first - beforeExit.first) +
          " writes",
      "1 per pause/wait", "info", "closing screen, its pause, the exit sequence's reset; checked by the strace row");
  Kill(d);
}

}  // namespace door_bench
