// The game driver: one ten-frame game ball by ball, from the reset to the hand-over to the
// end-of-game dialogue.
#pragma once

#include "game/game_state.h"

namespace lnr {

// The reset at the start of every game, on the records only (no drawing, no allowance).
void ResetGame(GameState& game, GameFlags& flags);

// A fresh cell: full rack, no gutter.
void StartCell(GameState& game);

// One throw: placement with the in-game keys, curve bar, roll, pin action, pin fall.
void ThrowBall();

// Plays one game until its last ball and returns with GameOver set.
void PlayGameBalls();

// PlayGameBalls, then the end-of-game dialogue; never returns.
[[noreturn]] void PlayGame();

}  // namespace lnr
