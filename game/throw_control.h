// Throw control: placing the ball on the approach, the curve bar, and the key reading that
// every game screen uses.
#pragma once

#include <cstdint>
#include <string>

#include "game/game_keys.h"

namespace lnr {

// The last key read, upper-cased, and the same key as text (emptied by whoever consumes it:
// the release by space, the straight run, the lane cleaning).  Header-only so that the lane
// and the in-game keys can reach them.
inline uint8_t& GameKey() {
  static uint8_t key = 0;
  return key;
}
inline std::string& GameKeyText() {
  static std::string text;
  return text;
}

// DoorReadKey, upper-cased into GameKey and GameKeyText; returns the key.
uint8_t ReadGameKey();
// ReadGameKey, then all input still waiting from the caller and on the local keyboard is
// thrown away.
uint8_t ReadGameKeyPurged();
// ReadGameKeyPurged until carriage return.
void WaitForEnter();

// Where a throw's keys come from: the caller (LiveThrowKeys), or a game bowled again.
class ThrowKeys {
 public:
  virtual ~ThrowKeys() = default;
  // The next key at the approach, upper-cased, also in GameKey and GameKeyText.
  virtual uint8_t ApproachKey() = 0;
  // A key at the approach other than the placement's, acted on.
  virtual GameKeyOutcome GameKeyPressed(uint8_t key) = 0;
  // Asked once at each block of the curve bar (step 0 is column 26): whether the bar stops
  // there (GameKeyText holds the space that stopped it).
  virtual bool BarStops(int step) = 0;
};

// The caller's keys through the door.
class LiveThrowKeys : public ThrowKeys {
 public:
  uint8_t ApproachKey() override;
  GameKeyOutcome GameKeyPressed(uint8_t key) override;
  bool BarStops(int step) override;
};

// Ball placement with 4 and 6 (columns 3-19) and the in-game keys; returns on the release
// (space, or 5 when straight balls are allowed) or, in practice mode, on X.
void PlaceBall(ThrowKeys& keys);
void PlaceBall();  // with the caller's keys

// After a redraw that put the ball back in the middle of the approach while the ball is being
// placed or the curve bar runs (the sysop's chat ending): moves the drawn ball back to the
// column the throw holds and draws the curve bar as far as it had run.
void RedrawPlacedBall();

// The curve bar after the release: sets Curve, HookStartRow and HookEndRow (or PracticeExit
// when the placement ended on X in practice).
void RunCurveBar(ThrowKeys& keys);
void RunCurveBar();  // with the caller's keys

// The rows at which a curved roll begins to bend and bends fully, by d = |Curve - 34| (1-8).
struct HookRows {
  uint8_t start, end;
};
HookRows HookRowsFor(int curve);  // {0, 0} for a straight ball

constexpr int kBallRow = 22;
constexpr int kFirstLaneColumn = 3, kLastLaneColumn = 19;
constexpr int kMiddleColumn = 11;
constexpr int kBarRow = 9;
constexpr int kFirstBarColumn = 26, kLastBarColumn = 42, kStraightCurve = 34;

}  // namespace lnr
