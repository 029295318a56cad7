/*
 * Exercises the monthly changeover of the bowling scores: the month of the player file's date is
 * compared with the clock's, and on a difference the best player in eight categories is written to
 * LNRWIN.DAT and PLAYER.DAT is deleted. Most tests write both inputs by hand, run
 * CheckMonthRollover, then check the files, the playing day and what LastMonthWinner reads back.
 * The last test replaces the fake clock with real file times and forked processes to check that
 * concurrent starts roll over once.
 */
#include "players/winners.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <vector>

#include "door/clock.h"
#include "door/door_config.h"
#include "door/door_state.h"
#include "players/players_state.h"
#include "players/playing_day.h"
#include "players/speed_files.h"
#include "support/fake_clock.h"
#include "support/scratch_dir.h"

namespace lnr {
namespace {

using test::Exists;
using test::ReadBytes;
using test::ScratchDir;
using test::WriteBytes;

// Noon keeps the calendar date clear of midnight shifts, and tm_isdst = -1 lets mktime work out
// daylight saving for that date.
time_t LocalTime(int year, int month, int day) {
  struct tm tm {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  return mktime(&tm);
}

// Average and Balls are derived, so expected winners follow from the arguments: high 250 gives
// average 230, and 12345 pins give 4115 balls.
PlayerRecord Player(const char* name, const char* alias, int16_t pins, int16_t high, int16_t strikes) {
  PlayerRecord r;
  r.Name = name;
  r.Alias = alias;
  r.TotalPins = pins;
  r.HighGame = high;
  r.Average = static_cast<int16_t>(high - 20);
  r.Strikes = strikes;
  r.Games = 3;
  r.Balls = static_cast<int16_t>(pins / 3);
  return r;
}

class Winners : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDoorClock(&clock);
    clock.now.year = 2026;
    clock.now.month = 4;
    clock.now.day = 1;
  }
  // The clock pointer refers to a fixture member, so it must be cleared before the fixture is
  // destroyed.
  void TearDown() override {
    SetDoorClock(nullptr);
    ResetDoorState();
    ResetPlayersState();
  }
  // Records are joined with no header, in list order; that order decides who wins a tie.
  void WritePlayers(std::initializer_list<PlayerRecord> players) {
    std::string bytes;
    for (const auto& p : players) bytes += EncodePlayerRecord(p);
    WriteBytes("PLAYER.DAT", bytes);
  }
  ScratchDir dir;
  test::FakeClock clock;  // its fileTime dates the player file
};

TEST(WinnersFormat, CommaGoesBeforeTheLastThreeDigitsOfFourOrFiveDigits) {
  struct Case {
    int value;
    const char* text;
  };
  for (Case c : {Case{0, "0"}, Case{999, "999"}, Case{1000, "1,000"}, Case{12345, "12,345"}, Case{32767, "32,767"},
                 Case{-1234, "-1,234"}, Case{-5, "-5"}})
    EXPECT_EQ(WithComma(c.value), c.text) << c.value;
}

TEST_F(Winners, NewMonthWritesTheWinnersThenDeletesThePlayerFile) {
  Config().AliasAllowed = true;
  PlayerRecord bob = Player("Bob Other", "", 900, 250, 30);
  // Breaks the tie on games, since Player() gives everyone 3.
  bob.Games = 4;
  WritePlayers({Player("Ann Example", "Annie", 12345, 180, 20), bob});
  clock.fileTime = LocalTime(2026, 3, 31);
  clock.now.day = 1;
  CheckMonthRollover();
  EXPECT_FALSE(Exists("PLAYER.DAT"));
  EXPECT_EQ(ReadBytes("LNRWIN.DAT"),
            "Annie\r\n12,345\r\n"   // total pins
            "Bob Other\r\n250\r\n"  // high game
            "Bob Other\r\n230\r\n"  // average
            "Bob Other\r\n30\r\n"   // strikes
            "Unknown\r\n0\r\n"      // spares: all equal, the sort leaves an empty slot first
            "Bob Other\r\n0\r\n"    // gutters: all equal again, the sort leaves Bob first
            "Bob Other\r\n4\r\n"    // games
            "Annie\r\n4,115\r\n");  // balls
  EXPECT_EQ(TodayDay(), 1);
  EXPECT_EQ(PlayingDay(), 1);

  EXPECT_EQ(LastMonthWinner(1).Name, "Annie");
  EXPECT_EQ(LastMonthWinner(1).value, "12,345");
  EXPECT_EQ(LastMonthWinner(8).value, "4,115");
}

TEST_F(Winners, SameMonthNumberMeansNoRolloverEvenInAnotherYear) {
  WritePlayers({Player("Ann Example", "", 100, 100, 1)});
  // Same month, a year before the fixture's April 2026: only the month number counts.
  clock.fileTime = LocalTime(2025, 4, 20);
  clock.now.day = 9;
  CheckMonthRollover();
  EXPECT_TRUE(Exists("PLAYER.DAT"));
  EXPECT_FALSE(Exists("LNRWIN.DAT"));
  EXPECT_EQ(PlayingDay(), 9);
}

TEST_F(Winners, FullNamesWithoutAliasesAndTheQuicksortPicksAmongEquals) {
  Config().AliasAllowed = false;
  // Two equal leaders in the first two slots: the quicksort swaps them.
  WritePlayers({Player("Ann Example", "Annie", 500, 100, 1), Player("Cy Third", "Cyclone", 500, 90, 1)});
  clock.fileTime = LocalTime(2026, 2, 10);
  CheckMonthRollover();
  std::string text = ReadBytes("LNRWIN.DAT");
  EXPECT_EQ(NthLine(text, 1), "Cy Third");
  EXPECT_EQ(NthLine(text, 2), "500");
  EXPECT_EQ(NthLine(text, 3), "Ann Example");
}

TEST_F(Winners, NoPlayerFileOnlySetsTheDay) {
  clock.now.day = 17;
  CheckMonthRollover();
  EXPECT_EQ(PlayingDay(), 17);
  EXPECT_FALSE(Exists("LNRWIN.DAT"));
  // These defaults for an absent file differ from the "Unknown" and "0" that a rollover writes for
  // an empty slot.
  EXPECT_EQ(LastMonthWinner(3).Name, "UnKnown");
  EXPECT_EQ(LastMonthWinner(3).value, "000");
}

TEST_F(Winners, ShortOrLongWinnersLinesAreReadWithinTheirLimits) {
  // Names are cut at 40 characters and values at 45, with the excess dropped so the next winner
  // still starts on its own line. Both line endings are accepted, the escape byte reads as a dot,
  // and entries past the end come back empty.
  WriteBytes("LNRWIN.DAT", std::string(60, 'N') + "\r\n" + std::string(60, '9') + "\nOnly\n\x1B[5m\n");
  EXPECT_EQ(LastMonthWinner(1).Name, std::string(40, 'N'));
  EXPECT_EQ(LastMonthWinner(1).value, std::string(45, '9'));
  EXPECT_EQ(LastMonthWinner(2).Name, "Only");
  EXPECT_EQ(LastMonthWinner(2).value, ".[5m");
  EXPECT_EQ(LastMonthWinner(8).Name, "");
}

}  // namespace
}  // namespace lnr

namespace lnr {
namespace {

// Nodes starting at the turn of the month: one rolls over, the rest find the new month's file
// (into which they add their callers) and must not roll it over again.
TEST(WinnersAcrossNodes, TheMonthTurnsOnlyOnce) {
  ScratchDir dir;
  WriteBytes("PLAYER.DAT", EncodePlayerRecord(Player("Old Champion", "", 2000, 200, 9)));
  // Forty days exceeds the longest month, so the file's month number differs from today's on
  // whatever date the test runs.
  time_t fortyDaysAgo = time(nullptr) - 40 * 24 * 3600;
  utimbuf times{fortyDaysAgo, fortyDaysAgo};
  ASSERT_EQ(utime("PLAYER.DAT", &times), 0);
  constexpr int kNodes = 8;
  std::vector<pid_t> children;
  for (int n = 0; n < kNodes; ++n) {
    pid_t pid = fork();
    if (pid == 0) {
      CheckMonthRollover();
      int64_t index = -1;
      PlayerRecord r = Player("", "", 10, 10, 0);
      r.Name = "Node " + std::to_string(n);
      // _exit keeps the child from running the test runner's exit handlers or flushing output
      // buffers inherited from the parent.
      _exit(AddPlayer(r, index).Ok() ? 0 : 2);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(NthLine(ReadBytes("LNRWIN.DAT"), 1), "Old Champion");
  // Exactly eight records means the old champion is gone and no later rollover deleted a node's
  // caller.
  EXPECT_EQ(ReadBytes("PLAYER.DAT").size(), kNodes * kPlayerRecordSize);
}

}  // namespace
}  // namespace lnr
