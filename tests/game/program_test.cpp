// The program's flow: the colour test, the main menu and its quit confirmation, the practice
// throws after the instructions, and the end-of-game dialogue.
#include <gtest/gtest.h>

#include <string>

#include "game/program.h"
#include "players/player_file.h"
#include "players/standings.h"
#include "program_fixture.h"
#include "support/golden_screen.h"
#include "support/scratch_dir.h"

namespace lnr {
namespace {

using testing::ProgramFixture;

class ProgramTest : public ProgramFixture {
 protected:
  test::ScratchDir dir;
};

TEST_F(ProgramTest, ColourTestOnlyForPlainTextCallers) {
  Caller().GraphicsMode = 3;
  EXPECT_EQ(Run([] { AnsiCheck(); }), kReturned);
  EXPECT_EQ(line.output, "");
}

TEST_F(ProgramTest, ColourTestIgnoresOtherKeysAndContinuesOnY) {
  Caller().GraphicsMode = 1;
  line.Type("xq\ry");
  EXPECT_EQ(Run([] { AnsiCheck(); }), kReturned);
  EXPECT_TRUE(line.Done());
  const std::string title = "LaNeRoLLeR/v1.01";
  EXPECT_TRUE(Sent("You are set as a \"Black-and-White\" user on this system.\r\n" + title +
                   " uses ANSI Only.  Due to the graphic nature of\r\n"));
  EXPECT_TRUE(Sent("Can you see these colors?... \x1B[1;31mRED   \x1B[1;33mYELLOW   \x1B[1;32mGREEN\r\n" +
                   std::string(31, ' ') + "\r\n\x1B[0m[Y]es - Continue and Play " + title + std::string(42, ' ') +
                   "\r\n[N]o - Abort the game and go back to the board\r\n"));
}

TEST_F(ProgramTest, ColourTestNEndsTheRunAtOnce) {
  Caller().GraphicsMode = 1;
  line.Type("n");
  EXPECT_EQ(Run([] { AnsiCheck(); }), 0);
  EXPECT_TRUE(Sent("[N]o - Abort the game and go back to the board\r\n\x1B[2J"));
}

TEST_F(ProgramTest, MenuQuitRefusedRestoresTheHeaderAndYEndsOnTheClosingScreen) {
  line.Type("z9QNQY");
  EXPECT_EQ(Run([] { MainMenu(); }), 0);
  ASSERT_EQ(line.keyAt.size(), 6u);

  Console menu = ScreenAtKey(0);
  EXPECT_EQ(Text(menu, 8, 49, 26), "\xC4\xC4\xC4\xCD\xCD Make Selection \xCD\xCD\xC4\xC4\xC4");

  Console asking = ScreenAtKey(3);  // when N was read
  EXPECT_EQ(Text(asking, 8, 49, 26), "\xC4\xC4\xC4 Are you Sure [Y/N] \xC4\xC4\xC4");
  EXPECT_EQ(Fore(asking, 8, 49), 4);
  EXPECT_EQ(Back(asking, 8, 60), 7);

  Console restored = ScreenAtKey(4);  // the second Q
  EXPECT_EQ(Text(restored, 8, 49, 26), Text(menu, 8, 49, 26));
  struct Piece {
    int col, fore;
  };
  for (Piece p : {Piece{49, 4}, Piece{52, 6}, Piece{53, 12}, Piece{55, 1}, Piece{70, 12}, Piece{71, 6}, Piece{72, 4}})
    EXPECT_EQ(Fore(restored, 8, p.col), p.fore) << "column " << p.col;

  EXPECT_TRUE(Sent("SIMPLY the BEST Bowling Game EVER!"));
  EXPECT_TRUE(Sent("Big - Lanes"));
}

TEST_F(ProgramTest, MenuQuitWritesBulletinsOnlyWhenSwitchedOn) {
  Config().AnsiBulletin = "LNRA.ANS";
  Config().AsciiBulletin = "LNRA.ASC";
  line.Type("QY");
  EXPECT_EQ(Run([] { MainMenu(); }), 0);
  EXPECT_FALSE(test::Exists("LNRA.ANS"));

  line = testing::ScriptLine{};
  ResetExitSequence();
  Config().BulletinsOn = true;
  line.Type("QY");
  EXPECT_EQ(Run([] { MainMenu(); }), 0);
  EXPECT_TRUE(test::Exists("LNRA.ANS"));
  EXPECT_TRUE(test::Exists("LNRA.ASC"));
}

TEST_F(ProgramTest, InstructionsThenFourPracticeBallsCountingDown) {
  // A month already under way: no practice ball may change any of it.
  PlayerRecord& p = CurrentPlayer();
  p.TotalPins = 900, p.HighGame = 180, p.Average = 150, p.Games = 6, p.Spares = 9, p.Strikes = 7;
  p.Gutters = 3, p.Balls = 110;
  const PlayerRecord before = p;
  // Seven pages wait for Enter; each practice ball is released and left to the full bar,
  // which hooks it into the gutter.
  line.Type("I\r\r\r\r\r\r\r    QY");
  EXPECT_EQ(Run([] { MainMenu(); }), 0);
  ASSERT_EQ(line.keyAt.size(), 14u);
  Console page6 = ScreenAtKey(6);  // the Enter that leaves page 6
  EXPECT_EQ(Text(page6, 16, 26, 52), "They may be turned off by pressing [C]" + std::string(14, ' '));
  EXPECT_EQ(Text(page6, 17, 26, 37), "to disable after the game is started.");
  for (size_t ball = 0; ball < 4; ++ball) {
    Console s = ScreenAtKey(8 + ball);
    EXPECT_EQ(Text(s, 18, 51, 1), std::to_string(4 - ball)) << ball;
    EXPECT_EQ(Text(s, 17, 43, 17), "\"Practice Throws\"");
    EXPECT_EQ(Text(s, 20, 47, 9), "[X] Exit ");
  }
  Console back = ScreenAtKey(12);
  EXPECT_NE(back.screen.RowText(8).find(" Make Selection "), std::string::npos);
  EXPECT_FALSE(Flags().PracticeMode);
  // Practice balls are never counted, gutters included.
  const struct {
    const char* name;
    int16_t PlayerRecord::*field;
  } counters[] = {{"TotalPins", &PlayerRecord::TotalPins}, {"HighGame", &PlayerRecord::HighGame},
                  {"Average", &PlayerRecord::Average},     {"Games", &PlayerRecord::Games},
                  {"Spares", &PlayerRecord::Spares},       {"Strikes", &PlayerRecord::Strikes},
                  {"Gutters", &PlayerRecord::Gutters},     {"Balls", &PlayerRecord::Balls}};
  for (const auto& c : counters) EXPECT_EQ(CurrentPlayer().*c.field, before.*c.field) << c.name;
  EXPECT_EQ(CurrentPlayer().GamesLeft, before.GamesLeft);
  EXPECT_EQ(CurrentPlayer().LastPlayed, before.LastPlayed);
}

TEST_F(ProgramTest, InstructionPagesWaitForEnterEach) {
  line.Type("I\r\r\r\r\r\r\rxQY");
  EXPECT_EQ(Run([] { MainMenu(); }), 0);
  struct Seen {
    const char* name;
    size_t key;  // the Enter that leaves the page
    int row, col;
    std::string text;
    int fore;
  };
  const Seen pages[] = {
      {"page 1 title", 1, 13, 26, "             Welcome to LaNeRoLLeR", 14},
      {"page 1 text", 1, 20, 26, "numeric keypad arrow keys.", 0},
      {"page 2 heading", 2, 12, 39, " HOW TO ROLL THE BALL ", 1},
      {"page 2 arrows", 2, 16, 26, "                   <\xC4\xC4   O   \xC4\xC4>", 0},
      {"page 3 blue line", 3, 13, 26, "If the straight ball option is enabled, you can", 1},
      {"page 4 heading", 4, 12, 39, " HOW TO USE THE POWER BAR ", 1},
      {"page 5 heading", 5, 12, 35, "POWER BAR VERSUS BALL MOVEMENT", 1},
      {"page 5 straight", 5, 14, 36, "\xB3\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1        \xB3 Straight throw", 0},
      {"page 5 hook left", 5, 20, 36, "\xB3\xB1\xB1\xB1\xB1              \xB3 Hook left", 0},
      {"page 5 prompt", 5, 22, 45, "  Press [Enter] ", 0},
      {"page 6 yellow", 6, 18, 26, "We hope that you now know how to play. If not,", 14},
      {"page 7 help", 7, 16, 26, "Also check out the [H]elp inside the game.", 0},
      {"page 7 prompt", 7, 22, 45, " Press [Enter] ", 1},
  };
  for (const Seen& p : pages) {
    Console s = ScreenAtKey(p.key);
    EXPECT_EQ(Text(s, p.row, p.col, p.text.size()), p.text) << p.name;
    EXPECT_EQ(Fore(s, p.row, p.col + 2), p.fore) << p.name;
    EXPECT_EQ(Back(s, p.row, p.col + 2), 7) << p.name;
  }
  for (int row = 13; row <= 21; ++row) {
    Console s = ScreenAtKey(5);
    EXPECT_NE(Text(s, row, 36, 1), " ") << "left edge of the bars, row " << row;
    EXPECT_NE(Text(s, row, 55, 1), " ") << "right edge of the bars, row " << row;
  }
}

TEST_F(ProgramTest, XAtThePracticePlacementEndsThePractice) {
  line.Type("I\r\r\r\r\r\r\rxQY");
  EXPECT_EQ(Run([] { MainMenu(); }), 0);
  Console back = ScreenAtKey(9);  // the Q after the practice
  EXPECT_NE(back.screen.RowText(8).find(" Make Selection "), std::string::npos);
  EXPECT_EQ(Text(back, 22, 3, 17), std::string(17, ' '));
}

// A finished game of 87 with games left: the dialogue, then N to "Play Another" leads to
// the high-score question and the end.
TEST_F(ProgramTest, EndOfGameWithGamesLeftOffersAnotherGame) {
  Game().Total[10] = 87;
  Game().GameOver = true;
  CurrentPlayer().Name = "Zed Lane";
  CurrentPlayer().Games = 1;
  GamesLeftNow() = 2;
  line.Type("x\rqNn");
  EXPECT_EQ(Run([] { EndOfGame(); }), 0);
  EXPECT_EQ(CurrentPlayer().TotalPins, 87);
  EXPECT_EQ(CurrentPlayer().HighGame, 87);
  EXPECT_EQ(CurrentPlayer().Average, 87);

  Console result = ScreenAtKey(0);
  EXPECT_EQ(Text(result, 5, 74, 2), "87");
  EXPECT_EQ(Text(result, 8, 50, 14), "87 points Zed ");
  EXPECT_EQ(Fore(result, 8, 60), 14);
  EXPECT_EQ(Text(result, 9, 50, 21), "Your average is: [87]");
  EXPECT_EQ(Text(result, 10, 50, 21), "    Press [Enter]    ");
  EXPECT_EQ(Fore(result, 10, 54), 8);

  Console another = ScreenAtKey(2);
  EXPECT_EQ(Text(another, 8, 50, 28), "You have 2 game(s) Left.    ");
  EXPECT_EQ(Fore(another, 8, 59), 14);
  EXPECT_EQ(Text(another, 9, 50, 26), "  Play Another [Y/N]?     ");

  Console question = ScreenAtKey(4);
  EXPECT_NE(question.screen.RowText(8).find("See High Scores"), std::string::npos);
}

// A two-digit count of games left is shown whole: the words follow the figure.
TEST_F(ProgramTest, EndOfGameShowsATwoDigitCountOfGamesLeftWhole) {
  Game().Total[10] = 87;
  Game().GameOver = true;
  GamesLeftNow() = 14;
  line.Type("\rNn");
  EXPECT_EQ(Run([] { EndOfGame(); }), 0);
  Console another = ScreenAtKey(1);
  EXPECT_EQ(Text(another, 8, 50, 29), "You have 14 game(s) Left.    ");
  EXPECT_EQ(Fore(another, 8, 59), 14);
  EXPECT_EQ(Fore(another, 8, 60), 14);
  EXPECT_EQ(Fore(another, 8, 62), 15);
}

// A sysop chat while the dialogue waits ends in the full redraw; the dialogue's rows and the
// final score come back with it.
TEST_F(ProgramTest, EndOfGameRowsComeBackAfterASysopChat) {
  RegisterDoorHooks();
  Flags().InGame = true;
  Flags().LaneScreenUp = true;
  Game().Total[10] = 87;
  Game().GameOver = true;
  GamesLeftNow() = 2;
  for (int key : {0, 60, 27}) keyboard.keys.push_back(key);  // F2, then ESC ends the chat
  line.Type("\rNn");
  EXPECT_EQ(Run([] { EndOfGame(); }), 0);
  Console afterChat = ScreenAtKey(0);
  EXPECT_EQ(Text(afterChat, 5, 74, 2), "87");
  EXPECT_EQ(Text(afterChat, 8, 50, 10), "87 points ");
  EXPECT_EQ(Text(afterChat, 10, 50, 21), "    Press [Enter]    ");
  EXPECT_EQ(Text(afterChat, 22, 3, 17), std::string(17, ' ')) << "no ball waits on the approach";
}

// Y to "Play Another": the same screen with an empty scorecard and fresh counters, and the
// next game waits for its first ball.
TEST_F(ProgramTest, PlayAnotherStartsAFreshGameOnTheSameScreen) {
  Game().Total[10] = 87;
  Game().Total[1] = 9;
  Game().GameOver = true;
  Flags().GameStrikeCount = 3;
  Flags().GameSpareCount = 2;
  CurrentPlayer().Games = 1;
  GamesLeftNow() = 2;
  line.Type("\ry");
  EXPECT_EQ(Run([] { EndOfGame(); }), kScriptRanOut);  // waiting at the first ball
  EXPECT_EQ(GamesLeftNow(), 1);
  EXPECT_EQ(Flags().GameStrikeCount, 0);
  EXPECT_EQ(Flags().GameSpareCount, 0);
  EXPECT_EQ(Game().Total[1], 0);
  Console fresh = ScreenAtKey(2);
  EXPECT_EQ(Text(fresh, 5, 26, 2), "  ");
  EXPECT_EQ(Text(fresh, 8, 48, 29), std::string(29, ' '));
  EXPECT_EQ(Text(fresh, 20, 70, 1), "0");
  EXPECT_EQ(Text(fresh, 22, 11, 1), "O");
}

TEST_F(ProgramTest, StartFromTheMenuWithTodayPlayedOutGoesToTheMakeUpDays) {
  PlayedOutToday() = true;
  line.Type("sq");
  EXPECT_EQ(Run([] { MainMenu(); }), kScriptRanOut);  // at the see-high-scores question
  EXPECT_TRUE(Sent(" You have already Played for "));
  EXPECT_TRUE(Sent(" today. Taking you straight  "));
  EXPECT_FALSE(PlayedOutToday());
  EXPECT_NE(ScreenAtKey(1).screen.Text().find("Make-Up Days"), std::string::npos);
}

TEST_F(ProgramTest, StartFromTheMenuShowsThePanelAndWaitsForTheFirstBall) {
  GamesLeftNow() = 2;
  line.Type("xs");
  EXPECT_EQ(Run([] { MainMenu(); }), kScriptRanOut);
  EXPECT_TRUE(Flags().InGame);
  EXPECT_EQ(GamesLeftNow(), 1);
  Console game = ScreenAtKey(2);
  EXPECT_NE(game.screen.Text().find("Player Information"), std::string::npos);
  EXPECT_EQ(Text(game, 8, 48, 29), std::string(29, ' '));
}

TEST_F(ProgramTest, EndOfTheLastGameGoesToTheMakeUpDays) {
  Game().Total[10] = 120;
  Game().GameOver = true;
  CurrentPlayer().Games = 1;
  GamesLeftNow() = 0;
  line.Type("\rqn");
  EXPECT_EQ(Run([] { EndOfGame(); }), 0);
  Console calendar = ScreenAtKey(1);
  EXPECT_NE(calendar.screen.Text().find("Make-Up Days"), std::string::npos);
  EXPECT_EQ(calendar.screen.Text().find("Play Another"), std::string::npos);
}

TEST_F(ProgramTest, AMadeUpDayFromTheEndOfGameStartsTheNextGame) {
  Game().Total[10] = 50;
  Game().GameOver = true;
  CurrentPlayer().Games = 1;
  CurrentPlayer().GamesLeft.fill(0);
  CurrentPlayer().GamesLeft[0] = 2;  // day 1 not played
  TodayDay() = 3;
  PlayingDay() = 3;
  GamesLeftNow() = 0;
  line.Type("\rm1\r");
  EXPECT_EQ(Run([] { EndOfGame(); }), kScriptRanOut);  // waiting at the new game's first ball
  EXPECT_TRUE(Sent("Making up the "));
  EXPECT_EQ(PlayingDay(), 1);
  EXPECT_EQ(GamesLeftNow(), 1);
  EXPECT_TRUE(Flags().InGame);
  EXPECT_FALSE(Game().GameOver);
  // The game is played beside the player panel, not over the menu box of the main screen.
  Console game = ScreenAtKey(line.keyAt.size());
  EXPECT_NE(game.screen.Text().find("Player Information"), std::string::npos);
  EXPECT_EQ(Text(game, 8, 48, 29), std::string(29, ' '));
  EXPECT_EQ(game.screen.Text().find("Make Selection"), std::string::npos);
}

// The same from the main menu when today is played out: the chosen day's game gets the panel.
TEST_F(ProgramTest, AMadeUpDayFromTheMenuStartsTheGameBesideThePanel) {
  PlayedOutToday() = true;
  CurrentPlayer().GamesLeft.fill(0);
  CurrentPlayer().GamesLeft[1] = 1;  // day 2 not played
  TodayDay() = 5;
  PlayingDay() = 5;
  line.Type("sm2\r");
  EXPECT_EQ(Run([] { MainMenu(); }), kScriptRanOut);  // waiting at the first ball
  EXPECT_EQ(PlayingDay(), 2);
  EXPECT_TRUE(Flags().InGame);
  Console game = ScreenAtKey(line.keyAt.size());
  EXPECT_NE(game.screen.Text().find("Player Information"), std::string::npos);
  EXPECT_EQ(Text(game, 8, 48, 29), std::string(29, ' '));
  EXPECT_EQ(game.screen.Text().find("Make Selection"), std::string::npos);
}

// The end-of-game line keeps its colours whatever colour the door last remembered (a second
// game's end finds yellow or black there from the first).
TEST_F(ProgramTest, EndOfGameColoursHoldWhateverTheDoorRemembered) {
  struct Case {
    const char* name;
    uint8_t fore, back;
  } cases[] = {{"start of the run", 7, 0},
               {"yellow remembered", 14, 7},
               {"black remembered", 0, 7},
               {"white remembered", 15, 7}};
  for (const Case& c : cases) {
    line = testing::ScriptLine{};
    Game() = GameState{};
    Game().Total[10] = 87;
    Game().GameOver = true;
    CurrentPlayer() = PlayerRecord{};
    CurrentPlayer().Name = "Zed Lane";
    CurrentPlayer().Games = 1;
    GamesLeftNow() = 1;
    ResetExitSequence();
    Session().CurrentFore = c.fore;
    Session().CurrentBack = c.back;
    line.Type("\r");
    Run([] { EndOfGame(); });
    Console result = ScreenAtKey(0);
    EXPECT_EQ(Text(result, 8, 50, 14), "87 points Zed ") << c.name;
    EXPECT_EQ(Fore(result, 8, 50), 15) << c.name;
    EXPECT_EQ(Fore(result, 8, 60), 14) << c.name;
    EXPECT_EQ(Fore(result, 8, 62), 14) << c.name;
    EXPECT_EQ(Text(result, 9, 50, 21), "Your average is: [87]") << c.name;
    EXPECT_EQ(Fore(result, 9, 67), 15) << c.name;
    EXPECT_EQ(Fore(result, 9, 68), 0) << c.name;
    EXPECT_EQ(Fore(result, 9, 70), 15) << c.name;
    EXPECT_EQ(Back(result, 9, 70), 7) << c.name;
  }
}

TEST_F(ProgramTest, StandingsFromTheMenuComeBackToTheMenu) {
  line.Type("hxQY");
  EXPECT_EQ(Run([] { MainMenu(); }), 0);
  EXPECT_TRUE(Sent("ScOReBOaRD"));
  Console back = ScreenAtKey(2);  // the Q after the standings
  EXPECT_NE(back.screen.RowText(8).find(" Make Selection "), std::string::npos);
  EXPECT_NE(back.screen.Text().find("Presents:"), std::string::npos);
  EXPECT_FALSE(StandingsBoardShown());
}

TEST_F(ProgramTest, IdleOutScoresOnlyAGameInProgress) {
  RegisterDoorHooks();
  CurrentPlayer().Games = 0;
  Flags().InGame = true;
  Game().Frame = 4;  // the fourth frame's first ball not thrown yet
  Game().Total[2] = 12;
  Game().Total[3] = 27;
  Hooks().inactivityEnd();
  EXPECT_EQ(CurrentPlayer().Games, 1);  // salvaged: an interrupted game counts as played
  EXPECT_EQ(CurrentPlayer().TotalPins, 27);
  EXPECT_EQ(CurrentPlayer().HighGame, 27);

  CurrentPlayer() = PlayerRecord{};
  Game().GameOver = true;  // a finished game was recorded at its end
  Hooks().inactivityEnd();
  EXPECT_EQ(CurrentPlayer().Games, 0);
}

// The main screen whole, every cell's glyph and colour, as the caller sees it at the menu.
TEST_F(ProgramTest, MainScreenMatchesItsGolden) {
  line.Type("Q");
  EXPECT_EQ(Run([] { MainMenu(); }), kScriptRanOut);
  EXPECT_TRUE(test::MatchesGolden(ScreenAtKey(0).screen, "game/golden/main_screen.txt"));
}

}  // namespace
}  // namespace lnr
