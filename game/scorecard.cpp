/*
 * Paints the card's marks, frame totals and side figures from the shared game state, which must
 * already hold the scored ball. After a ball, only what its score reports as changed is drawn. A
 * full redraw instead works out from the state how many balls each cell has had, draws those
 * marks, and turns the same balls into the number of totals that are final. The game itself is
 * read here, not changed.
 */
#include "game/scorecard.h"

#include <algorithm>
#include <vector>

#include "door/door_config.h"
#include "door/door_io.h"
#include "door/local/dos_colour.h"
#include "door/local/screen.h"
#include "door/supervision.h"
#include "game/scoring.h"
#include "players/player_file.h"
#include "players/player_record.h"
#include "screens/templates.h"

namespace lnr {

namespace {

constexpr int kGrey = 7;
constexpr int kPanelFigureColumn = 70;

// A colour beyond DoorSetColorAt's range (blinking), sent whole so that the door's colour
// memory stays true to the caller's terminal.
void SendColour(int fore, int back) {
  DoorWrite(WholeColourSgr(fore & 8, fore & 16, fore, back));
  // The blink bit (16) is kept in the remembered colour as well.
  Session().CurrentFore = static_cast<uint8_t>(fore);
  Session().CurrentBack = static_cast<uint8_t>(back);
}

}  // namespace

std::string BallMark(const GameState& game, int cell, int ball) {
  if (ball == 1) {
    int pins = game.FirstBall[cell];
    return pins == 10 ? "X" : pins == 0 ? "-" : std::to_string(pins);
  }
  // FrameDown counts both balls of the cell, so the second ball's pins are the difference: 7 then
  // 9 down gives "2", 7 then 10 down gives "/".
  if (game.FrameDown[cell] == 10) return "/";
  int added = game.FrameDown[cell] - game.FirstBall[cell];
  return added == 0 ? "-" : std::to_string(added);
}

int BallsThrownInCell(const GameState& game, int cell) {
  if (game.Ball == 0 || cell > game.Frame || cell < 1 || cell > 12) return 0;
  // A cell already left behind had two balls unless a strike closed it after one.
  if (cell < game.Frame) return game.Strike[cell] ? 1 : 2;
  // The current cell: at the approach its first ball is thrown when the second is due.  A
  // game that is over stands either on the cell of its final first ball (a bonus ball after
  // a tenth-frame spare, or the third ball after two strikes) or on the cell after its
  // final second ball.
  if (!game.GameOver) return game.Ball == 2 ? 1 : 0;
  // After a tenth-frame spare, cell 11 gets one ball. After an open tenth the game also stands on
  // cell 11, but Spare[10] is false and the answer is 0.
  bool endedOnFirstBall = (cell == 11 && game.Spare[10]) || (cell == 12 && game.Strike[10] && game.Strike[11]);
  return endedOnFirstBall ? 1 : 0;
}

int SettledFrames(const GameState& game) {
  std::vector<int> balls;
  for (int cell = 1; cell <= 12; ++cell) {
    int thrown = BallsThrownInCell(game, cell);
    if (thrown >= 1) balls.push_back(game.FirstBall[cell]);
    // A strike adds one entry, not two: a strike followed by 7 and 2 gives 10, 7, 2, which settles
    // two frames.
    if (thrown == 2) balls.push_back(game.FrameDown[cell] - game.FirstBall[cell]);
  }
  return ComputableFrames(balls);
}

void DrawBallMark(int cell, int ball) {
  const GameState& game = Game();
  // A strike has no second ball, so its X takes that box: in cell 3 it goes to column 35 instead
  // of 33.
  bool secondBox = ball == 2 || game.FirstBall[cell] == 10;
  DoorWriteAt(Config().Colour1, kGrey,
              {.row = kMarkRow, .col = secondBox ? SecondBallColumn(cell) : FirstBallColumn(cell)},
              BallMark(game, cell, ball));
}

void DrawFrameTotals(int from, int to) {
  const GameState& game = Game();
  // Limits the range to frames 1-10, as cells 11 and 12 have no total of their own; a range of 1
  // to 0 draws nothing.
  for (int frame = std::max(from, 1); frame <= to && frame <= 10; ++frame)
    DoorWriteAt(Config().Colour2, kGrey, {.row = kTotalRow, .col = TotalColumn(frame, game.Total[frame])},
                std::to_string(game.Total[frame]));
}

void DrawBallResult(const BallScore& score) {
  DrawBallMark(score.cell, score.ball);
  if (score.SettledAny()) DrawFrameTotals(score.firstSettled, score.lastSettled);
  // The counter comes from Flags, so the ball must have been counted there before this runs.
  if (score.strike)
    DoorWriteAt(Config().Colour3, kGrey, {.row = 20, .col = kPanelFigureColumn},
                std::to_string(Flags().GameStrikeCount));
  if (score.spare)
    DoorWriteAt(Config().Colour3, kGrey, {.row = 21, .col = kPanelFigureColumn},
                std::to_string(Flags().GameSpareCount));
  ShowMinutesLeft();
}

void ShowFinalScore(int score) { DoorWriteAt(15, kGrey, {.row = kTotalRow, .col = 74}, std::to_string(score)); }

void RedrawScorecard() {
  const GameState& game = Game();
  for (int cell = 1; cell <= 12; ++cell) {
    int thrown = BallsThrownInCell(game, cell);
    if (thrown >= 1) DrawBallMark(cell, 1);
    if (thrown == 2) DrawBallMark(cell, 2);
  }
  // Frames still waiting for bonus balls stay blank.
  DrawFrameTotals(1, SettledFrames(game));
}

void ShowMinutesLeft() {
  // The trailing spaces wipe digits left by a longer number, as when 10 becomes 9.
  const std::string text = std::to_string(MinutesLeft()) + "   ";
  if (MinutesLeft() > 5) {
    DoorWriteAt(Config().Colour3, kGrey, {.row = 17, .col = kPanelFigureColumn}, text);
    return;
  }
  DoorGotoXY({.row = 17, .col = kPanelFigureColumn});
  // 20 is 16 for blinking plus 4 for red.
  SendColour(20, kGrey);  // blinking red
  DoorWrite(text);
  // Drops the blink bit so that later text does not inherit it.
  SendColour(0, 0);
}

void ShowPlayerPanel() {
  // Drawing the panel moves the cursor, so its place is kept here and restored by the last line.
  const int row = LocalScreen().cursorRow, col = LocalScreen().cursorCol;
  DrawTemplate(PlayerPanelTemplate(Config().StraightAllowed));
  DoorWriteAt(0, kGrey, {.row = 21, .col = 26}, "[");
  DoorWriteAt(4, kGrey, {.row = 21, .col = 27}, "O");
  DoorWriteAt(0, kGrey, {.row = 21, .col = 28}, "]");
  DoorWriteAt(14, kGrey, {.row = 21, .col = 32}, "-");
  DoorWriteAt(0, kGrey, {.row = 21, .col = 34}, "Bowlers Banter");
  DoorWriteAt(Config().Colour3, kGrey, {.row = 16, .col = 59}, DisplayName());
  ShowMinutesLeft();
  const PlayerRecord& player = CurrentPlayer();
  DoorWriteAt(Config().Colour3, kGrey, {.row = 18, .col = kPanelFigureColumn}, std::to_string(player.HighGame));
  DoorWriteAt(Config().Colour3, kGrey, {.row = 19, .col = kPanelFigureColumn}, std::to_string(player.Average));
  DoorWriteAt(Config().Colour3, kGrey, {.row = 20, .col = kPanelFigureColumn}, std::to_string(Flags().GameStrikeCount));
  DoorWriteAt(Config().Colour3, kGrey, {.row = 21, .col = kPanelFigureColumn}, std::to_string(Flags().GameSpareCount));
  DoorSetColorAt(0, 6, {.row = row, .col = col});
}

}  // namespace lnr
