/*
 * Checks the high score bulletins at three levels: the exact text that AnsiBulletinText and
 * AsciiBulletinText return, the screen that appears when Render plays such text into a console,
 * and the files WriteBulletins leaves on disk. The text tests build a StandingsTable in memory and
 * pass it straight in, while the file test starts from an encoded PLAYER.DAT and settings in the
 * shared Config(). The golden test compares whole rendered screens with stored ones and adds the
 * two league bulletins, which take a vector of LeagueStanding instead.
 */
#include "players/bulletins.h"

#include <gtest/gtest.h>

#include "door/door_config.h"
#include "door/door_state.h"
#include "door/local/ansi_screen.h"
#include "league/league_board.h"
#include "players/speed_files.h"
#include "support/golden_screen.h"
#include "support/scratch_dir.h"

namespace lnr {
namespace {

using test::Exists;
using test::ReadBytes;
using test::ScratchDir;
using test::WriteBytes;

// The average is stored as given, not worked out from pins and games, so callers pass figures that
// agree: 12345 pins over 60 games is 205.75, passed as 205.
PlayerRecord Bowler(const char* name, const char* alias, int16_t pins, int16_t high, int16_t avg, int16_t games) {
  PlayerRecord r;
  r.Name = name;
  r.Alias = alias;
  r.LastPlayed = "03-14-2026";
  r.TotalPins = pins;
  r.HighGame = high;
  r.Average = avg;
  r.Games = games;
  return r;
}

// Slots count from 1 and are filled out of rank order, 480 then 12345 then 1500 pins, so a
// bulletin that did not sort would show it. Bob has no alias, which covers the fallback to the
// name when aliases are on.
StandingsTable ThreeBowlers() {
  StandingsTable t{};
  t[1] = Bowler("Ann Example", "Annie", 480, 95, 80, 6);
  t[2] = Bowler("Bob Other", "", 12345, 279, 205, 60);
  t[3] = Bowler("Cy Third", "Cyclone", 1500, 180, 150, 10);
  return t;
}

// Console and parser state are new on each call, so no colour or cursor position carries over from
// an earlier bulletin.
Console Render(const std::string& ansi) {
  Console con;
  AnsiState state;
  AnsiWrite(state, con, ansi);
  return con;
}

// Columns count from 1 and both ends are included: 33 to 46 becomes substr(32, 14), just wide
// enough for "Top 10 Bowlers".
std::string Cols(const Console& con, int row, int from, int to) {
  return con.screen.RowText(row).substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1));
}

TEST(Bulletins, AnsiBulletinLaysOutTheTopTenOnScreen) {
  StandingsTable t = ThreeBowlers();
  Console con = Render(AnsiBulletinText(t, true));
  const std::string dash(1, '\xC4');
  EXPECT_EQ(Cols(con, 6, 1, 78), "\xDA" + std::string(22, '\xC4') +
                                     "\xC4\xC4\xC4\xCD\xCD LaNeRoLLeR High Scores \xCD\xCD" + "\xC4\xC4\xC4" +
                                     std::string(20, '\xC4') + "\xBF");
  EXPECT_EQ(Cols(con, 8, 33, 46), "Top 10 Bowlers");
  EXPECT_EQ(Cols(con, 10, 27, 30), "Last");
  EXPECT_EQ(con.screen.At(6, 40).attr, MakeAttr(8, 7));  // title in dark grey on light grey
  EXPECT_EQ(con.screen.At(8, 33).attr, MakeAttr(1, 7));

  // Most pins first; the total ends in column 72 whatever its width.
  EXPECT_EQ(Cols(con, 12, 1, 72), " 1 Bob Other            03-14-2026       279/205          60      12,345");
  EXPECT_EQ(Cols(con, 13, 1, 72), " 2 Cyclone              03-14-2026       180/150          10       1,500");
  EXPECT_EQ(Cols(con, 14, 1, 72), " 3 Annie                03-14-2026       095/080          06         480");
  // Attributes use the PC colour order, not the ANSI one: ANSI red, 31, is PC colour 4, and bold
  // adds 8, giving 12.
  EXPECT_EQ(con.screen.At(12, 2).attr, MakeAttr(12, 0));
  EXPECT_EQ(con.screen.At(12, 46).attr, MakeAttr(2, 0));
  EXPECT_EQ(con.screen.At(12, 59).attr, MakeAttr(5, 0));
  EXPECT_EQ(con.screen.At(12, 72).attr, MakeAttr(15, 0));
  // Places 4 to 10 are filler rows in dark grey.
  EXPECT_EQ(Cols(con, 15, 1, 72), " 4 LaNeRoLLeR/96        00-00-0000       000/000          00           0");
  EXPECT_EQ(Cols(con, 21, 1, 3), "10 ");
  EXPECT_EQ(con.screen.At(21, 1).attr, MakeAttr(8, 0));
}

TEST(Bulletins, AnsiBulletinBytesAroundARow) {
  StandingsTable t{};
  t[1] = Bowler("Ann Example", "", 950, 101, 95, 10);
  std::string text = AnsiBulletinText(t, false);
  EXPECT_EQ(text.substr(0, 24), "\x1B[40m\x1B[2J\x1B[40m\r\n\r\n\r\n\r\n\r\n");
  // The place is aligned by moving the cursor: 1 goes to column 2, while the 10 of the last filler
  // row starts at column 1. The total is padded to five characters from column 68 instead, so 950
  // ends in column 72.
  EXPECT_NE(text.find("\x1B[0;1;31m\x1B[12;2H1\x1B[1;37m\x1B[12;4HAnn Example\x1B[1;33m\x1B[12;25H03-14-2026"
                      "\x1B[1;32m\x1B[12;42H101/\x1B[0;32m\x1B[12;46H095\x1B[0;35m\x1B[12;59H10"
                      "\x1B[1;37m\x1B[12;68H  950\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("\x1B[1;30m\x1B[21;1H10\x1B[1;30m\x1B[21;4HLaNeRoLLeR/96\x1B[1;30m\x1B[21;25H00-00-0000"
                      "\x1B[1;30m\x1B[21;42H000/000\x1B[1;30m\x1B[21;56H   00\x1B[1;30m\x1B[21;68H    0\r\n"),
            std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST(Bulletins, AsciiBulletinLinesAreAll78Characters) {
  StandingsTable t = ThreeBowlers();
  std::string text = AsciiBulletinText(t, false);
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  // Six heading lines, ten places and the bottom border. This must be an assertion that stops the
  // test, because the indexes below reach 16.
  ASSERT_EQ(lines.size(), 17u);
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 78u) << "line " << i + 1;
  EXPECT_EQ(lines[0], "\xDA" + std::string(25, '\xC4') + "LaNeRoLLeR High Scores " + std::string(28, '\xC4') + "\xBF");
  // With the flag false the names are shown, so the next row has Cy Third and not Cyclone. Totals
  // are left-aligned here, unlike in the ANSI bulletin.
  EXPECT_EQ(lines[6], "\xB3 1 Bob Other             03-14-2026            279/205            12,345    \xB3");
  EXPECT_EQ(lines[7], "\xB3 2 Cy Third              03-14-2026            180/150            1,500     \xB3");
  EXPECT_EQ(lines[9], "\xB3 4 LaNeRoLLeR            00-00-0000            000/000            0         \xB3");
  // The literal is split after the border because a hex escape takes in all the hex digits that
  // follow it, and the 10 would become part of it.
  EXPECT_EQ(lines[15],
            "\xB3"
            "10 LaNeRoLLeR            00-00-0000            000/000            0         \xB3");
  EXPECT_EQ(lines[16], "\xC0" + std::string(76, '\xC4') + "\xD9");
}

TEST(Bulletins, NoPlayersGiveTenFillerRows) {
  StandingsTable t{};
  std::string text = AsciiBulletinText(t, true);
  size_t fillers = 0;
  // The date in the search text keeps the heading's LaNeRoLLeR from counting, and stepping pos on
  // by one keeps find from returning the same match again.
  for (size_t pos = 0; (pos = text.find(" LaNeRoLLeR            00-00-0000", pos)) != std::string::npos; ++pos)
    ++fillers;
  EXPECT_EQ(fillers, 10u);
  Console con = Render(AnsiBulletinText(t, true));
  EXPECT_EQ(Cols(con, 12, 1, 16), " 1 LaNeRoLLeR/96");
  EXPECT_EQ(Cols(con, 21, 1, 16), "10 LaNeRoLLeR/96");
}

TEST(Bulletins, WrittenOnlyWhenSwitchedOnAndOnlyOnConfiguredPaths) {
  ScratchDir dir;
  WriteBytes("PLAYER.DAT", EncodePlayerRecord(Bowler("Ann Example", "Annie", 480, 95, 80, 6)));
  Config().AnsiBulletin = "LNROLL.ANS";
  Config().AsciiBulletin = "LNROLL.ASC";
  // Both paths are already set, so only the switch can keep the files from appearing.
  Config().BulletinsOn = false;
  WriteBulletins();
  EXPECT_FALSE(Exists("LNROLL.ANS"));
  EXPECT_FALSE(Exists("LNROLL.ASC"));

  Config().BulletinsOn = true;
  Config().AliasAllowed = true;
  WriteBulletins();
  EXPECT_NE(ReadBytes("LNROLL.ANS").find("Annie"), std::string::npos);
  EXPECT_NE(ReadBytes("LNROLL.ASC").find("\xB3 1 Annie "), std::string::npos);

  Config().AsciiBulletin = "";
  // The marker text shows whether the file was written again, since a bulletin from the previous
  // call would look just like a new one.
  WriteBytes("LNROLL.ANS", "old");
  WriteBulletins();  // the empty path is skipped, the other bulletin is still written
  EXPECT_NE(ReadBytes("LNROLL.ANS"), "old");
  ResetDoorState();
}


// The four bulletins as a terminal shows them, cell for cell: the local top ten in ANSI and
// ASCII, and the league's, whose rows carry each player's board.
std::vector<LeagueStanding> ThreeLeagueBowlers() {
  std::vector<LeagueStanding> rows(3);
  const char* names[] = {"Far Star", "Hub Ace", "Cy Third"};
  const char* boards[] = {"The Far Side", "Hub Lanes", "A Board With A Long Name"};
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].player.Name = names[i];
    rows[i].player.LastPlayed = "12-20-2026";
    rows[i].player.TotalPins = 1200 - 300 * static_cast<int>(i);
    rows[i].player.HighGame = 150 - static_cast<int>(i);
    rows[i].player.Average = 120 - static_cast<int>(i);
    rows[i].player.Games = 5 + static_cast<int>(i);
    rows[i].board = boards[i];
  }
  return rows;
}

TEST(BulletinGoldens, EachBulletinLooksAsItAlwaysHas) {
  StandingsTable t = ThreeBowlers();
  EXPECT_TRUE(test::MatchesGolden(Render(AnsiBulletinText(t, true)).screen, "players/golden/bulletin_ansi.txt"));
  // Filled afresh so that the ASCII bulletin starts from the unsorted table, whatever the first
  // call did to it.
  t = ThreeBowlers();
  EXPECT_TRUE(test::MatchesGolden(Render(AsciiBulletinText(t, false)).screen, "players/golden/bulletin_ascii.txt"));
  const std::vector<LeagueStanding> rows = ThreeLeagueBowlers();
  EXPECT_TRUE(
      test::MatchesGolden(Render(LeagueAnsiBulletinText(rows)).screen, "players/golden/bulletin_league_ansi.txt"));
  EXPECT_TRUE(
      test::MatchesGolden(Render(LeagueAsciiBulletinText(rows)).screen, "players/golden/bulletin_league_ascii.txt"));
}

}  // namespace
}  // namespace lnr
