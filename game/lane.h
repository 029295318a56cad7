// The lane: the ball rolling from the approach to the pins (or up a gutter), the pins that
// fall, and the lane tidied for the next ball.  Which pins fall is the pin action's business;
// this is presentation, except that a ball entering a gutter is a gutter ball.
#pragma once

#include <cstdint>
#include <vector>

namespace lnr {

// Lane geometry on the game screen.
inline constexpr int kLaneFirstBallRow = 21;  // first step of the roll
inline constexpr int kLaneBackRow = 2;        // last step
inline constexpr int kApproachRow = 22;
inline constexpr int kLeftGutterColumn = 2, kRightGutterColumn = 20;

// Pin cells, pins 1-10 (index 0 unused).
inline constexpr int kPinRow[11] = {0, 5, 4, 4, 3, 3, 3, 2, 2, 2, 2};
inline constexpr int kPinColumn[11] = {0, 11, 9, 13, 7, 11, 15, 5, 9, 13, 17};

// The pin character for the configured style: "o", or CP437 173 with PinStyleOne.
char PinCharacter(bool pinStyleOne);

// Column offset of the ball on a row (21 down to 2) for a curve (26-42): the same for every
// release column.
int PathOffset(int curve, int row);

// Where a throw goes: the lane cells it is drawn on, row 21 upwards, and, when its next
// column would be 2 or less or 20 or more, the gutter it then rolls up from one row below
// the last lane cell (from gutterFromRow up to row 2).
struct BallPath {
  struct Step {
    int row, column;
  };
  std::vector<Step> laneSteps;
  int gutter = 0;  // -1 left, +1 right, 0 none
  int gutterFromRow = 0;
};
BallPath PlanBallPath(int startColumn, int curve);

// Animates the throw of Game().StartColumn and Game().Curve with BallDelay pauses; a gutter
// ball sets LeftGutter or RightGutter and counts in CurrentPlayer().Gutters.
void RollBall();
// Animates the pins with PinHit set that were not yet down.
void ShowPinFall();
// Draws all ten pins standing.
void RedrawRack();
// Restores the lane markings and the curve bar after a ball, and clears GameKeyText.
void CleanLane();

}  // namespace lnr
