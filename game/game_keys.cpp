/*
 * Answers the letter keys pressed during a game: HandleGameKey runs the action and tells its
 * caller whether the ball is back at its drawn starting place. Short prompts write over the
 * message box and put the cursor back. Full-screen views lower LaneScreenUp while the lane is
 * covered, then draw again what they hid.
 */
#include "game/game_keys.h"

#include <array>
#include <string>

#include "door/clock.h"
#include "door/door_config.h"
#include "door/door_io.h"
#include "door/local/ascii.h"
#include "door/local/console.h"
#include "door/monitor/monitor_server.h"
#include "door/supervision.h"
#include "game/game_state.h"
#include "game/lane.h"
#include "game/scorecard.h"
#include "game/scoring.h"
#include "game/throw_control.h"
#include "game/watch.h"
#include "players/banter.h"
#include "players/player_file.h"
#include "players/speed_files.h"
#include "players/standings.h"
#include "screens/templates.h"

namespace lnr {

namespace {

constexpr std::array<const char*, 8> kHints = {
    "Bowl everyday to become a champ!",
    "Bad ass game huh?",
    "Press \"O\" to check out more of the bowling alley!",
    "Press and hold ctl-3, alt-tab, del-shift to enable cheats!",
    "Try throwing a curve ball for higher scores!",
    "Press \"C\" to enable or disable commentary!",
    "Got something to say?  Press \"O\" for Bowlers Banter!",
    "Experiment to find your favorite spot on the lane!",
};

ScreenPos RememberCursor() { return {.row = LocalWhereY(), .col = LocalWhereX()}; }
void RestoreCursor(ScreenPos at) { DoorSetColorAt(0, 6, at); }

std::string Repeated(const char* piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

void DrawBallOnApproach() { DoorWriteAt(0, 6, {.row = 22, .col = 11}, "O"); }

void ViewStatistics() {
  Flags().LaneScreenUp = false;
  ShowStatistics();
  // The statistics covered the key-help panel; bring it back before play goes on.
  ShowPlayerPanel();
  DoorWriteAt(0, 7, {.row = 22, .col = 41}, Repeated("\xC4", 19));
  // The blanks cover columns 3 to 19, including the ball's column 11, so the ball has to be drawn
  // after them.
  DoorWriteAt(0, 6, {.row = 22, .col = 3}, std::string(17, ' '));
  DrawBallOnApproach();
  Flags().LaneScreenUp = true;
}

void VisitBanter() {
  DoorSetColor(7, 0);
  Flags().LaneScreenUp = false;
  NoteActivity("banter");
  RunBanter();
  NoteActivity("game, frame " + std::to_string(Game().Frame));
  DoorSetColor(7, 0);
  DoorClearScreen();
  Flags().LaneScreenUp = true;
  RedrawGameScreen();
}

// Q at the approach: Y scores the game so far and ends the run; N changes nothing.
void AskGameQuit() {
  DoorWriteAt(15, 7, {.row = 8, .col = 49}, "\xC4\xC4\xC4 Are you Sure [Y/N] \xC4\xC4\xC4");
  DoorWriteAt(14, 7, {.row = 9, .col = 49}, "Current Score will be Used!");
}

// The widths match the two prompt lines exactly, 26 and 27 characters; a longer prompt needs more
// blanks here or its tail stays on screen.
void ClearGameQuit(ScreenPos at) {
  DoorWriteAt(0, 7, {.row = 8, .col = 49}, std::string(26, ' '));
  DoorWriteAt(0, 7, {.row = 9, .col = 49}, std::string(27, ' '));
  RestoreCursor(at);
}

// Keys other than Y and N are swallowed and the question stays up. On Y the result is recorded
// before SavePlayer, so the save comes after the game's score has been handled.
void ConfirmGameQuit() {
  ScreenPos at = RememberCursor();
  AskGameQuit();
  for (;;) {
    uint8_t key = UpperAsciiKey(DoorReadKey());
    if (key == 'N') break;
    if (key == 'Y') {
      RecordGameResult(SalvageInterruptedGame(Interrupted(Game())));
      ShowClosingScreen();
      SavePlayer();
      DoorClearScreen();
      DoorExit(0);
    }
  }
  ClearGameQuit(at);
}

}  // namespace

// Draws the quit question and wipes it at once without reading a key, so the game goes on whatever
// is pressed.
void ShowRefusedQuit() {
  ScreenPos at = RememberCursor();
  AskGameQuit();
  DoorFlush();
  ClearGameQuit(at);
}

// Numbers run from 1 to 8 and anything else gives an empty hint. The 8 here, the array size and
// the draw in ShowHelpScreen must change together.
const char* HelpHint(int number) {
  if (number < 1 || number > 8) return "";
  return kHints[static_cast<size_t>(number - 1)];
}

// The state word starts at column 66 because the 17 characters before it begin at 49; 25 blanks
// then cover those plus the 8 of INACTIVE. CommentAfterBall reads the new setting after the next
// ball.
void ToggleCommentary() {
  ScreenPos at = RememberCursor();
  DoorWriteAt(15, 7, {.row = 8, .col = 49}, "Comments are now ");
  DoorConfig& cfg = Config();
  cfg.CommentaryOn = !cfg.CommentaryOn;
  DoorWriteAt(14, 7, {.row = 8, .col = 66}, cfg.CommentaryOn ? "ACTIVE" : "INACTIVE");
  DoorDelay(MessageDelay());
  DoorWriteAt(15, 7, {.row = 8, .col = 49}, std::string(25, ' '));
  RestoreCursor(at);
}

void ShowHelpScreen() {
  Flags().LaneScreenUp = false;
  DoorSetColorAt(0, 0, {.row = 1, .col = 1});
  DoorClearScreen();
  DrawTemplate(TemplateId::HelpScreen);
  // In a caller's own game DoorRandom is the recorder set by PlayGameBalls, so this draw passes
  // through it as well.
  DoorWriteAt(4, 7, {.row = 18, .col = 15}, HelpHint(DoorRandom().Next(8) + 1));
  while (UpperAsciiKey(DoorReadKey()) != 'X') {
  }
  Flags().LaneScreenUp = true;
  RedrawGameScreen();
}

void RedrawGameScreen() {
  const DoorConfig& cfg = Config();
  DrawTemplate(GameScreenTemplate(cfg.StraightAllowed, cfg.PinStyleOne));
  DoorSetColorAt(15, 7, {.row = 23, .col = 29});
  DoorSetColorAt(15, 0, {.row = 24, .col = 1});
  RedrawScorecard();
  for (int row = 8; row <= 10; ++row) DoorWriteAt(15, 7, {.row = row, .col = 48}, std::string(29, ' '));
  ShowPlayerPanel();
  const GameState& g = Game();
  // The template is drawn first and fallen pins are then blanked out of it. PinDown is empty
  // before a frame's first ball and holds that ball's pins before the second, so the rack comes
  // back as it stood.
  for (int pin = 1; pin <= 10; ++pin)
    if (g.PinDown[static_cast<size_t>(pin)]) DoorWriteAt(15, 6, {.row = kPinRow[pin], .col = kPinColumn[pin]}, "  ");
  DrawBallOnApproach();
}

// BallReset goes with the actions that end by drawing the ball at column 11, so a caller holding
// another position must drop it. C and a declined Q restore the cursor instead and leave the ball
// alone. Practice ignores all these keys.
GameKeyOutcome HandleGameKey(uint8_t key) {
  if (Flags().PracticeMode) return GameKeyOutcome::Ignored;
  switch (UpperAsciiKey(key)) {
    case 'C': ToggleCommentary(); return GameKeyOutcome::BallStays;
    case 'H': ShowHelpScreen(); return GameKeyOutcome::BallReset;
    case 'O': VisitBanter(); return GameKeyOutcome::BallReset;
    case 'R': RedrawGameScreen(); return GameKeyOutcome::BallReset;
    case 'V': ViewStatistics(); return GameKeyOutcome::BallReset;
    case 'Q': ConfirmGameQuit(); return GameKeyOutcome::BallStays;
    case 'W': ShutOutWatchers(); return GameKeyOutcome::BallStays;
    default: return GameKeyOutcome::Ignored;
  }
}

}  // namespace lnr
