// The league on the standings menu (L, B) and in the bulletins: places across boards with
// their board, in the category boards' style; nothing of it without a league.
#include <gtest/gtest.h>

#include "league/league_board.h"
#include "league/league_table.h"
#include "players/bulletins.h"
#include "players/screen_fixture.h"
#include "support/golden_screen.h"
#include "support/league_calls_lent.h"

namespace lnr {
namespace {

using test::PlayersScreen;

constexpr char kKey[] = "league key";

LeaguePlayer Bowler(std::string name, int pins) {
  LeaguePlayer p;
  p.Name = std::move(name);
  p.LastPlayed = "03-10-2026";
  p.TotalPins = pins;
  p.HighGame = 201;
  p.Average = 150;
  p.Games = 4;
  return p;
}

class LeagueScreens : public PlayersScreen {
 protected:
  void SetUp() override {
    PlayersScreen::SetUp();
    Config().league = "Pin Masters";
    Config().leagueKey = kKey;
    Config().leagueAddr = "2:250/18";
  }
  test::LeagueCallsLent lent;  // the standings menu's L and B, the league bulletins
  LeagueFile Table(int players, std::string month = "2026-03") {
    LeagueFile f;
    f.league = "Pin Masters";
    f.hub = {2, 250, 1, 0};
    f.month = std::move(month);
    f.sequence = 3;
    f.lastWinner = {"Old Champ", "Hub Lanes", 12345};
    f.boards = {{{2, 250, 18, 0}, "Strike Zone", 4, "2026-03-14 09:00", {}},
                {{2, 250, 1, 0}, "Hub Lanes", 9, "2026-03-14 10:00", {}}};
    for (int i = 0; i < players; ++i)
      f.boards[static_cast<size_t>(i % 2)].players.push_back(Bowler("Player " + std::to_string(i), 9000 - 10 * i));
    return f;
  }
  void Keep(const LeagueFile& f) { test::WriteBytes(kLeagueTableFile, EncodeLeagueFile(f, {{{2, 250, 18, 0}, kKey}})); }
};

TEST_F(LeagueScreens, MenuOffersTheLeagueOnlyWhenOneIsSet) {
  line.Type("x");
  ASSERT_EQ(Run(StandingsMenu), -1);
  EXPECT_EQ(At(15, 48, 16), "[L] League Board");
  EXPECT_EQ(At(16, 48, 19), "[B] League's Boards");
  EXPECT_EQ(AttrAt(15, 49), MakeAttr(14, 7));
  Config().league.clear();
  line.Type("lbx");  // without a league, L and B are keys like any other
  ASSERT_EQ(Run(StandingsMenu), -1);
  EXPECT_EQ(At(15, 48, 16), "                ");
  EXPECT_TRUE(pauseScreens.empty());
}

TEST_F(LeagueScreens, BoardListsPlacesAcrossBoardsWithTheirBoardInPagesOfTen) {
  LeagueFile f = Table(11);
  f.boards[0].players[0].Name = "Evil\x1B[2J";  // stripped of its escape before it is kept
  Keep(f);
  line.Type("L");
  ASSERT_TRUE(RunUntilOutOfKeys(StandingsMenu));
  EXPECT_EQ(At(4, 9, 13), " Pin Masters ");
  EXPECT_EQ(At(5, 9, 30), "Last Month's Winner: Old Champ");
  EXPECT_EQ(At(5, 57, 6), "12,345");
  EXPECT_EQ(At(8, 8, 35), "This Month's League Leader: 9,000  ");
  EXPECT_EQ(At(8, 52, 8), "Evil[2J ");
  EXPECT_EQ(At(11, 26, 7), " Board ");
  EXPECT_EQ(At(12, 1, 72), " 1 Evil[2J              Strike Zone      201/150         04        9,000");
  EXPECT_EQ(At(13, 1, 40), " 2 Player 1             Hub Lanes       ");
  EXPECT_EQ(AttrAt(13, 25), MakeAttr(14, 0));
  EXPECT_EQ(AttrAt(13, 72), MakeAttr(15, 0));
  EXPECT_EQ(At(21, 1, 12), "10 Player 9 ");
}

TEST_F(LeagueScreens, SecondPageThenTheScoreboardWithTheLeagueKeys) {
  Keep(Table(11));
  line.Type("L\r\rx");
  ASSERT_EQ(Run(StandingsMenu), -1);
  EXPECT_EQ(At(9, 23, 16), "[L] League Board");
  EXPECT_EQ(At(10, 23, 19), "[B] League's Boards");
}

TEST_F(LeagueScreens, NoticesWhenNoPlayersOfThisMonthOrNoTable) {
  line.Type("LBx");
  ASSERT_EQ(Run(StandingsMenu), -1);
  ASSERT_EQ(pauseScreens.size(), 2u);
  EXPECT_EQ(PauseRow(0, 13, 31, 38), "      Nobody has bowled yet!          ");
  EXPECT_EQ(PauseRow(1, 13, 31, 38), "      No league table has come yet!   ");
  // A table of last month: its leader is last month's winner, and nobody has bowled yet.
  Keep(Table(3, "2026-02"));
  std::optional<LeagueTable> kept = LoadLeagueTable();
  ASSERT_TRUE(kept);
  EXPECT_TRUE(ThisMonthsLeague(kept, "2026-03").empty());
  LeagueWinnerShown w = LastMonthLeagueWinner(kept, "2026-03");
  EXPECT_EQ(w.Name, "Player 0");
  EXPECT_EQ(w.value, "9,000");
  EXPECT_EQ(LastMonthLeagueWinner(std::nullopt, "2026-03").Name, "UnKnown");
  // A table of the next month (the hub's clock is ahead): its places are this month's.
  Keep(Table(3, "2026-04"));
  EXPECT_EQ(ThisMonthsLeague(LoadLeagueTable(), "2026-03").size(), 3u);
  // A key that does not verify the kept table: as if none was kept.
  Config().leagueKey = "another key";
  EXPECT_FALSE(LoadLeagueTable());
}

TEST_F(LeagueScreens, AfterTheTurnTheBoardShowsLastMonthsWinnerUntilTheFirstGame) {
  for (const char* month : {"2026-02", "2026-03"}) {
    // Last month's table (the hub has not turned yet), or this month's with nobody in it.
    LeagueFile f = Table(month == std::string("2026-02") ? 3 : 0, month);
    f.boards[0].players.insert(f.boards[0].players.begin(), Bowler("Bartholomew Fitzgerald-Smythe", 9990));
    if (month == std::string("2026-03")) {
      f.boards[0].players.clear();
      f.lastWinner = {"Bartholomew Fitzgerald-Smythe", "Strike Zone", 9990};
    }
    Keep(f);
    line.Type("L");
    ASSERT_TRUE(RunUntilOutOfKeys(StandingsMenu)) << month;
    EXPECT_EQ(At(5, 30, 20), "Bartholomew Fitzgera") << month << ": the whole name, cut to the board's 20";
    EXPECT_EQ(At(8, 36, 32), "Nobody has bowled this month yet") << month;
    EXPECT_EQ(At(12, 4, 10), "LaNeRoLLeR") << month << ": empty places";
  }
}

TEST_F(LeagueScreens, BoardsListShowsPlayerCountsAndLastPackets) {
  Keep(Table(5));
  line.Type("B");
  ASSERT_TRUE(RunUntilOutOfKeys(StandingsMenu));
  EXPECT_EQ(At(5, 9, 19), "League: Pin Masters");
  EXPECT_EQ(At(5, 51, 12), "Hub: 2:250/1");
  EXPECT_EQ(At(8, 8, 23), "Boards in the League: 2");
  EXPECT_EQ(At(12, 1, 70), " 1 Hub Lanes            2:250/1              2        2026-03-14 10:00");
  EXPECT_EQ(At(13, 1, 70), " 2 Strike Zone          2:250/18             3        2026-03-14 09:00");
  EXPECT_EQ(At(14, 1, 20), " 3 LaNeRoLLeR/v1.01 ");
}

TEST_F(LeagueScreens, BulletinsBesideTheLocalOnes) {
  Keep(Table(3));
  Config().BulletinsOn = true;
  Config().AnsiBulletin = "LNROLL.ANS";
  Config().AsciiBulletin = "bull/LNROLL.ASC";
  std::filesystem::create_directory("bull");
  EXPECT_EQ(LeagueBulletinPath("bull/LNROLL.ASC"), "bull/LNROLLLG.ASC");
  EXPECT_EQ(LeagueBulletinPath("my.dir/BULL"), "my.dir/BULLLG");
  WriteBulletins();
  std::string ascii = test::ReadBytes("bull/LNROLLLG.ASC");
  ASSERT_FALSE(ascii.empty());
  size_t lines = 0;
  for (size_t at = 0, end; (end = ascii.find("\r\n", at)) != std::string::npos; at = end + 2, ++lines)
    EXPECT_EQ(end - at, 78u) << "line " << lines + 1;
  EXPECT_EQ(lines, 17u);
  EXPECT_NE(ascii.find("Top 10 League Bowlers"), std::string::npos);
  EXPECT_NE(ascii.find("\xB3 1 Player 0              Strike Zone           201/150            9,000     \xB3"),
            std::string::npos);
  std::string ansi = test::ReadBytes("LNROLLLG.ANS");
  EXPECT_NE(ansi.find("\x1B[1;33m\x1B[13;25HHub Lanes"), std::string::npos);
  EXPECT_NE(ansi.find("\x1B[1;37m\x1B[12;68H9,000\r\n"), std::string::npos) << "the total ends in column 72";
  EXPECT_TRUE(test::Exists("LNROLL.ANS")) << "the local bulletins are written as before";
  // No league: no league bulletins.
  Config().league.clear();
  std::filesystem::remove("LNROLLLG.ANS");
  WriteBulletins();
  EXPECT_FALSE(test::Exists("LNROLLLG.ANS"));
}

// The league's two boards whole, every cell's glyph and colour, against their goldens.
TEST_F(LeagueScreens, BoardAndBoardsListMatchTheirGoldens) {
  Keep(Table(5));
  line.Type("L");
  ASSERT_TRUE(RunUntilOutOfKeys(StandingsMenu));
  EXPECT_TRUE(test::MatchesGolden(LocalConsole().screen, "league/golden/league_board.txt"));
  line.Type("B");
  ASSERT_TRUE(RunUntilOutOfKeys(StandingsMenu));
  EXPECT_TRUE(test::MatchesGolden(LocalConsole().screen, "league/golden/league_boards_list.txt"));
}

}  // namespace
}  // namespace lnr
