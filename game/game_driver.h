// The game driver: one ten-frame game ball by ball, from the reset to the hand-over to the
// end-of-game dialogue.
#pragma once

#include <optional>

#include "game/game_state.h"
#include "players/game_record.h"

namespace lnr {

// The reset at the start of every game, on the records only (no drawing, no allowance).
void ResetGame(GameState& game, GameFlags& flags);

// A fresh cell: full rack, no gutter.
void StartCell(GameState& game);

class ThrowKeys;

// One throw: placement with the in-game keys, curve bar, roll, pin action, pin fall.
void ThrowBall(ThrowKeys& keys);

// One game from its reset to its last ball with the keys from `keys`; returns with GameOver
// set.  A game that counts takes one of the day's games and adds to the player's record; a
// replay (counts false) changes only the game.
void BowlBalls(ThrowKeys& keys, bool counts);

// Plays one game of the caller's until its last ball and returns with GameOver set, and the
// game's record for its replay (nothing when it does not fit one).
std::optional<GameRecord> PlayGameBalls();

// PlayGameBalls, then the end-of-game dialogue; never returns.
[[noreturn]] void PlayGame();

}  // namespace lnr
