// Ten-pin scoring over GameState: cells 1-10 are the frames, cells 11 and 12 hold the tenth
// frame's bonus balls (each with a fresh rack), and every frame total is settled the moment
// it becomes computable.
#pragma once

#include <vector>

#include "game/game_state.h"
#include "players/player_file.h"
#include "players/player_record.h"

namespace lnr {

// What one scored ball changed; the scorecard draws from it.
struct BallScore {
  int cell = 0;                            // Frame of the ball (1-12)
  int ball = 0;                            // 1 or 2
  int firstSettled = 0, lastSettled = -1;  // frames whose totals this ball settled (at most two)
  bool strike = false;                     // this ball set Strike[cell]
  bool spare = false;                      // this ball set Spare[cell]
  bool SettledAny() const { return lastSettled >= firstSettled; }
};

// The pins of every ball thrown so far, in order, through ball game.Ball of cell game.Frame.
std::vector<int> BallsThrown(const GameState& game);

// How many frames (from frame 1) have their own balls and their bonus balls all thrown.
int ComputableFrames(const std::vector<int>& balls);

// Everything UpdateScore does except drawing: counts the ball, sets FirstBall / FrameDown and
// Strike / Spare of the cell, settles the totals that just became computable, decides the end
// of the game and updates the strike and spare counters.
BallScore ScoreBall(GameState& game, PlayerRecord& player, GameFlags& flags);

// The game so far as the player file scores a game left half-way.
InterruptedGame Interrupted(const GameState& game);

// ScoreBall on Game(), CurrentPlayer() and Flags(), then draws the result on the scorecard.
void UpdateScore();

}  // namespace lnr
