// The pin action: which pins a thrown ball knocks down, from the rule table (pin_table.h),
// four fresh draws and, on the second ball, the pins left standing.
#pragma once

#include <cstdint>

#include "door/clock.h"
#include "game/game_state.h"

namespace lnr {

// The seed taken from the time of day before every throw.
uint32_t TimeOfDaySeed(const DateTime& now);

// Looks up the entry for game.Ball / StartColumn / Curve and sets PinHit from the draws
// already in game.Rand3 .. RandC (and PinDown on a second ball).  `random` serves the
// once-per-game 7-10 rule's extra draw.  The caller clears PinHit before the throw.
void ApplyPinRule(GameState& game, Random& random);

// The whole pin action on Game(): reseed DoorRandom() from DoorClock()'s time of day, draw
// Rand3, RandA, RandB, RandC in that order, then ApplyPinRule.  Draws nothing on screen.
void PinAction();

}  // namespace lnr
