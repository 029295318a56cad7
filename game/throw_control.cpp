#include "game/throw_control.h"

#include <array>
#include <cstdlib>

#include "door/door_config.h"
#include "door/door_io.h"
#include "door/local/ascii.h"
#include "door/supervision.h"
#include "game/game_keys.h"
#include "game/game_state.h"
#include "game/watch.h"
#include "players/speed_files.h"

namespace lnr {

namespace {

constexpr const char* kBallColour = "\x1b[1;0;30;43m";  // black on the lane's yellow
constexpr const char* kBarBlock = "\x1b[0;37;40m\xB0";  // light shade, grey on black

constexpr std::array<HookRows, 9> kHookRows = {{
    {0, 0},  // straight: not used
    {8, 2},
    {8, 3},
    {12, 7},
    {13, 7},
    {15, 8},
    {15, 9},
    {18, 11},
    {18, 12},
}};

void DrawBallAt(int column, const char* cells) {
  DoorGotoXY({.row = kBallRow, .col = column});
  DoorWrite(std::string(kBallColour) + cells);
}

// The column of the ball waiting on the approach (while it is placed and while the curve bar
// runs); 0 when no ball waits there.
int placingColumn = 0;
// The last column of the curve bar drawn so far; 0 when the bar is not running.
int barDrawnTo = 0;

struct BallOnApproach {
  ~BallOnApproach() { placingColumn = barDrawnTo = 0; }
};

void DrawBarBlock(int column) {
  DoorWrite("\x1b[" + std::to_string(kBarRow) + ";" + std::to_string(column) + "H" + kBarBlock);
}

}  // namespace

uint8_t ReadGameKey() {
  uint8_t key = DoorReadKey();
  key = UpperAsciiKey(key);
  GameKey() = key;
  GameKeyText() = std::string(1, static_cast<char>(key));
  return key;
}

uint8_t ReadGameKeyPurged() {
  uint8_t key = ReadGameKey();
  DoorPurgeInput();
  return key;
}

void WaitForEnter() {
  while (ReadGameKeyPurged() != 13) {
  }
}

HookRows HookRowsFor(int curve) {
  int d = std::abs(curve - kStraightCurve);
  if (d > 8) d = 8;
  return kHookRows[static_cast<size_t>(d)];
}

uint8_t LiveThrowKeys::ApproachKey() {
  const WaitingAtApproach waiting;
  return ReadGameKey();
}

GameKeyOutcome LiveThrowKeys::GameKeyPressed(uint8_t key) { return HandleGameKey(key); }

bool LiveThrowKeys::BarStops(int) {
  if (DoorKeyPressed()) ReadGameKeyPurged();
  DoorPurgeInput();  // keys buffered on a slow line must not stop the bar late
  return GameKeyText() == " ";
}

void PlaceBall() {
  LiveThrowKeys keys;
  PlaceBall(keys);
}

void RunCurveBar() {
  LiveThrowKeys keys;
  RunCurveBar(keys);
}

void PlaceBall(ThrowKeys& keys) {
  GameState& game = Game();
  int column = kMiddleColumn;
  const BallOnApproach placing;
  DrawBallAt(column, "O");
  for (;;) {
    placingColumn = column;
    uint8_t key = keys.ApproachKey();
    if (key == '4') {
      if (column > kFirstLaneColumn) {
        --column;
        DrawBallAt(column, "O ");
        DoorGotoXY({.row = kBallRow, .col = column + 1});
      }
    } else if (key == '6') {
      if (column < kLastLaneColumn) {
        DrawBallAt(column, " O");
        ++column;
      }
    } else if (key == ' ') {
      game.StartColumn = game.BallColumn = static_cast<uint8_t>(column);
      GameKeyText().clear();  // this space releases; only a later one stops the bar
      return;
    } else if (key == '5') {
      if (Config().StraightAllowed) {
        game.StartColumn = game.BallColumn = static_cast<uint8_t>(column);
        return;
      }
    } else if (key == 'X' && Flags().PracticeMode) {
      return;
    } else if (keys.GameKeyPressed(key) == GameKeyOutcome::BallReset) {
      column = kMiddleColumn;
    }
  }
}

void RedrawPlacedBall() {
  for (int column = kFirstBarColumn; column <= barDrawnTo; ++column) DrawBarBlock(column);
  if (placingColumn == 0 || placingColumn == kMiddleColumn) return;
  DrawBallAt(kMiddleColumn, " ");
  DrawBallAt(placingColumn, "O");
}

void RunCurveBar(ThrowKeys& keys) {
  GameState& game = Game();
  if (Flags().PracticeMode && GameKeyText() == "X") {
    Flags().PracticeExit = true;
    return;
  }
  if (Config().StraightAllowed && GameKeyText() == "5") {
    GameKeyText().clear();
    for (int column = kFirstBarColumn; column <= kStraightCurve; ++column) {
      DrawBarBlock(column);
      DoorDelay(CurveDelay());
    }
    game.Curve = kStraightCurve;
    return;  // a straight ball keeps the hook rows it had; they are not used
  }
  const BallOnApproach waiting;
  placingColumn = game.StartColumn;
  int column = kFirstBarColumn;
  for (;; ++column) {
    DrawBarBlock(column);
    barDrawnTo = column;
    DoorDelay(CurveDelay());
    if (keys.BarStops(column - kFirstBarColumn) || column == kLastBarColumn) break;
  }
  game.Curve = static_cast<int16_t>(column);
  if (game.Curve != kStraightCurve) {
    HookRows rows = HookRowsFor(game.Curve);
    game.HookStartRow = rows.start;
    game.HookEndRow = rows.end;
  }
}

}  // namespace lnr
