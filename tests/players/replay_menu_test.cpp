/*
 * Drives the replay list and the standings menu with typed keys, then checks the text on the
 * screen and the games handed on for bowling. The list is fed from a replay file the test writes
 * itself, and the picks are read back from the calls test::ReplayBowlerLent has noted.
 */
#include "players/replay_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "players/replay_file.h"
#include "players/standings.h"
#include "screen_fixture.h"
#include "support/replay_bowler_lent.h"
#include "support/scratch_dir.h"

namespace lnr {
namespace {

GameRecord Kept(const char* owner, int score, int month) {
  GameRecord r;
  r.owner = owner;
  r.shown = owner;
  r.score = static_cast<int16_t>(score);
  r.year = 2026;
  r.month = static_cast<uint8_t>(month);
  r.day = 2;
  r.hour = 21;
  r.minute = 5;
  r.Balls = {{7, 3, {{' ', 0}}}};
  return r;
}

class ReplayMenuTest : public test::PlayersScreen {
 protected:
  test::ReplayBowlerLent bowler;
  const std::vector<test::ReplayBowlerLent::Call>& asked = test::ReplayBowlerLent::Calls();
};

// The month's games best first, the caller's own best below the ten, last month's high game;
// a letter and a pace bowl that game at that pace, Enter after it comes back to the list.
TEST_F(ReplayMenuTest, ListsTheGamesAndBowlsThePickedOne) {
  std::vector<GameRecord> games;
  // P0 to P10 score 200 down to 190, one game more than the list's ten. P10 therefore drops out,
  // P9 gets [J], and John Doe's 100 follows as [K].
  for (int i = 0; i < 11; ++i) games.push_back(Kept(("P" + std::to_string(i)).c_str(), 200 - i, 3));
  games.push_back(Kept("JOHN DOE", 100, 3));
  games.push_back(Kept("ANN", 250, 2));
  test::WriteBytes(kReplayFile, EncodeReplayFile(games));
  CurrentPlayer().Name = "John Doe";
  // K with pace 2 picks the caller's own best, L with pace 1 ANN's February game; X leaves the
  // list.
  line.Type("K2\rL1\rX");
  ASSERT_EQ(Run([] { ReplaysMenu(); }), -1);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].owner, "JOHN DOE");
  EXPECT_EQ(asked[0].faster, 2);
  EXPECT_EQ(asked[1].owner, "ANN");
  EXPECT_EQ(asked[1].faster, 1);
  EXPECT_EQ(At(6, 5, 16), "[A]  200    P0  ");
  EXPECT_EQ(At(15, 5, 3), "[J]");
  EXPECT_EQ(At(16, 52, 9), "your best");
  EXPECT_EQ(At(17, 52, 22), "last month's high game");
  EXPECT_EQ(At(6, 39, 11), "03-02 21:05");
}

TEST_F(ReplayMenuTest, NoGamesYetAndTheStandingsMenuKey) {
  line.Type("AX");
  ASSERT_EQ(Run([] { ReplaysMenu(); }), -1);
  EXPECT_EQ(At(6, 10, 40), "Nobody has bowled a game this month yet.");
  EXPECT_TRUE(asked.empty());
  // R opens the replays, the first X returns to the standings and the second leaves them.
  line.Type("RXX");
  ASSERT_EQ(Run([] { StandingsMenu(); }), -1);
  EXPECT_EQ(At(17, 48, 11), "[R] Replays");
}

}  // namespace
}  // namespace lnr
