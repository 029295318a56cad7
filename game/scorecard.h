// The scorecard at the top right of the game screen (the mark of every ball, each frame's
// total once settled) and the player panel below it.
#pragma once

#include <string>

#include "game/game_state.h"

namespace lnr {

struct BallScore;

// Cell layout: cell f (1-12) is four columns wide from column 24.
inline constexpr int kMarkRow = 3, kTotalRow = 5;
inline constexpr int FirstBallColumn(int cell) { return 25 + 4 * (cell - 1); }
inline constexpr int SecondBallColumn(int cell) { return 27 + 4 * (cell - 1); }
// Frames 1-10; a three-digit total starts one column further left.
inline constexpr int TotalColumn(int frame, int total) { return 26 + 4 * (frame - 1) - (total >= 100 ? 1 : 0); }

// The mark of ball 1 or 2 of a cell: "X", "/", "-" or the pins that ball added.
std::string BallMark(const GameState& game, int cell, int ball);

// How many balls of a cell have been thrown (0-2), judged from where the game stands: at
// the approach, or over with the final ball in any cell.
int BallsThrownInCell(const GameState& game, int cell);

// Frames (from 1) whose totals are settled, from the balls thrown so far.
int SettledFrames(const GameState& game);

// The mark of one ball in its box (a strike and every second ball in the second-ball box),
// in Colour1.
void DrawBallMark(int cell, int ball);
// The totals of frames from..to in their boxes, in Colour2.
void DrawFrameTotals(int from, int to);

// After each scored ball: its mark, the totals it settled, the changed counters and the
// minutes left.
void DrawBallResult(const BallScore& score);

// Every mark and settled total of the game in progress (the full redraw).
void RedrawScorecard();

// The game's score in the card's Total box, once its last ball is bowled.
void ShowFinalScore(int score);

// The minutes left at row 17, column 70: in Colour3, blinking red at 5 or fewer.
void ShowMinutesLeft();

// The in-game panel: key help, name, minutes left, high game, average, strikes, spares.
void ShowPlayerPanel();

}  // namespace lnr
