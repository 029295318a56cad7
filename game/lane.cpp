/*
 * Animates a throw and puts the lane back in order, with Game() as the state shared between the
 * steps. RollBall turns StartColumn and Curve into a path through PlanBallPath, draws it, and
 * records where the ball ended in BallColumn and the gutter flags. The pin action then sets
 * PinHit, which ShowPinFall plays out, so it must run between the two. CleanLane comes last and
 * still needs the ball's column, the gutter flags and the pin arrays of that throw, so they may be
 * reset only after it.
 */
#include "game/lane.h"

#include <string>

#include "door/door_config.h"
#include "door/door_io.h"
#include "game/game_state.h"
#include "game/throw_control.h"
#include "players/player_file.h"
#include "players/player_record.h"
#include "players/speed_files.h"

namespace lnr {

namespace {

// Offsets by curve (26-42) and row (21 down to 2): straight to the hook, then one column
// every second row, then one every row.  A right hook stays gentle one row longer than the
// matching left hook.
constexpr int kFirstCurve = 26, kLastCurve = 42;
// The first index is curve - 26, the second 21 - row; negative offsets lead left, positive ones
// right, and 34 is straight. Neighbouring offsets in a row differ by at most 1. Keep it so:
// RollUpGutter relies on the ball leaving the lane from the column next to the gutter.
constexpr int8_t kPathOffsets[17][20] = {
    //  21  20  19  18  17  16  15  14  13  12  11  10   9   8   7   6   5   4   3   2
    {0, 0, 0, 0, -1, -1, -2, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12, -13, -14},  // 26
    {0, 0, 0, 0, -1, -1, -2, -2, -3, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12, -13},   // 27
    {0, 0, 0, 0, 0, 0, 0, -1, -1, -2, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11},        // 28
    {0, 0, 0, 0, 0, 0, 0, -1, -1, -2, -2, -3, -3, -4, -5, -6, -7, -8, -9, -10},         // 29
    {0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -2, -2, -3, -4, -5, -6, -7, -8, -9},            // 30
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -2, -2, -3, -4, -5, -6, -7, -8},             // 31
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -2, -2, -3, -4},                 // 32
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -2, -2, -3, -4},                 // 33
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},                       // 34
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3},                       // 35
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3},                       // 36
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 5, 6, 7},                       // 37
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 5, 6, 7, 8},                       // 38
    {0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 6, 7, 8, 9},                       // 39
    {0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10},                      // 40
    {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 6, 7, 8, 9, 10, 11, 12},                    // 41
    {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},                   // 42
};

// The 0 after the 1 resets all attributes, so bold does not survive and only the two colours
// count.
constexpr char kBallColour[] = "\x1B[1;0;30;43m";    // black on the lane
constexpr char kGutterColour[] = "\x1B[1;0;37;40m";  // the ball in a gutter
constexpr char kBlackColour[] = "\x1B[0;30;40m";
constexpr char kLaneColour[] = "\x1B[0;30;43m";

// The ANSI cursor sequence: row first, then column, both counted from 1.
std::string At(int row, int col) { return "\x1B[" + std::to_string(row) + ";" + std::to_string(col) + "H"; }

void Pause() { DoorDelay(BallDelay()); }

// The pin standing on a lane cell (not yet down, not hit by this ball), or 0.
int StandingPinAt(int row, int col) {
  const GameState& game = Game();
  // No two pins share a cell, so the first match settles it. While the ball rolls, PinHit is still
  // clear and PinDown decides; by the time CleanLane asks, the pin action has set PinHit, so a pin
  // just felled gives 0 as well.
  for (int pin = 1; pin <= 10; ++pin)
    if (kPinRow[pin] == row && kPinColumn[pin] == col) return game.PinDown[pin] || game.PinHit[pin] ? 0 : pin;
  return 0;
}

// Where the ball has passed, the lane shows again, and a standing pin it rolled over stands
// there again (the pin action decides whether it falls).
void WipeBall(int row, int col) {
  if (StandingPinAt(row, col) == 0) {
    DoorWrite(At(row, col) + " ");
    return;
  }
  DoorSetColorAt(15, 6, {.row = row, .col = col});
  DoorWrite(std::string(1, PinCharacter(Config().PinStyleOne)));
  // Back to the ball's colours, because RollBall sets them once and its next O carries none of its
  // own.
  DoorWrite(kBallColour);
}

// Moves the ball up the gutter to row 2, wiping it on each row, the last included. Each turn also
// blanks the lane cell beside the gutter, which removes the O that RollBall left on its last lane
// cell. That is why the climb starts a row lower than that cell.
void RollUpGutter(int side, int fromRow) {
  for (int row = fromRow; row >= kLaneBackRow; --row) {
    if (side < 0) {
      DoorWrite(kGutterColour + At(row, kLeftGutterColumn) + "O");
      Pause();
      DoorWrite(kBlackColour + At(row, kLeftGutterColumn) + " " + kLaneColour + At(row, kLeftGutterColumn + 1) + " ");
    } else {
      DoorWrite(kGutterColour + At(row, kRightGutterColumn) + "O");
      Pause();
      DoorWrite(kLaneColour + At(row, kRightGutterColumn - 1) + " " + kBlackColour + At(row, kRightGutterColumn) + " ");
    }
    // Two pauses a row, as in RollBall, keep the ball at the same speed in the gutter as on the
    // lane.
    Pause();
  }
}

}  // namespace

char PinCharacter(bool pinStyleOne) { return pinStyleOne ? '\xAD' : 'o'; }

// Anything outside the table gives 0, so an unknown curve rolls straight. Example: curve 31 on row
// 2 reads entry [5][19], which is -8, so a ball released at column 17 ends at column 9.
int PathOffset(int curve, int row) {
  if (curve < kFirstCurve || curve > kLastCurve || row < kLaneBackRow || row > kLaneFirstBallRow) return 0;
  return kPathOffsets[curve - kFirstCurve][kLaneFirstBallRow - row];
}

// Works the path out without drawing or touching Game(). It stops at the first row whose column
// reaches a gutter, so laneSteps holds lane cells only. Example: start 17 with curve 37 reaches
// column 20 on row 7; the last lane cell is row 8, column 19, and the gutter roll starts at row 9.
BallPath PlanBallPath(int startColumn, int curve) {
  BallPath path;
  for (int row = kLaneFirstBallRow; row >= kLaneBackRow; --row) {
    int column = startColumn + PathOffset(curve, row);
    if (column <= kLeftGutterColumn || column >= kRightGutterColumn) {
      path.gutter = column <= kLeftGutterColumn ? -1 : 1;
      path.gutterFromRow = row + 2;  // one row below the last lane cell
      break;
    }
    path.laneSteps.push_back({row, column});
  }
  return path;
}

void RollBall() {
  GameState& game = Game();
  BallPath path = PlanBallPath(game.StartColumn, game.Curve);
  BallPath::Step from{kApproachRow, game.StartColumn};
  DoorWrite(kBallColour);
  // The new ball is drawn before the old one is wiped, so it does not blink out between steps. The
  // first wipe clears the approach cell. The last cell is not wiped here: a ball that stays on the
  // lane remains visible on row 2.
  for (const auto& step : path.laneSteps) {
    DoorWrite(At(step.row, step.column) + "O");
    // Kept for CleanLane, which looks for a standing pin under the ball's last cell.
    game.BallColumn = static_cast<uint8_t>(step.column);
    Pause();
    WipeBall(from.row, from.column);
    Pause();
    from = step;
  }
  if (path.gutter == 0) return;
  game.BallColumn = static_cast<uint8_t>(path.gutter < 0 ? kLeftGutterColumn : kRightGutterColumn);
  RollUpGutter(path.gutter, path.gutterFromRow);
  (path.gutter < 0 ? game.LeftGutter : game.RightGutter) = true;
  if (!Flags().PracticeMode) AddToCounter(CurrentPlayer().Gutters, 1);  // practice balls never count
}

// Plays the pins one after another, three pauses each. It only draws: PinDown is read, to skip
// pins felled by an earlier ball, and not set.
void ShowPinFall() {
  const GameState& game = Game();
  for (int pin = 1; pin <= 10; ++pin) {
    if (!game.PinHit[pin] || game.PinDown[pin]) continue;
    const int row = kPinRow[pin], col = kPinColumn[pin];
    DoorSetColorAt(15, 6, {.row = row, .col = col});
    DoorWrite("/");
    Pause();
    // This frame is two cells wide, so the last one writes two spaces. Pins in a row stand four
    // columns apart, so the extra cell does not touch a neighbour.
    DoorWrite(At(row, col) + "\xC4\xC4");
    Pause();
    DoorWrite(At(row, col) + "\\");
    Pause();
    DoorWrite(At(row, col) + "  ");
  }
}

// Ignores PinDown and PinHit. Each string is 13 wide, columns 5 to 17, so its spaces also wipe
// what a ball or falling pin left between the pins. The spacing repeats kPinColumn by hand and
// must change with it.
void RedrawRack() {
  const std::string o(1, PinCharacter(Config().PinStyleOne));
  DoorSetColorAt(15, 6, {.row = 2, .col = 5});
  DoorWrite(o + "   " + o + "   " + o + "   " + o);
  DoorWrite(At(3, 5) + "  " + o + "   " + o + "   " + o + "  ");
  DoorWrite(At(4, 5) + "    " + o + "   " + o + "    ");
  DoorWrite(At(5, 5) + "      " + o + "      ");
}

void CleanLane() {
  DoorSetColorAt(0, 0, {.row = 3, .col = 2});
  DoorWrite(" ");
  DoorSetColorAt(0, 6, {.row = 2, .col = 3});
  // The blanks skip columns 5, 9, 13 and 17, the cells of pins 7 to 10, so the back row keeps its
  // pins while a ball that stopped between them is wiped.
  DoorWrite("  " + At(2, 6) + "   " + At(2, 10) + "   " + At(2, 14) + "   " + At(2, 18) + "  ");
  // A ball that stopped on a back-row pin the pin action left standing gives the pin back.
  const GameState& game = Game();
  if (!game.LeftGutter && !game.RightGutter && StandingPinAt(kLaneBackRow, game.BallColumn)) {
    DoorSetColorAt(15, 6, {.row = kLaneBackRow, .col = game.BallColumn});
    DoorWrite(std::string(1, PinCharacter(Config().PinStyleOne)));
    // Returns to black on the lane colour, or the arrows below would come out in the pin's white.
    DoorSetColorAt(0, 6, {.row = 17, .col = 11});
  }
  // Puts back the aiming arrows on rows 17 to 19 and 7, since WipeBall leaves a space wherever the
  // ball has passed.
  DoorWrite(At(17, 11) + "^" + At(18, 8) + "^     ^" + At(19, 5) + "^           ^" + At(7, 5) + "^  ^  ^  ^  ^ ");
  DoorSetColorAt(15, 7, {.row = 9, .col = 26});
  // Seventeen blanks cover columns 26 to 42, the same numbers as the curve values.
  DoorWrite(std::string(17, ' '));
  GameKeyText().clear();
}

}  // namespace lnr
