// The month's replay file: a game's record in bytes, and the write after each game's save
// into a file already at its cap (door_bench --only replays).
#include <unistd.h>

#include <chrono>
#include <random>

#include "harness.h"
#include "parts.h"
#include "players/replay_file.h"

namespace door_bench {

namespace {

// A game as callers bowl it: twenty balls, a few moves before each release, the bar stopped
// somewhere, waits of a second or two.
lnr::GameRecord BenchGame(std::mt19937& dice, int player) {
  lnr::GameRecord r;
  r.flags = lnr::kRecordCommentaryOn;
  r.owner = "Bench Player " + std::to_string(player);
  r.shown = "Player " + std::to_string(player);
  r.score = static_cast<int16_t>(60 + dice() % 200);
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  r.year = static_cast<uint16_t>(tm.tm_year + 1900);
  r.month = static_cast<uint8_t>(tm.tm_mon + 1);
  r.day = static_cast<uint8_t>(tm.tm_mday);
  r.curveMs = 70, r.ballMs = 30, r.messageMs = 2000;
  for (int b = 0; b < 20; ++b) {
    lnr::RecordedBall ball;
    ball.seed = static_cast<uint32_t>(dice());
    ball.barStep = static_cast<uint8_t>(dice() % 17);
    const int moves = static_cast<int>(dice() % 7);
    for (int k = 0; k < moves; ++k)
      ball.keys.push_back({static_cast<uint8_t>(dice() % 2 ? '4' : '6'), static_cast<uint8_t>(dice() % 8)});
    ball.keys.push_back({' ', static_cast<uint8_t>(5 + dice() % 20)});
    r.Balls.push_back(ball);
  }
  return r;
}

}  // namespace

void BenchReplays() {
  GameDir dir(30, 70, 0);
  const fs::path back = fs::current_path();
  fs::current_path(dir.path);
  std::mt19937 dice(7);
  std::vector<double> sizes, ms;
  // Enough games for a file at its cap (every player's best kept), then the timed ones.
  const int players = static_cast<int>(lnr::kReplayKeptMax) + 50, timed = 200;
  for (int g = 0; g < players + timed; ++g) {
    const lnr::GameRecord game = BenchGame(dice, g % players);
    sizes.push_back(static_cast<double>(lnr::EncodeGameRecord(game).size()));
    const auto start = std::chrono::steady_clock::now();
    lnr::KeepReplay(game);
    const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (g >= players) ms.push_back(took);
  }
  const size_t fileBytes = fs::file_size(dir.path / lnr::kReplayFile);
  const size_t kept = lnr::ReadReplays().size();
  fs::current_path(back);
  const Percentiles size = Summarise(sizes), write = Summarise(ms);
  Row("replays: a game's record", Fmt("p50 %.0f B", size.p50) + Fmt(", max %.0f B", size.max), "a few hundred bytes",
      Verdict(size.max < 1000), Fmt("%.0f games of 20 balls, 0-6 moves a ball", static_cast<double>(size.n)));
  Row("replays: REPLAYS.DAT write per game", Fmt("p50 %.2f ms", write.p50) + Fmt(", p99 %.2f ms", write.p99),
      "p99 < 50 ms", Verdict(write.p99 < 50),
      Fmt("%.0f games into a file at its cap (", static_cast<double>(write.n)) + std::to_string(kept) + " games, " +
          std::to_string(fileBytes / 1024) + " KB): read, pruned, replaced whole and flushed under PLAYER.LCK");
}

}  // namespace door_bench
