// The commentator: after every scored ball a comment of up to four lines in the message box
// right of the lane (rows 7-10 from column 50), shown for the message pause and wiped.  Two
// wordings for every situation, picked by one random draw.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "game/game_state.h"

namespace lnr {

// The situations of the comment table, in the order they are tried (first match wins), and
// the two frame-line situations laid over a second-ball comment.
// Grouped as the table tries them.
// clang-format off
enum class CommentSituation {
  StrikeFirst, StrikeSecondInRow, StrikeThirdInRow,
  GutterBall, MissedAll, OnePin, TwoPins, ThreePins, FourPins, FivePins, SixOrSeven,
  SevenTenSplit, ToughSplit, EightOther, NineSevenStanding, NineTenStanding, NineOther,
  SpareAfterZero, SpareAfterTwoToFour, SpareAfterFive, SpareAfterSix, SpareAfterSeven,
  SpareAfterEight, SpareSevenTen, SpareToughSplit, SpareAfterNine, SpareAfterOne,
  MissSevenTen, MissNineDown, MissEightDown, MissSixOrSevenDown, MissFiveOrFewer,
  FrameNine, FrameTenSpare,
};
// clang-format on

inline constexpr int kCommentSlots = 4;
inline constexpr size_t kCommentSlotWidth = 30;
using CommentLines = std::array<std::string, kCommentSlots>;

// The row of the table that the ball just thrown (Game().Ball of Game().Frame) matches.
CommentSituation ChooseComment(const GameState& game);

// The four slots for the ball just thrown: the matching row in the odd or even wording with
// the player's name worked in, then (second ball in frame 9, or a spare in frame 10) the
// frame lines over the slots they name.
CommentLines CommentText(const GameState& game, bool oddDraw, std::string_view name);

// The split memories after a comment: a first ball that leaves the 7-10 or a tough split
// remembers it; the second ball forgets it.
void UpdateSplitMemory(GameState& game, CommentSituation situation);

// 28 spaces, white on light grey, at column 50 of rows 7 to 10 (two more to cover the
// widest slot).
void ClearCommentBox();

// Choose, show, pause for MessageDelay, wipe.
void Comment();

// What follows every scored ball: a comment when commentary is on (Config().CommentaryOn,
// switched by the in-game C key), otherwise a 500 ms pause.
void CommentAfterBall();

}  // namespace lnr
