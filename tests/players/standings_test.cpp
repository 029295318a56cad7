/*
 * Types keys into the standings screens and checks what they leave behind: text and colours cell
 * by cell on the local screen, notices caught during pauses, the player file, the bulletins and
 * the caller's output. A test first writes a player file and sometimes a winners file into its
 * scratch directory, queues its keys, then runs a screen. Run suits screens that return (-1) or
 * end the door (its exit code), while RunUntilOutOfKeys leaves a board standing at its prompt so
 * its cells can be read. Keys must be queued before the run, since a screen left waiting with none
 * ends by exception.
 */
#include "players/standings.h"

#include "door/door_config.h"
#include "players/bulletins.h"
#include "players/web_bulletin.h"
#include "players/winners.h"
#include "screen_fixture.h"
#include "support/golden_screen.h"

namespace lnr {
namespace {

using test::PlayersScreen;

// Derives the other figures from the pins, so expected values can be worked out by hand: 1234 pins
// give high game 134, average 94 and 5 games. Zero pins give zeros there too, a player who has not
// bowled; strikes are set apart from the pins.
PlayerRecord Bowler(std::string name, int16_t pins, int16_t strikes = 0) {
  PlayerRecord r;
  r.Name = std::move(name);
  r.LastPlayed = "03-10-2026";
  r.TotalPins = pins;
  r.HighGame = static_cast<int16_t>(pins > 0 ? 100 + pins % 100 : 0);
  r.Average = static_cast<int16_t>(pins > 0 ? 90 + pins % 10 : 0);
  r.Games = static_cast<int16_t>(pins > 0 ? 5 : 0);
  r.Strikes = strikes;
  return r;
}

class Standings : public PlayersScreen {
 protected:
  // Player i gets 100 * i pins, so the last record in the file ranks first: of 11 players, Player
  // 11 leads with 1,100 and Player 1 comes last with 100. The int16_t total holds up to n = 327.
  void Players(int n) {
    std::string bytes;
    for (int i = 1; i <= n; ++i)
      bytes += EncodePlayerRecord(Bowler("Player " + std::to_string(i), static_cast<int16_t>(100 * i)));
    // The write truncates, so a second call in one test replaces the earlier players instead of
    // adding to them.
    test::WriteBytes(kPlayerFile, bytes);
  }
};

TEST_F(Standings, StatisticsShowTheCallersTotalsUntilX) {
  Config().Colour4 = 14;
  PlayerRecord& r = CurrentPlayer();
  r.TotalPins = 1234;
  r.HighGame = 201;
  r.Average = 154;
  r.Strikes = 17;
  r.Spares = 22;
  r.Gutters = 3;
  r.Balls = 160;
  r.Games = 8;
  line.Type("qx");
  // -1 means the screen returned by itself. Had x not left it, the keys would have run out and Run
  // would give -2.
  ASSERT_EQ(Run(ShowStatistics), -1);
  const char* labels[] = {"Total Pins", "Highest Game", "Average",      "Strikes",
                          "Spares",     "Gutters",      "Balls Thrown", "Games"};
  const char* values[] = {"1234", "201", "154", "17", "22", "3", "160", "8"};
  // Labels and values are parallel arrays, one row per pair from row 14: Gutters, at index 5,
  // stands on row 19 beside its 3.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(At(14 + i, 29, strlen(labels[i])), labels[i]);
    EXPECT_EQ(At(14 + i, 44, strlen(values[i])), values[i]);
  }
  // The values take Colour4, set to 14 above; the labels keep foreground 1.
  EXPECT_EQ(AttrAt(14, 44), MakeAttr(14, 7));
  EXPECT_EQ(AttrAt(14, 29), MakeAttr(1, 7));
}

TEST_F(Standings, MenuNoticesWhenNobodyHasScored) {
  WritePlayers({Bowler("Ann Example", 0)});
  line.Type("149x");
  ASSERT_EQ(Run(StandingsMenu), -1);
  // Screens are recorded only when they differ from the one before, so three pauses mean three
  // different notices, one for each of 1, 4 and 9.
  ASSERT_EQ(pauseScreens.size(), 3u);
  EXPECT_EQ(PauseRow(0, 13, 31, 38), "      Nobody has bowled yet!          ");
  EXPECT_EQ(PauseRow(1, 13, 31, 38), "Noboby has slammed all 10 down yet!   ");
  EXPECT_EQ(PauseRow(2, 13, 31, 35), "   There is 1 player in the game   ");
  // The title comes back over the notice.
  EXPECT_EQ(At(13, 37, 23), " LaNeRoLLeR ScOReBOaRD ");
  EXPECT_EQ(At(14, 27, 1), "1");
  EXPECT_EQ(At(14, 30, 10), "Total Pins");
  EXPECT_EQ(At(14, 52, 15), "Players in Game");
  EXPECT_EQ(At(21, 30, 12), "Ball Busters");
}

TEST_F(Standings, TwoStrikersAreListedWithEightFillerRows) {
  // Ranked by strikes, Cy (9) comes before Ann (4) although Ann has more pins. Bob has pins but no
  // strikes, so he gets no place and fillers start at 3.
  WritePlayers({Bowler("Ann Example", 300, 4), Bowler("Bob Other", 250, 0), Bowler("Cy Third", 200, 9)});
  line.Type("4");
  ASSERT_TRUE(RunUntilOutOfKeys(StandingsMenu));
  // Place p stands on row 11 + p. The 0 that ends this text is column 25, the first digit of the
  // date.
  EXPECT_EQ(At(12, 1, 25), " 1 Cy Third             0");
  EXPECT_EQ(At(12, 25, 10), "03-10-2026");
  EXPECT_EQ(At(12, 45, 1), "9");
  EXPECT_EQ(At(13, 1, 14), " 2 Ann Example");
  EXPECT_EQ(At(13, 45, 1), "4");
  EXPECT_EQ(AttrAt(12, 2), MakeAttr(12, 0));
  EXPECT_EQ(AttrAt(12, 45), MakeAttr(5, 0));
  EXPECT_EQ(At(14, 1, 20), " 3 LaNeRoLLeR/v1.01 ");
  EXPECT_EQ(At(14, 25, 10), "00-00-0000");
  EXPECT_EQ(At(14, 45, 1), "0");
  EXPECT_EQ(AttrAt(14, 4), MakeAttr(8, 0));
  EXPECT_EQ(At(21, 1, 3), "10 ");
  EXPECT_EQ(At(22, 1, 3), "   ");
  // Heads: this month's leader and last month's (no winners file).
  EXPECT_EQ(At(8, 35, 1), "9");
  EXPECT_EQ(At(8, 52, 8), "Cy Third");
  EXPECT_EQ(At(5, 9, 26), "Last Month's Strike Champ:");
  EXPECT_EQ(At(5, 36, 7), "UnKnown");
  EXPECT_EQ(At(5, 57, 3), "000");
  EXPECT_EQ(At(23, 26, 26), "Press [Enter] to Continue:");
}

TEST_F(Standings, ScoreboardLayoutAfterABoard) {
  WritePlayers({Bowler("Ann Example", 300, 4)});
  // The strikes board, Enter back to the menu, the spares notice, then out. Once a board has been
  // shown the menu uses another layout, so the notice is on row 3 here and not on row 13.
  line.Type("4\r5x");
  ASSERT_EQ(Run(StandingsMenu), -1);
  EXPECT_TRUE(StandingsBoardShown());
  ASSERT_EQ(pauseScreens.size(), 1u);
  EXPECT_EQ(PauseRow(0, 3, 22, 36), "    Nobody has made a spare yet!    ");
  EXPECT_EQ(At(3, 29, 23), " LaNeRoLLeR ScOReBOaRD ");
  EXPECT_EQ(At(5, 3, 14), "[1] Total Pins");
  EXPECT_EQ(At(8, 23, 11), "[X] to EXIT");
  EXPECT_EQ(At(7, 27, 15), "Players In Game");
}

TEST_F(Standings, ElevenPlayersMakeTwoPagesTenDoNot) {
  Players(11);
  line.Type("1");
  ASSERT_TRUE(RunUntilOutOfKeys(StandingsMenu));
  EXPECT_EQ(At(12, 1, 12), " 1 Player 11");
  EXPECT_EQ(At(21, 1, 11), "10 Player 2");
  EXPECT_EQ(At(12, 42, 7), "100/090");  // high game and average with leading zeros
  EXPECT_EQ(At(12, 58, 2), "05");
  EXPECT_EQ(At(12, 68, 5), "1,100");  // the comma rule, ending in column 72
  EXPECT_EQ(At(8, 36, 5), "1,100");
  // Enter on the first page leads to the second: place 11 and nine fillers.
  line.Type("\r");
  // The Enter typed above is used up by page one, so the run stops at page two's prompt.
  ASSERT_TRUE(RunUntilOutOfKeys([] { CategoryBoard(1); }));
  EXPECT_EQ(At(12, 1, 11), "11 Player 1");
  EXPECT_EQ(At(13, 1, 20), "12 LaNeRoLLeR/v1.01 ");
  EXPECT_EQ(At(13, 42, 7), "000/000");
  EXPECT_EQ(At(13, 72, 1), "0");
  EXPECT_EQ(At(21, 1, 2), "20");

  // With ten players the single page is full, so the same Enter returns from the board and Run
  // gives -1.
  Players(10);
  line.Type("\r");
  ASSERT_EQ(Run([] { CategoryBoard(1); }), -1);
  EXPECT_EQ(At(5, 3, 14), "[1] Total Pins");  // straight back to the scoreboard menu
}

// Every row of a full page and the prompt below keep their colours, not only the first row
// (the place numbers are written in light red just before each white name).
TEST_F(Standings, BoardColoursHoldOnEveryRowAndThePrompt) {
  Players(10);
  line.Type("1");
  ASSERT_TRUE(RunUntilOutOfKeys(StandingsMenu));
  for (int row = 12; row <= 21; ++row) {
    // Places 1 to 9 are padded with a blank and have their digit in column 2; the 10 on row 21
    // starts in column 1.
    EXPECT_EQ(AttrAt(row, row < 21 ? 2 : 1), MakeAttr(12, 0)) << "place on row " << row;
    EXPECT_EQ(AttrAt(row, 4), MakeAttr(15, 0)) << "name on row " << row;
    EXPECT_EQ(AttrAt(row, 25), MakeAttr(14, 0)) << "date on row " << row;
  }
  EXPECT_EQ(At(23, 26, 26), "Press [Enter] to Continue:");
  const struct {
    int col;
    int fore;
  } prompt[] = {{26, 9}, {32, 15}, {33, 9}, {38, 15}, {39, 9}};
  // The prompt starts in column 26, which puts the brackets in columns 32 and 38. They are colour
  // 15 and the words around them 9.
  for (const auto& p : prompt) EXPECT_EQ(AttrAt(23, p.col), MakeAttr(p.fore, 0)) << "prompt column " << p.col;
}

TEST_F(Standings, MakeUpHighScoresBoxCornerIsBlackWhateverTheDoorRemembered) {
  // The remembered pair is the very one the corner needs, 0 on 7, while the box's left corner is
  // drawn in 15.
  Session().CurrentFore = 0;
  Session().CurrentBack = 7;
  ASSERT_TRUE(RunUntilOutOfKeys([] { SeeHighScores(HighScoresLayout::MakeUp); }));
  // 1 + 17 + 1 characters from column 58 end in column 76, where the right corner's colour is
  // checked.
  EXPECT_EQ(At(15, 58, 19), "\xDA" + std::string(17, '\xC4') + "\xBF");
  EXPECT_EQ(AttrAt(15, 58), MakeAttr(15, 7));
  EXPECT_EQ(AttrAt(15, 76), MakeAttr(0, 7));
  EXPECT_EQ(At(17, 60, 16), "See High Scores ");
  EXPECT_EQ(AttrAt(18, 65), MakeAttr(14, 7));
}

TEST_F(Standings, LastMonthsWinnerComesFromTheWinnersFile) {
  // Each category takes two lines, a name and its figure, so category 2 reads the second pair.
  test::WriteBytes("LNRWIN.DAT", "Champ\r\n12,345\r\nHigh Roller\r\n279\r\n");
  WritePlayers({Bowler("Ann Example", 300, 4)});
  ASSERT_TRUE(RunUntilOutOfKeys([] { CategoryBoard(2); }));
  EXPECT_EQ(At(5, 9, 23), "Last Month's High Game:");
  EXPECT_EQ(At(5, 33, 11), "High Roller");
  EXPECT_EQ(At(5, 51, 19), "With: 279      Game");
  EXPECT_EQ(AttrAt(5, 33), MakeAttr(8, 7));
  EXPECT_EQ(At(11, 40, 10), " High Game");
  EXPECT_EQ(At(12, 44, 3), "100");  // high game ends in column 46
  EXPECT_EQ(At(8, 35, 3), "100");   // this month's leader, read afresh from the file
  EXPECT_EQ(At(8, 52, 11), "Ann Example");
}

TEST_F(Standings, SeeHighScoresAfterPlayAnotherWritesNoBulletins) {
  Config().BulletinsOn = true;
  Config().AnsiBulletin = "LNROLL.ANS";
  Config().SysopFirst = "Sam";
  Config().BbsName = "The Lanes";
  CurrentPlayer() = Bowler("John Doe", 0);
  WritePlayers({CurrentPlayer()});
  // Changed only after the file was written with 0 pins, so the 150 read back below can come only
  // from a save made by the screen.
  CurrentPlayer().TotalPins = 150;
  line.Type("N");
  // 0 is the door's exit code: answering N ends the program instead of returning.
  EXPECT_EQ(Run([] { SeeHighScores(HighScoresLayout::PlayAnother); }), 0);
  EXPECT_FALSE(test::Exists("LNROLL.ANS"));
  EXPECT_EQ(ReadPlayers()[0].TotalPins, 150);  // saved
  ASSERT_GE(pauseScreens.size(), 1u);          // the closing screen's pause
  EXPECT_EQ(PauseRow(0, 6, 33, 15), "Sam - The Lanes");
  EXPECT_NE(line.TakeOutput().find("    See High Scores         "), std::string::npos);
}

TEST_F(Standings, SeeHighScoresFromMakeUpWritesBulletinsEitherWay) {
  Config().BulletinsOn = true;
  Config().AnsiBulletin = "LNROLL.ANS";
  Config().SysopFirst = "Samantha";
  Config().BbsName = "The Longest Named Bowling Board Around";
  WritePlayers({Bowler("John Doe", 120)});
  line.Type("yx");
  EXPECT_EQ(Run([] { SeeHighScores(HighScoresLayout::MakeUp); }), 0);
  EXPECT_TRUE(test::Exists("LNROLL.ANS"));
  ASSERT_GE(pauseScreens.size(), 1u);
  // Joined with " - " the two names would take 49 characters, so the first name stands alone.
  EXPECT_EQ(PauseRow(0, 6, 36, 8), "Samantha");  // the joined text is too long
  // The caller's line must get a colour reset to white on black before the clear.
  EXPECT_NE(line.TakeOutput().find("\x1B[0;37;40m\x1B[2J"), std::string::npos);
}

// A month of more than 100 players ranks every record: the best, in record 101, leads the
// board, the bulletins, the web page's top ten and last month's winners; ties keep file order.
TEST_F(Standings, TheBestOfAHundredAndOnePlayersIsRankedEverywhere) {
  std::string bytes;
  for (int i = 1; i <= 100; ++i) bytes += EncodePlayerRecord(Bowler("Player " + std::to_string(i), 100, 1));
  PlayerRecord best = Bowler("Late Comer", 2000, 7);
  // Bowler would give 2000 pins a high game of 100, the same as everyone else's, and this record
  // would then tie instead of leading.
  best.HighGame = 299;
  bytes += EncodePlayerRecord(best);
  test::WriteBytes(kPlayerFile, bytes);
  EXPECT_EQ(LoadStandingsTable(), 101);
  // Inside a test of this fixture the plain name Standings means the fixture class, so the
  // function needs its namespace.
  EXPECT_EQ(lnr::Standings().Slots(), 101);

  line.Type("14");
  ASSERT_TRUE(RunUntilOutOfKeys(StandingsMenu));
  EXPECT_EQ(At(12, 1, 13), " 1 Late Comer");  // the strikes board
  EXPECT_EQ(At(13, 1, 11), " 2 Player 1");    // equal values in file order
  EXPECT_EQ(At(21, 1, 12), "10 Player 9 ");
  EXPECT_EQ(At(8, 52, 10), "Late Comer");

  StandingsTable table;
  int count = 0;
  ASSERT_TRUE(ReadStandingsTable(table, count).Ok());
  EXPECT_NE(AnsiBulletinText(table, false).find("\x1B[12;4HLate Comer"), std::string::npos);
  EXPECT_NE(AsciiBulletinText(table, false).find("\xB3 1 Late Comer "), std::string::npos);
  std::vector<WebStandingsRow> top = WebTopTen(table, false);
  ASSERT_EQ(top.size(), 10u);
  EXPECT_EQ(top[0].Name, "Late Comer");
  EXPECT_EQ(top[1].Name, "Player 1");
  const std::string winners = WinnersFileText(table, false);
  // The first 19 characters are the whole first pair: 10 for the name, 5 for the figure and two
  // line ends.
  EXPECT_EQ(winners.substr(0, 19), "Late Comer\r\n2,000\r\n");
  EXPECT_NE(winners.find("Late Comer\r\n299\r\n"), std::string::npos);  // the high game
}

// Each screen of the standings whole, every cell's glyph and colour, against its golden in
// golden/: the menu, each category's first page, the scoreboard shown after a board, and both
// after a notice has given way to their title again.
struct BoardScreen {
  // Forms both the golden's file name and the test's name, so it must be unique and hold only
  // letters, digits and underscores.
  const char* name;
  const char* keys;
};

// The fixture already is a test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class StandingsGolden : public Standings, public ::testing::WithParamInterface<BoardScreen> {};

TEST_P(StandingsGolden, ScreenMatchesItsGolden) {
  test::WriteBytes("LNRWIN.DAT", "Champ\r\n12,345\r\nHigh Roller\r\n279\r\n");
  // The leaders differ between boards: Cy has the most pins (1,234), Bob the highest game (150
  // against 134 and 100).
  WritePlayers({Bowler("Ann Example", 300, 4), Bowler("Bob Other", 250, 0), Bowler("Cy Third", 1234, 9)});
  line.Type(GetParam().keys);
  ASSERT_TRUE(RunUntilOutOfKeys(StandingsMenu));
  EXPECT_TRUE(
      test::MatchesGolden(LocalConsole().screen, std::string("players/golden/standings_") + GetParam().name + ".txt"));
}

// Found by GoogleTest through the type's namespace; without it a failing case would be printed as
// raw bytes.
void PrintTo(const BoardScreen& b, std::ostream* os) { *os << b.name; }

INSTANTIATE_TEST_SUITE_P(Screens, StandingsGolden,
                         ::testing::Values(BoardScreen{"menu", ""}, BoardScreen{"total_pins", "1"},
                                           BoardScreen{"high_game", "2"}, BoardScreen{"average", "3"},
                                           BoardScreen{"strikes", "4"}, BoardScreen{"spares", "5"},
                                           BoardScreen{"gutters", "6"}, BoardScreen{"games", "7"},
                                           BoardScreen{"balls", "8"}, BoardScreen{"scoreboard", "1\r"},
                                           // Nobody has made a spare: the notice, then the title again.
                                           BoardScreen{"menu_after_notice", "5"},
                                           BoardScreen{"scoreboard_after_notice", "1\r5"}),
                         [](const ::testing::TestParamInfo<BoardScreen>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace lnr
