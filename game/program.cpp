#include "game/program.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "door/command_line.h"
#include "door/door_config.h"
#include "door/door_io.h"
#include "door/local/ascii.h"
#include "door/local/console.h"
#include "door/local/version.h"
#include "door/monitor/monitor_server.h"
#include "door/startup.h"
#include "door/supervision.h"
#include "door/sysop_log.h"
#include "game/game_driver.h"
#include "game/game_keys.h"
#include "game/game_state.h"
#include "game/lane.h"
#include "game/pin_action.h"
#include "game/replay.h"
#include "game/scorecard.h"
#include "game/scoring.h"
#include "game/throw_control.h"
#include "game/watch.h"
#include "league/league_board.h"
#include "league/league_calls.h"
#include "league/league_exchange.h"
#include "players/allowance.h"
#include "players/banter.h"
#include "players/bulletins.h"
#include "players/player_file.h"
#include "players/player_identify.h"
#include "players/playing_day.h"
#include "players/replay_file.h"
#include "players/replay_menu.h"
#include "players/speed_files.h"
#include "players/standings.h"
#include "players/winners.h"
#include "screens/templates.h"

namespace lnr {

namespace {

constexpr uint8_t kEnter = 13;

// The end-of-game rows on display, written again when a sysop chat ends in the full redraw
// (which blanks rows 8-10 and the final score).
std::function<void()> dialogueRows;

void ShowDialogueRows(std::function<void()> rows) {
  dialogueRows = std::move(rows);
  if (dialogueRows) dialogueRows();
}

// Reads keys until one of the two given (upper-cased) arrives.
uint8_t ReadOneOf(uint8_t a, uint8_t b) {
  for (;;) {
    uint8_t key = UpperAsciiKey(DoorReadKey());
    if (key == a || key == b) return key;
  }
}

const std::string kRule3 = "\xC4\xC4\xC4";  // ───

void ClearMessageRows(int width) {
  for (int row = 8; row <= 10; ++row) DoorWriteAt(15, 7, {.row = row, .col = 48}, std::string(width, ' '));
}

void DrawMainScreen() {
  DrawTemplate(Config().PinStyleOne ? TemplateId::MainScreenPinOne : TemplateId::MainScreen);
  DrawTemplate(TemplateId::TitleOverlay);
  DrawWatchMenuEntry();
  DoorSetColorAt(15, 0, {.row = 24, .col = 1});
}

// The "Make Selection" header of the menu box on row 8.
void RestoreMenuHeader() {
  DoorWriteAt(4, 7, {.row = 8, .col = 49}, kRule3);
  DoorWriteAt(6, 7, {.row = 8, .col = 52}, "\xCD");
  DoorWriteAt(12, 7, {.row = 8, .col = 53}, "\xCD");
  DoorWriteAt(1, 7, {.row = 8, .col = 54}, " Make Selection ");
  DoorWriteAt(12, 7, {.row = 8, .col = 70}, "\xCD");
  DoorWriteAt(6, 7, {.row = 8, .col = 71}, "\xCD");
  DoorWriteAt(4, 7, {.row = 8, .col = 72}, kRule3);
}

[[noreturn]] void QuitFromMenu() {
  ShowClosingScreen();
  WriteBulletins();
  DoorClearScreen();
  DoorExit(0);
}

void ConfirmMenuQuit() {
  DoorWriteAt(4, 7, {.row = 8, .col = 49}, kRule3);
  DoorWriteAt(4, 7, {.row = 8, .col = 52}, " Are you Sure [Y/N] ");
  DoorWriteAt(4, 7, {.row = 8, .col = 72}, kRule3);
  if (ReadOneOf('Y', 'N') == 'Y') QuitFromMenu();
  RestoreMenuHeader();
}

// A game begun on the main screen (from the menu or a chosen make-up day): the menu box
// gives way to the player panel.
[[noreturn]] void StartGameOnMainScreen() {
  ClearMessageRows(29);
  ShowPlayerPanel();
  PlayGame();
}

[[noreturn]] void StartGameFromMenu() {
  if (PlayedOutToday()) {
    DoorWriteAt(15, 7, {.row = 8, .col = 48}, " You have already Played for ");
    DoorWriteAt(15, 7, {.row = 9, .col = 48}, " today. Taking you straight  ");
    DoorWriteAt(15, 7, {.row = 10, .col = 48}, " to MakeUp Days...           ");
    PlayedOutToday() = false;
    DoorDelay(MessageDelay());
    MakeUpDays();
  }
  StartGameOnMainScreen();
}

// Stands the practice rack again, as before every practice ball.
void FreshPracticeRack() {
  GameState& g = Game();
  g.PinHit.fill(false);
  g.PinDown.fill(false);
  g.LeftGutter = false;
  g.RightGutter = false;
}

}  // namespace

std::string DoorTitle() { return std::string(kDoorTitleText); }

void AnsiCheck() {
  if (Caller().GraphicsMode != 1) return;
  DoorClearScreen();
  DoorWriteLine("You are set as a \"Black-and-White\" user on this system.");
  DoorWriteLine(DoorTitle() + " uses ANSI Only.  Due to the graphic nature of");
  DoorWriteLine("this game, you MUST have ANSI.SYS (or equivalent) installed");
  DoorWriteLine("on your system. To test this please answer Y or N to the");
  DoorWriteLine("following... ");
  DoorWriteLine("Can you see these colors?... \x1B[1;31mRED   \x1B[1;33mYELLOW   \x1B[1;32mGREEN");
  DoorWriteLine(std::string(31, ' '));
  DoorWriteLine("\x1B[0m[Y]es - Continue and Play " + DoorTitle() + std::string(42, ' '));
  DoorWriteLine("[N]o - Abort the game and go back to the board");
  if (ReadOneOf('Y', 'N') == 'N') {
    DoorClearScreen();
    DoorExit(0);
  }
}

void MainMenu() {
  DrawMainScreen();
  Flags().GameStrikeCount = 0;
  Flags().GameSpareCount = 0;
  Flags().InGame = false;
  for (;;) {
    NoteActivity("main menu");
    switch (UpperAsciiKey(DoorReadKey())) {
      case 'S': StartGameFromMenu();
      case 'H':
        SavePlayer();
        NoteActivity("standings");
        StandingsMenu();
        StandingsBoardShown() = false;
        CheckMonthRollover();
        DrawMainScreen();
        break;
      case 'I':
        NoteActivity("instructions");
        ShowInstructions();
        Flags().PracticeExit = false;
        PracticeThrows();
        DrawTemplate(TemplateId::MenuBox);
        DrawWatchMenuEntry();
        Flags().PracticeMode = false;
        break;
      case 'Q': ConfirmMenuQuit(); break;
      case 'W':
        if (Config().watchingOn) WatchFromMenu(DrawMainScreen);
        break;
      default: break;
    }
  }
}

void PracticeThrows() {
  GameState& g = Game();
  g.Ball = 1;
  Flags().PracticeMode = true;
  DoorWriteAt(0, 7, {.row = 20, .col = 33}, "              [ ]");
  DoorWriteAt(14, 7, {.row = 20, .col = 48}, "X");
  DoorWriteAt(1, 7, {.row = 20, .col = 51}, "Exit");
  for (int n = 1; n <= 4; ++n) {
    FreshPracticeRack();
    DoorWriteAt(15, 7, {.row = 18, .col = 51}, std::to_string(5 - n));
    PlaceBall();
    RunCurveBar();
    if (Flags().PracticeExit) {
      ShowPinFall();
      RedrawRack();
      CleanLane();
      DoorWriteAt(6, 6, {.row = 22, .col = 3}, std::string(17, ' '));
      return;
    }
    RollBall();
    PinAction();
    ShowPinFall();
    DoorDelay(1500);
    RedrawRack();
    CleanLane();
  }
}

void EndOfGame(const GameRecord* record) {
  const int16_t score = Game().Total[10];
  const auto finalScore = [score] { ShowFinalScore(score); };
  finalScore();
  NoteActivity("end of game");
  RecordGameResult(score);
  if (record) KeepReplay(*record);  // after the result: a crash between loses only the replay
  LeagueAfterGame();
  // Each piece carries its own colour and place: the door's colour memory is not kept in
  // step by the positioned writes, so a bare colour change could be skipped.
  ShowDialogueRows([score, finalScore] {
    finalScore();
    const std::string points = std::to_string(score) + " points ";
    DoorWriteAt(15, 7, {.row = 8, .col = 50}, points);
    DoorWriteAt(14, 7, {.row = 8, .col = 50 + static_cast<int>(points.size())}, DisplayName());
    const std::string averageLead = "Your average is: [";
    const std::string average = std::to_string(CurrentPlayer().Average);
    const int averageCol = 50 + static_cast<int>(averageLead.size());
    DoorWriteAt(15, 7, {.row = 9, .col = 50}, averageLead);
    DoorWriteAt(0, 7, {.row = 9, .col = averageCol}, average);
    DoorWriteAt(15, 7, {.row = 9, .col = averageCol + static_cast<int>(average.size())}, "]");
    DoorWriteAt(8, 7, {.row = 10, .col = 50}, "    Press [Enter]    ");
  });
  while (DoorReadKey() != kEnter) {
  }

  if (GamesLeftNow() != 0) {
    SavePlayer();
    ShowDialogueRows([finalScore, left = std::to_string(GamesLeftNow())] {
      finalScore();
      DoorWriteAt(15, 7, {.row = 8, .col = 50}, "You have ");
      DoorWriteAt(14, 7, {.row = 8, .col = 59}, left);
      // The words follow the figure, so a count of 10 or more is not cut to its first digit.
      DoorWriteAt(15, 7, {.row = 8, .col = 59 + static_cast<int>(left.size())}, " game(s) Left.    ");
      DoorWriteAt(15, 7, {.row = 9, .col = 50}, "  Play Another [Y/N]?     ");
      DoorWriteAt(15, 7, {.row = 10, .col = 50}, std::string(25, ' '));
    });
    const uint8_t answer = ReadOneOf('Y', 'N');
    ShowDialogueRows(nullptr);
    if (answer == 'Y') {
      CleanLane();
      RedrawRack();
      DrawTemplate(TemplateId::ScorecardOnly);
      ClearMessageRows(29);
      Flags().GameStrikeCount = 0;
      Flags().GameSpareCount = 0;
      ShowPlayerPanel();
      PlayGame();
    }
    SeeHighScores(HighScoresLayout::PlayAnother);
  }
  ShowDialogueRows(nullptr);
  DoorWriteAt(15, 7, {.row = 8, .col = 48}, std::string(30, ' '));
  DoorWriteAt(4, 7, {.row = 9, .col = 48}, std::string(30, ' '));
  DoorWriteAt(4, 7, {.row = 10, .col = 48}, std::string(30, ' '));
  MakeUpDays();
  StartGameOnMainScreen();
}

void SalvageAndRecordGame() {
  RecordGameResult(SalvageInterruptedGame(Interrupted(Game())));
  SavePlayer();
  LeagueAfterGame();
}

// What a node killed during a save left beside the other files the door replaces under a
// lock (the player file's and the winners' are removed by its tidy-up).
void RemoveLeftoverTemporaries() {
  const DoorConfig& c = Config();
  RemoveStaleTemporaries(kBanterWallFile, kBanterWallFile);
  RemoveStaleTemporaries(kCensorFile, kCensorFile);
  RemoveStaleTemporaries(kMessageDelayFile, kMessageDelayFile);
  for (const std::string& path :
       {c.AnsiBulletin, c.AsciiBulletin, LeagueBulletinPath(c.AnsiBulletin), LeagueBulletinPath(c.AsciiBulletin)})
    if (!path.empty()) RemoveStaleTemporaries(path, kBulletinsLock);
  // The web files are replaced at their names, whatever a link there leads to.
  for (const std::string& path : {c.htmlBulletin, c.jsonBulletin})
    if (!path.empty()) RemoveStaleTemporaries(path, kBulletinsLock, TemporaryPlace::Name);
}

void RegisterDoorHooks() {
  DoorHooks& h = Hooks();
  h.SavePlayer = [] {
    EndAnyReplay();  // the caller's own record, not the bowler's of a replay
    SavePlayer();
  };
  h.RedrawGameScreen = [] {
    RedrawGameScreen();
    RedrawPlacedBall();  // a chat during the placement leaves the ball where the player put it
    if (dialogueRows) {
      DoorWriteAt(0, 6, {.row = 22, .col = 11}, " ");  // the game is over: no ball waits on the approach
      dialogueRows();
    }
  };
  ReplayBowlerHook() = [](const GameRecord& record, int faster) { return BowlReplay(record, faster); };
  h.drawTimeoutFrame = [] { DrawTemplate(TemplateId::MessageBox); };
  h.InGame = [] { return Flags().InGame; };
  h.LaneScreenUp = [] { return Flags().LaneScreenUp; };
  h.whileWaiting = ServeWatchersAtApproach;
  // The idle-out scores a game left half-way; a finished game was recorded at its end.
  h.inactivityEnd = [] {
    EndAnyReplay();
    if (Flags().InGame && !Game().GameOver) SalvageAndRecordGame();
    SavePlayer();
  };
}

void RunProgram(int argc, char** argv) {
  SetDoorArguments(argc, argv);
  RegisterLeagueCalls();  // the /LEAGUE run turns the month too
  if (DoorCommandLine().leagueRun) {
    StartSysopLog();
    DoorExit(RunLeagueEvent());
  }
  DoorStart("LNROLL.CTL");
  RegisterDoorHooks();
  StartMonitorServer();
  NoteActivity("logging on");
  LocalSetStatusColours(0, 7);
  Session().LocalAnsiActive = true;
  DoorClearScreen();
  NewPlayerFileCreated() = false;
  AnsiCheck();
  FormatCallerName();
  CheckMonthRollover();
  TidyPlayerFile();
  LeagueAtStartup();
  RemoveLeftoverTemporaries();
  IdentifyPlayer();
  LoadPlayer();
  NoteShownName(DisplayName());
  LoadSpeedSettings();
  StartupDayGreeting();
  MainMenu();
}

}  // namespace lnr
