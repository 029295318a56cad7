// A game bowled through the real door, then watched again from the standings' Replays: the
// pins and the scorecard the replay ends on (its Total too) are the game's.
#include <gtest/gtest.h>

#include <string>

#include "players/replay_file.h"
#include "socket_caller_node.h"

namespace lnr::e2e {
namespace {

// The lane (rows 2-5, columns 2-20) and the scorecard's marks and totals (rows 3 and 5,
// columns 24-72), with the game's Total (row 5, columns 73-79), glyphs only.
std::string LaneAndCard(SocketCallerNode& n) {
  std::string s;
  for (int row = 2; row <= 5; ++row) s += n.door().Row(row).substr(1, 19) + "|";
  s += n.door().Row(3).substr(23, 49) + "|" + n.door().Row(5).substr(23, 56);
  return s;
}

TEST(ReplayE2e, AGameWatchedAgainEndsAsItWasBowled) {
  SocketCallerNode n;
  n.WriteFile("LNROLL.CTL",
              "SYSOPFIRST Demo\r\nBBSNAME Lanes\r\nBBSTYPE DOORSYS\r\nCHARSET CP437\r\nGAMES 2\r\nALIAS Y\r\n");
  SetPauses(n.door(), 0, 1, 15);
  n.WriteFile("DOOR.SYS", DoorSys("Ed Wood"));
  ASSERT_TRUE(n.Start());
  ASSERT_TRUE(n.WaitForText("Would you like to use an alias? Y/N")) << n.door().ScreenText();
  n.Type("n");
  ASSERT_TRUE(n.WaitForText("Make Selection")) << n.door().ScreenText();
  for (int i = 0; i < 50 && !n.WaitForText("Player Information", 200); ++i) n.Type("s");
  ASSERT_TRUE(n.WaitForText("Player Information")) << n.door().ScreenText();
  // Moves, a release and a stop of the curve bar as a caller types them, whenever they land.
  const char* kBalls[] = {"66 ", "4 ", "666 ", " ", "44 "};
  bool over = false;
  for (int i = 0; i < 600 && !over; ++i) {
    n.Type(kBalls[i % 5]);
    n.WaitUntil([] { return false; }, 60 + 17 * (i % 7));
    n.Type(" ");
    over = n.WaitForText("Press [Enter]", 40);
  }
  ASSERT_TRUE(over) << n.door().ScreenText();
  const std::string bowled = LaneAndCard(n);
  ASSERT_NE(n.door().Row(5).substr(72, 7).find_first_of("0123456789"), std::string::npos) << "the game's Total";
  n.Type("\r");
  ASSERT_TRUE(n.WaitForText("Play Another [Y/N]?")) << n.door().ScreenText();
  n.Type("n");
  ASSERT_TRUE(n.WaitForText("[y/n]")) << n.door().ScreenText();
  n.Type("y");
  ASSERT_TRUE(n.WaitForText("Replays")) << n.door().ScreenText();
  n.Type("r");
  ASSERT_TRUE(n.WaitForText("Pick a game")) << n.door().ScreenText();
  EXPECT_NE(n.door().Row(6).find("Ed"), std::string::npos) << n.door().ScreenText();
  n.Type("a4");
  ASSERT_TRUE(n.WaitForText("Replay over.", 60000)) << n.door().ScreenText();
  EXPECT_EQ(LaneAndCard(n), bowled) << n.door().ScreenText();
  const auto file = n.door().ReadFile(kReplayFile);
  ASSERT_TRUE(file.has_value());
  const auto games = DecodeReplayFile(*file);
  ASSERT_EQ(games.size(), 1u);
  // The game held curves stopped on the bar and moves, not only balls run out to the end.
  int stopped = 0, moves = 0;
  for (const auto& ball : games[0].Balls) {
    stopped += ball.barStep < kRecordBarSteps - 1;
    for (const auto& key : ball.keys) moves += key.key == '4' || key.key == '6';
  }
  EXPECT_GT(stopped, 0);
  EXPECT_GT(moves, 0);
}

}  // namespace
}  // namespace lnr::e2e
