#include "game/pin_action.h"

#include "game/pin_table.h"

namespace lnr {

namespace {

// The first-ball spot that would leave the 7-10 split one time in four; it may do so only
// once per game.
constexpr int kSevenTenColumn = 17;
constexpr int kSevenTenCurve = 31;

void SevenTenRule(GameState& game, Random& random) {
  if (game.SevenTenSeen && game.RandA == 1 && game.RandB == 1) {
    int pick = random.Next(10) + 1;
    if (pick % 2 == 1)
      game.RandB = 2;  // the 10 falls, the 7 is left
    else
      game.RandA = 2;  // the 7 falls, the 10 is left
  }
  if (game.RandA == 1 && game.RandB == 1) game.SevenTenSeen = true;
}

}  // namespace

uint32_t TimeOfDaySeed(const DateTime& now) {
  return (static_cast<uint32_t>(now.hour & 0xFF) << 24) | (static_cast<uint32_t>(now.minute & 0xFF) << 16) |
         (static_cast<uint32_t>(now.second & 0xFF) << 8) | static_cast<uint32_t>(now.hundredths & 0xFF);
}

void ApplyPinRule(GameState& game, Random& random) {
  const PinEntry* entry = FindPinEntry(game.Ball, game.StartColumn, game.Curve);
  if (entry == nullptr) return;
  if (game.Ball != 2 && game.StartColumn == kSevenTenColumn && game.Curve == kSevenTenCurve) SevenTenRule(game, random);
  RunPinSteps(entry->steps, game);
}

void PinAction() {
  GameState& game = Game();
  Random& random = DoorRandom();
  random.Seed(TimeOfDaySeed(DoorClock().Now()));
  game.Rand3 = static_cast<int16_t>(random.Next(3) + 1);
  game.RandA = static_cast<int16_t>(random.Next(2) + 1);
  game.RandB = static_cast<int16_t>(random.Next(2) + 1);
  game.RandC = static_cast<int16_t>(random.Next(2) + 1);
  ApplyPinRule(game, random);
}

}  // namespace lnr
