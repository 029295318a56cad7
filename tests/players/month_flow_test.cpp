// The players subsystem through a caller's visits, in the start-up order the program uses.

#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "door/door_config.h"
#include "players/allowance.h"
#include "players/player_identify.h"
#include "players/winners.h"
#include "screen_fixture.h"

namespace lnr {
namespace {

using test::PlayersScreen;

class MonthFlow : public PlayersScreen {
 protected:
  void SetUp() override {
    PlayersScreen::SetUp();
    Config().AliasAllowed = true;
    Config().GamesPerDay = "3";
    clock.now.day = 31;
  }
  // One run up to the main menu, as the program starts it.
  void StartRun(const char* first, const char* last) {
    Caller().FirstName = first;
    Caller().LastName = last;
    NewPlayerFileCreated() = false;
    ASSERT_EQ(Run([] {
                FormatCallerName();
                CheckMonthRollover();
                TidyPlayerFile();
                IdentifyPlayer();
                LoadPlayer();
                StartupDayGreeting();
              }),
              -1);
  }
  // The player file's last write, on the test's calendar.
  void DatePlayerFile(int month, int day) {
    struct tm tm {};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    const time_t t = mktime(&tm);
    // Through the standard library: under Wine, 32-bit Windows' utime() with a 64-bit time_t
    // left a time the file did not give back.
    std::error_code error;
    std::filesystem::last_write_time(kPlayerFile,
                                     std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(t)),
                                     error);
    ASSERT_FALSE(error) << error.message();
  }
  // One game as the game counts it: day game and Games when frame 2 begins, then the result.
  void PlayOneGame(int score) {
    CountDayGame();
    AddToCounter(CurrentPlayer().Games, 1);
    --GamesLeftNow();
    RecordGameResult(score);
  }
};

TEST_F(MonthFlow, NewCallerPlaysAndComesBackThenTheMonthTurns) {
  line.Type("YPinWizard\r");
  StartRun("JOHN", "DOE");
  EXPECT_EQ(At(8, 20, 35), "Today is the 31st day of the month!");
  EXPECT_EQ(At(10, 20, 45), "You have 3 game(s) left to play for this day!");
  PlayOneGame(123);
  EXPECT_EQ(GamesLeftNow(), 2);

  std::vector<PlayerRecord> players = ReadPlayers();
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(test::ReadBytes(kPlayerFile).size(), 105u);
  EXPECT_EQ(players[0].Name, "John Doe");
  EXPECT_EQ(players[0].Alias, "PinWizard");
  EXPECT_EQ(players[0].LastPlayed, "03-31-2026");
  EXPECT_EQ(players[0].TotalPins, 123);
  EXPECT_EQ(players[0].HighGame, 123);
  EXPECT_EQ(players[0].Average, 123);
  EXPECT_EQ(players[0].Games, 1);
  EXPECT_EQ(players[0].GamesLeft[30], 2);
  EXPECT_EQ(players[0].GamesLeft[29], 3);

  // Second run the same day: welcomed back, two games left.
  pauseScreens.clear();
  Speed().MessageDelay = 2000;  // so the welcome is seen during its pause
  DatePlayerFile(3, 31);
  StartRun("john", "doe");
  ASSERT_FALSE(pauseScreens.empty());
  EXPECT_EQ(PauseRow(0, 9, 36, 13), "Welcome back!");
  EXPECT_EQ(At(10, 20, 12), "You have 2 g");
  EXPECT_EQ(PlayerIndex(), 0);

  // The next day is in the next month: the winners are kept and everyone starts afresh.
  DatePlayerFile(3, 31);
  clock.now.month = 4;
  clock.now.day = 1;
  line.Type("n");
  pauseScreens.clear();
  StartRun("John", "Doe");
  EXPECT_EQ(test::ReadBytes("LNRWIN.DAT").substr(0, 16), "PinWizard\r\n123\r\n");
  players = ReadPlayers();
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(players[0].Alias, "");  // asked again, answered N
  EXPECT_EQ(players[0].TotalPins, 0);
  EXPECT_TRUE(NewPlayerFileCreated());
  EXPECT_EQ(LocalConsole().screen.Text().find("Welcome back!"), std::string::npos);
  EXPECT_EQ(At(8, 20, 34), "Today is the 1st day of the month!");
}

}  // namespace
}  // namespace lnr
