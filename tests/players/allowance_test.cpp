/*
 * Plays the day greeting and the make-up calendar against typed keys and checks the screen, the
 * output and the player's remaining games. GamesLeft holds one count per day of the month at index
 * day minus one, so day 21 is GamesLeft[20]. TodayDay bounds the calendar, while PlayingDay is the
 * day whose count is shown and used up. Tests set these and type their keys before Run, which
 * gives -1 when a screen returns and 0 when the run has ended.
 */
#include "players/allowance.h"

#include "door/door_config.h"
#include "screen_fixture.h"

namespace lnr {
namespace {

using test::PlayersScreen;

// 11, 12 and 13 take "th" although they end in 1, 2 and 3; 21, 22 and 23 go back to "st", "nd" and
// "rd".
TEST(DayEnding, FollowsTheDayNumber) {
  struct Case {
    int day;
    const char* ending;
  };
  const Case cases[] = {{1, "st"},  {2, "nd"},  {3, "rd"},  {4, "th"},  {11, "th"}, {12, "th"}, {13, "th"},
                        {20, "th"}, {21, "st"}, {22, "nd"}, {23, "rd"}, {24, "th"}, {30, "th"}, {31, "st"}};
  for (const auto& c : cases) EXPECT_EQ(DayEnding(c.day), std::string(c.ending) + " day of the month!") << c.day;
}

class Allowance : public PlayersScreen {
 protected:
  void SetUp() override {
    PlayersScreen::SetUp();
    // The 3 is the count that untouched days are later found to hold, such as GamesLeft[10] on the
    // 11th.
    CurrentPlayer() = MakePlayerRecord("John Doe", "", 3);
    WritePlayers({CurrentPlayer()});
  }
};

TEST_F(Allowance, GreetingShowsTheDayAndItsGamesLeft) {
  PlayingDay() = 11;
  ASSERT_EQ(Run(StartupDayGreeting), -1);
  EXPECT_EQ(At(8, 20, 35), "Today is the 11th day of the month!");
  EXPECT_EQ(At(10, 20, 45), "You have 3 game(s) left to play for this day!");
  EXPECT_EQ(AttrAt(10, 20), MakeAttr(1, 7));
  EXPECT_EQ(GamesLeftNow(), 3);
  EXPECT_FALSE(PlayedOutToday());
  EXPECT_EQ(CurrentPlayer().LastPlayed, "03-14-2026");
}

TEST_F(Allowance, UsedUpDayIsPlayedOutAndShowsTheCountItHad) {
  PlayingDay() = 21;
  CurrentPlayer().GamesLeft[20] = 0;
  ASSERT_EQ(Run(ShowDayGreeting), -1);
  EXPECT_EQ(At(8, 20, 35), "Today is the 21st day of the month!");
  EXPECT_EQ(At(10, 20, 12), "You have 0 g");
  EXPECT_TRUE(PlayedOutToday());
  EXPECT_EQ(GamesLeftNow(), 0);
}

TEST_F(Allowance, CountingADayGameOnlyGoesDown) {
  PlayingDay() = 2;
  CurrentPlayer().GamesLeft[1] = 1;
  CountDayGame();
  // The second call finds day 2 at 0 already and must leave it there, not at -1.
  CountDayGame();
  EXPECT_EQ(CurrentPlayer().GamesLeft[1], 0);
  EXPECT_EQ(CurrentPlayer().GamesLeft[2], 3);
}

TEST_F(Allowance, CalendarShowsPlayedDaysInDarkGrey) {
  TodayDay() = 12;
  CurrentPlayer().GamesLeft[1] = 0;   // day 2
  CurrentPlayer().GamesLeft[10] = 0;  // day 11
  // No key is typed, so the run stops where the calendar waits for one, with the days still on the
  // screen.
  ASSERT_TRUE(RunUntilOutOfKeys(MakeUpDays));
  EXPECT_EQ(At(12, 60, 6), "March ");
  for (int day = 1; day <= 12; ++day) {
    // Ten days fill a row, three columns apart: day 2 starts at column 30 of row 16, and day 11
    // wraps to column 27 of row 18. One-digit days are padded, so the digit of day 2 is at column
    // 31.
    int row = day <= 10 ? 16 : 18;
    int col = 27 + 3 * ((day - 1) % 10);
    EXPECT_EQ(At(row, col, 2), (day < 10 ? " " : "") + std::to_string(day)) << day;
  }
  EXPECT_EQ(At(18, 33, 2), "  ");  // day 13 is still to come
  EXPECT_EQ(AttrAt(16, 28), MakeAttr(15, 7));
  EXPECT_EQ(AttrAt(16, 31), MakeAttr(8, 7));
  EXPECT_EQ(AttrAt(18, 27), MakeAttr(8, 7));
  EXPECT_EQ(AttrAt(18, 30), MakeAttr(15, 7));
}

TEST_F(Allowance, OnlyAnEarlierUnplayedDayCanBeChosen) {
  TodayDay() = 5;
  CurrentPlayer().GamesLeft[1] = 0;  // day 2 played
  CurrentPlayer().GamesLeft[2] = 2;  // day 3 has two games left
  // The x is no choice at the calendar and is passed over; M opens the question for a day.
  line.Type("xM");
  line.Type("9\r");   // after today
  line.Type("2\r");   // played
  line.Type("31\r");  // above 30: asked again at once
  line.Type("x\r");   // not a number
  line.Type("3\r");
  ASSERT_EQ(Run(MakeUpDays), -1);
  EXPECT_EQ(PlayingDay(), 3);
  EXPECT_EQ(GamesLeftNow(), 2);
  EXPECT_FALSE(MakingUp());
  std::string out = line.TakeOutput();
  auto count = [&](const std::string& what) {
    size_t n = 0;
    // Stepping one past the start of a hit keeps find from returning the same hit again.
    for (size_t at = 0; (at = out.find(what, at)) != std::string::npos; ++at) ++n;
    return n;
  };
  // 9 and x bring this message and 2 brings the next one; 31 brings neither.
  EXPECT_EQ(count(" Invalid Date. Try again. "), 2u);
  EXPECT_EQ(count(" That day has been played! "), 1u);
  EXPECT_EQ(count("Please select a "), 3u);
  EXPECT_EQ(count("Making up the 3rd day of the month!"), 1u);
  EXPECT_EQ(CurrentPlayer().GamesLeft[2], 2);  // nothing is used up before a game starts
}

TEST_F(Allowance, NothingToMakeUpGoesToTheHighScoreQuestion) {
  Config().BulletinsOn = true;
  Config().AsciiBulletin = "LNROLL.ASC";
  TodayDay() = 1;
  CurrentPlayer().GamesLeft[0] = 0;
  // Today is the 1st, so there is no earlier day to offer. The small m works like M, and n answers
  // the high score question.
  line.Type("mn");
  EXPECT_EQ(Run(MakeUpDays), 0);
  EXPECT_NE(line.TakeOutput().find(" You have none to make up! "), std::string::npos);
  EXPECT_TRUE(test::Exists("LNROLL.ASC"));
}

TEST_F(Allowance, OnTheThirtyFirstOnlyThirtyDaysCount) {
  TodayDay() = 31;
  // Days 1 to 30 are used up, and that alone must leave nothing to make up on the 31st.
  for (int d = 0; d < 30; ++d) CurrentPlayer().GamesLeft[static_cast<size_t>(d)] = 0;
  line.Type("Mn");
  EXPECT_EQ(Run(MakeUpDays), 0);
  EXPECT_NE(line.TakeOutput().find(" You have none to make up! "), std::string::npos);
}

TEST_F(Allowance, QuitFromTheCalendarEndsTheRun) {
  TodayDay() = 4;
  line.Type("qn");
  EXPECT_EQ(Run(MakeUpDays), 0);
}

}  // namespace
}  // namespace lnr
