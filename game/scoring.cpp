/*
 * Turns the pins left by one ball into marks, frame totals and counters. ScoreBall first stores
 * the ball in its cell; BallsThrown then flattens the cells into one list, and ComputableFrames is
 * run on that list with and without its last ball. The difference is the set of frames whose
 * totals are written.
 */
#include "game/scoring.h"

#include "game/scorecard.h"
#include "players/player_file.h"

namespace lnr {

namespace {

int PinsDown(const std::array<bool, 11>& pins) {
  int n = 0;
  for (int p = 1; p <= 10; ++p) n += pins[p] ? 1 : 0;
  return n;
}

// The pins of frame k's own balls and its bonus, from the flat list of balls.
int FrameScore(const std::vector<int>& balls, size_t first, bool strike, bool spare) {
  if (strike || spare) return balls[first] + balls[first + 1] + balls[first + 2];
  return balls[first] + balls[first + 1];
}

}  // namespace

std::vector<int> BallsThrown(const GameState& game) {
  std::vector<int> balls;
  for (int cell = 1; cell <= game.Frame && cell <= 12; ++cell) {
    balls.push_back(game.FirstBall[cell]);
    // In a cell already left behind, a second ball exists unless the first was a strike; in the
    // current cell game.Ball decides.
    bool secondThrown = cell < game.Frame ? !game.Strike[cell] : game.Ball == 2;
    // FrameDown counts both balls of the cell, so 7 pins and then 9 down are listed as 7 and 2.
    if (secondThrown) balls.push_back(game.FrameDown[cell] - game.FirstBall[cell]);
  }
  return balls;
}

int ComputableFrames(const std::vector<int>& balls) {
  size_t n = balls.size(), i = 0;
  int frames = 0;
  // Balls 10, 3 settle nothing yet; 10, 3, 4 settle two frames at once, the strike and the open
  // frame after it.
  while (frames < 10 && i < n) {
    if (balls[i] == 10) {  // strike: the next two balls
      if (i + 2 >= n) break;
      i += 1;
    } else {
      if (i + 1 >= n) break;
      bool spare = balls[i] + balls[i + 1] == 10;
      if (spare && i + 2 >= n) break;  // spare: the next ball
      i += 2;
    }
    ++frames;
  }
  return frames;
}

BallScore ScoreBall(GameState& game, PlayerRecord& player, GameFlags& flags) {
  const int f = game.Frame;
  BallScore result;
  result.cell = f;
  result.ball = game.Ball;
  AddToCounter(player.Balls, 1);

  if (game.Ball == 1) {
    game.FirstBall[f] = static_cast<int16_t>(PinsDown(game.PinHit));
    game.Spare[f] = false;
    game.Strike[f] = game.FirstBall[f] == 10;
    result.strike = game.Strike[f];
  } else {
    game.FrameDown[f] = static_cast<int16_t>(PinsDown(game.PinDown));
    game.Spare[f] = game.FrameDown[f] == 10;
    result.spare = game.Spare[f];
  }

  // Totals: the frames computable now but not before this ball.
  std::vector<int> balls = BallsThrown(game);
  int now = ComputableFrames(balls);
  // Frame must be 1 to 12 here: the list then holds at least this ball, and dropping the last one
  // is valid.
  std::vector<int> before(balls.begin(), balls.end() - 1);
  int was = ComputableFrames(before);
  size_t first = 0;
  for (int k = 1; k <= now; ++k) {
    bool strike = balls[first] == 10;
    bool spare = !strike && balls[first] + balls[first + 1] == 10;
    // Frames settled earlier keep their Total, which the next one builds on. With 10, 3, 4
    // Total[1] becomes 17 and Total[2] 24.
    if (k > was) {
      int previous = k == 1 ? 0 : game.Total[k - 1];
      game.Total[k] = static_cast<int16_t>(previous + FrameScore(balls, first, strike, spare));
    }
    first += strike ? 1 : 2;
  }
  if (now > was) {
    result.firstSettled = was + 1;
    result.lastSettled = now;
  }

  // The end of the game on this ball (the tenth frame and its bonus cells).
  if ((f == 10 && game.Ball == 2 && !game.Spare[10]) || (f == 11 && game.Ball == 1 && game.Spare[10]) ||
      (f == 11 && game.Ball == 2 && game.Strike[10]) ||
      (f == 12 && game.Ball == 1 && game.Strike[10] && game.Strike[11]))
    game.GameOver = true;

  if (result.strike) {
    ++flags.GameStrikeCount;
    AddToCounter(player.Strikes, 1);
  }
  if (result.spare) {
    ++flags.GameSpareCount;
    AddToCounter(player.Spares, 1);
  }
  return result;
}

InterruptedGame Interrupted(const GameState& game) { return InterruptedGame{game.Frame, game.Total, game.GameCounted}; }

void UpdateScore() { DrawBallResult(ScoreBall(Game(), CurrentPlayer(), Flags())); }

}  // namespace lnr
