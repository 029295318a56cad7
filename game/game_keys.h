// The in-game keys at the approach (C, H, O, R, V, Q), the help screen, the full redraw and
// the instruction pages.
#pragma once

#include <cstdint>

namespace lnr {

// What an in-game key did, so that the ball placement knows where the ball is.
enum class GameKeyOutcome {
  Ignored,    // not a command here: read the next key
  BallStays,  // C, or Q refused: the ball is where it was
  BallReset,  // H, O, R, V: the screen was redrawn with the ball back at column 11
};

// Called by the ball placement for every key other than 4, 6, 5 and space (key upper-cased).
// In practice mode every key is ignored here (X is the placement's own).  Q followed by Y
// never returns.
GameKeyOutcome HandleGameKey(uint8_t key);

// A Q at the approach that the bowler refused, as a replay shows it: the question and its
// wiping.
void ShowRefusedQuit();

void ToggleCommentary();
void ShowHelpScreen();
void RedrawGameScreen();
void ShowInstructions();

// The hint shown on the help screen, 1-8.
const char* HelpHint(int number);

}  // namespace lnr
