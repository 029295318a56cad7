#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "game/scoring.h"

namespace lnr {
namespace {

struct Played {
  GameState game;
  PlayerRecord player;
  GameFlags flags;
  std::vector<BallScore> results;
  size_t ballsUsed = 0;
};

// Bowls the given pin counts cell by cell as the game driver does: a fresh rack per cell,
// a second ball unless the first was a strike, until the game is over.  The second ball
// fells the first `n` pins still standing, plus `extra` pins that were already down (the pin
// action may name those; only the union counts).
Played Play(const std::vector<int>& rolls, int extra = 0) {
  Played p;
  GameState& g = p.game;
  g.Frame = 1;
  size_t next = 0;
  auto roll = [&] { return next < rolls.size() ? rolls[next++] : 0; };
  while (!g.GameOver && g.Frame <= 12) {
    g.PinHit.fill(false);
    g.PinDown.fill(false);
    g.Ball = 1;
    int n = roll();
    for (int pin = 1; pin <= n; ++pin) g.PinHit[pin] = true;
    p.results.push_back(ScoreBall(g, p.player, p.flags));
    if (g.GameOver) break;
    if (g.Strike[g.Frame]) {
      ++g.Frame;
      continue;
    }
    g.Ball = 2;
    g.PinDown = g.PinHit;
    g.PinHit.fill(false);
    int m = roll(), again = extra;
    for (int pin = 1; pin <= 10; ++pin) {
      if (!g.PinDown[pin] && m > 0) {
        g.PinHit[pin] = true;
        --m;
      } else if (g.PinDown[pin] && again > 0) {
        g.PinHit[pin] = true;
        --again;
      }
    }
    for (int pin = 1; pin <= 10; ++pin)
      if (g.PinHit[pin]) g.PinDown[pin] = true;
    p.results.push_back(ScoreBall(g, p.player, p.flags));
    ++g.Frame;
  }
  p.ballsUsed = next;
  return p;
}

std::vector<int> Repeat(int pins, int times) { return std::vector<int>(static_cast<size_t>(times), pins); }

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct WholeGame {
  const char* name;
  std::vector<int> rolls;
  std::array<int, 10> totals;
  int balls, strikes, spares, lastCell;
};

TEST(Scoring, WholeGames) {
  // clang-format off
  const WholeGame games[] = {
      {"all gutters", Repeat(0, 20), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 20, 0, 0, 10},
      {"perfect game", Repeat(10, 12), {30, 60, 90, 120, 150, 180, 210, 240, 270, 300}, 12, 12, 0, 12},
      {"nine strikes, 7/ and a strike", Join(Repeat(10, 9), {7, 3, 10}),
       {30, 60, 90, 120, 150, 180, 210, 237, 257, 277}, 12, 10, 1, 11},
      {"all spares of fives", Repeat(5, 21), {15, 30, 45, 60, 75, 90, 105, 120, 135, 150}, 21, 0, 10, 11},
      {"tenth-frame strike, then 3 and 4", Join(Repeat(0, 18), {10, 3, 4}), {0, 0, 0, 0, 0, 0, 0, 0, 0, 17},
       21, 1, 0, 11},
      {"tenth-frame 9/ with a bonus 5", Join(Repeat(1, 18), {9, 1, 5}), {2, 4, 6, 8, 10, 12, 14, 16, 18, 33},
       21, 0, 1, 11},
      {"strikes in 9 and 10, open bonus", Join(Repeat(0, 16), {10, 10, 3, 4}), {0, 0, 0, 0, 0, 0, 0, 0, 23, 40},
       20, 2, 0, 11},
      {"strike, strike, bonus strike then 2", Join(Repeat(0, 18), {10, 10, 2}),
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 22}, 21, 2, 0, 12},
      {"bonus ball after a spare may be a strike", Join(Repeat(0, 18), {0, 10, 10}),
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 20}, 21, 1, 1, 11},
      {"open frames", Join(Repeat(0, 4), Join({3, 4, 10}, Repeat(0, 12))), {0, 0, 7, 17, 17, 17, 17, 17, 17, 17},
       19, 1, 0, 10},
  };
  // clang-format on
  for (const WholeGame& w : games) {
    SCOPED_TRACE(w.name);
    Played p = Play(w.rolls);
    EXPECT_TRUE(p.game.GameOver);
    EXPECT_EQ(p.ballsUsed, w.rolls.size()) << "the game ended on another ball";
    EXPECT_EQ(p.results.back().cell, w.lastCell) << "cell of the last ball";
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(p.game.Total[k], w.totals[k - 1]) << "frame " << k;
    EXPECT_EQ(p.game.Total[11], 0);
    EXPECT_EQ(p.game.Total[12], 0);
    EXPECT_EQ(p.player.Balls, w.balls);
    EXPECT_EQ(p.player.Strikes, w.strikes);
    EXPECT_EQ(p.player.Spares, w.spares);
    EXPECT_EQ(p.flags.GameStrikeCount, w.strikes);
    EXPECT_EQ(p.flags.GameSpareCount, w.spares);
    for (int c = 1; c <= 12; ++c) EXPECT_FALSE(p.game.Strike[c] && p.game.Spare[c]) << "cell " << c;
  }
}

// Random games, built cell by cell with a fresh rack per cell (bonus cells included), scored
// ball by ball and held against the textbook score of the same list of rolls.
TEST(Scoring, RandomGamesAgreeWithTheTextbookScore) {
  std::mt19937 rng(20261223);
  auto pins = [&](int most) { return static_cast<int>(rng() % static_cast<unsigned>(most + 1)); };
  for (int game = 0; game < 2000; ++game) {
    std::vector<int> rolls;
    bool strike10 = false, spare10 = false;
    for (int frame = 1; frame <= 10; ++frame) {
      int first = pins(10), second = 0;
      rolls.push_back(first);
      if (first < 10) rolls.push_back(second = pins(10 - first));
      strike10 = first == 10;
      spare10 = first < 10 && first + second == 10;
    }
    if (strike10) {
      int first = pins(10);
      rolls.push_back(first);
      rolls.push_back(first == 10 ? pins(10) : pins(10 - first));
    } else if (spare10) {
      rolls.push_back(pins(10));
    }

    std::array<int, 10> expected{};
    size_t i = 0;
    int running = 0;
    for (int frame = 0; frame < 10; ++frame) {
      if (rolls[i] == 10) {
        running += 10 + rolls[i + 1] + rolls[i + 2];
        i += 1;
      } else if (rolls[i] + rolls[i + 1] == 10) {
        running += 10 + rolls[i + 2];
        i += 2;
      } else {
        running += rolls[i] + rolls[i + 1];
        i += 2;
      }
      expected[static_cast<size_t>(frame)] = running;
    }

    Played p = Play(rolls);
    ASSERT_TRUE(p.game.GameOver);
    ASSERT_EQ(p.ballsUsed, rolls.size()) << "game " << game;
    for (int k = 1; k <= 10; ++k) ASSERT_EQ(p.game.Total[k], expected[static_cast<size_t>(k - 1)]) << "game " << game;
    ASSERT_EQ(p.player.Balls, static_cast<int>(rolls.size()));
    int next = 1;  // every frame settled once, in order, at most two per ball
    for (const BallScore& b : p.results) {
      if (!b.SettledAny()) continue;
      ASSERT_EQ(b.firstSettled, next) << "game " << game;
      ASSERT_LE(b.lastSettled - b.firstSettled, 1) << "game " << game;
      next = b.lastSettled + 1;
    }
    ASSERT_EQ(next, 11) << "game " << game;
  }
}

TEST(Scoring, PerfectGameMarksEveryCellAStrike) {
  Played p = Play(Repeat(10, 12));
  for (int c = 1; c <= 12; ++c) EXPECT_TRUE(p.game.Strike[c]) << c;
}

TEST(Scoring, TotalsSettleTheMomentTheyAreComputable) {
  // strike, strike, 3, 4: the 3 settles the first strike; the 4 the second and the open frame
  Played p = Play(Join({10, 10, 3, 4}, Repeat(0, 14)));
  ASSERT_GE(p.results.size(), 4u);
  EXPECT_FALSE(p.results[0].SettledAny());
  EXPECT_FALSE(p.results[1].SettledAny());
  EXPECT_EQ(p.results[2].firstSettled, 1);
  EXPECT_EQ(p.results[2].lastSettled, 1);
  EXPECT_EQ(p.results[3].firstSettled, 2);
  EXPECT_EQ(p.results[3].lastSettled, 3);
  EXPECT_EQ(p.game.Total[1], 23);
  EXPECT_EQ(p.game.Total[2], 40);
  EXPECT_EQ(p.game.Total[3], 47);

  // a spare waits for exactly one ball; an open frame settles on its own second ball
  Played q = Play(Join({6, 4, 2, 3}, Repeat(0, 16)));
  EXPECT_FALSE(q.results[1].SettledAny());
  EXPECT_EQ(q.results[2].lastSettled, 1);
  EXPECT_EQ(q.results[2].firstSettled, 1);
  EXPECT_EQ(q.results[3].firstSettled, 2);
  EXPECT_EQ(q.results[3].lastSettled, 2);

  // over a whole game every frame 1-10 is settled exactly once, never two more than one ball
  for (const auto& rolls : {Repeat(10, 12), Repeat(5, 21), Join(Repeat(10, 9), {7, 3, 10})}) {
    Played r = Play(rolls);
    int next = 1;
    for (const BallScore& b : r.results) {
      if (!b.SettledAny()) continue;
      EXPECT_EQ(b.firstSettled, next);
      EXPECT_LE(b.lastSettled - b.firstSettled, 1);
      next = b.lastSettled + 1;
    }
    EXPECT_EQ(next, 11);
  }
}

TEST(Scoring, SecondBallCountsEachPinOnce) {
  // the second ball's rule also names two pins the first ball had already felled
  Played p = Play(Join({7, 2}, Repeat(0, 18)), 2);
  EXPECT_EQ(p.game.FirstBall[1], 7);
  EXPECT_EQ(p.game.FrameDown[1], 9);
  EXPECT_FALSE(p.game.Spare[1]);
  EXPECT_EQ(p.game.Total[1], 9);
}

TEST(Scoring, ComputableFramesOfBallLists) {
  struct Case {
    const char* name;
    std::vector<int> balls;
    int frames;
  };
  const Case cases[] = {
      {"nothing", {}, 0},
      {"one open ball", {3}, 0},
      {"open frame", {3, 4}, 1},
      {"spare waiting", {3, 7}, 0},
      {"spare with its bonus", {3, 7, 0}, 1},
      {"strike with one bonus", {10, 3}, 0},
      {"strike with two bonus balls", {10, 3, 4}, 2},
      {"twelve strikes", Repeat(10, 12), 10},
      {"never past ten frames", Repeat(0, 24), 10},
  };
  for (const Case& c : cases) EXPECT_EQ(ComputableFrames(c.balls), c.frames) << c.name;
}

}  // namespace
}  // namespace lnr
