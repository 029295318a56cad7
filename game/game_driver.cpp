/*
 * Bowls one game as a loop over score cells, with cells 11 and 12 for the extra balls a strike or
 * spare in the tenth earns. BowlBalls resets the shared GameState, then throws, scores and
 * comments on each ball in that order, since the comment reads the frame's scored pins.
 * PlayGameBalls runs the loop through a recorder standing in for both the keys and the random
 * source.
 */
#include "game/game_driver.h"

#include <string>

#include "door/monitor/monitor_server.h"

#include "game/commentary.h"
#include "game/lane.h"
#include "game/pin_action.h"
#include "game/program.h"
#include "game/replay.h"
#include "game/scoring.h"
#include "game/throw_control.h"
#include "game/watch.h"
#include "players/player_file.h"
#include "players/player_record.h"
#include "players/playing_day.h"

namespace lnr {

void ResetGame(GameState& game, GameFlags& flags) {
  game.SevenTenSeen = false;
  for (int cell = 1; cell <= 12; ++cell) {
    game.FirstBall[cell] = game.FrameDown[cell] = game.Total[cell] = 0;
    game.Strike[cell] = game.Spare[cell] = false;
  }
  game.LeftGutter = game.RightGutter = false;
  game.SevenTenLeft = game.ToughSplitLeft = false;
  game.GameOver = false;
  game.GameCounted = false;
  game.Ball = 0;
  game.Frame = 1;
  flags.PracticeMode = false;
  flags.InGame = true;
  flags.GameStrikeCount = 0;
  flags.GameSpareCount = 0;
  flags.LaneScreenUp = true;
}

void StartCell(GameState& game) {
  game.LeftGutter = game.RightGutter = false;
  game.PinHit.fill(false);
  game.PinDown.fill(false);
}

void ThrowBall(ThrowKeys& keys) {
  PlaceBall(keys);
  ClearShownCheer();
  RunCurveBar(keys);
  RollBall();
  PinAction();
  ShowPinFall();
}

void BowlBalls(ThrowKeys& keys, bool counts) {
  GameState& game = Game();
  ResetGame(game, Flags());
  if (counts)
    --GamesLeftNow();
  else
    Flags().InGame = false;  // nothing of a replay is the caller's game to score
  game.Frame = 1;
  for (;;) {
    StartCell(game);
    NoteActivity((counts ? "game, frame " : "replay, frame ") + std::to_string(game.Frame));
    // Frame 2 opens once per game, so these counts rise once; until then GameCounted stays false,
    // though the day's allowance was already reduced above.
    if (game.Frame == 2 && counts) {
      CountDayGame();
      AddToCounter(CurrentPlayer().Games, 1);
      game.GameCounted = true;
    }

    game.Ball = 1;
    ThrowBall(keys);
    UpdateScore();
    CommentAfterBall();

    game.Ball = 2;
    CleanLane();
    if (game.GameOver) return;
    if (game.Strike[game.Frame]) {
      RedrawRack();
      ++game.Frame;
      continue;
    }

    // PinDown keeps the first ball's pins while PinHit is emptied for the second ball's alone;
    // they are joined again before scoring.
    game.PinDown = game.PinHit;
    game.PinHit.fill(false);
    game.LeftGutter = game.RightGutter = false;
    ThrowBall(keys);
    for (int pin = 1; pin <= 10; ++pin)
      if (game.PinHit[pin]) game.PinDown[pin] = true;
    UpdateScore();
    CommentAfterBall();

    ++game.Frame;
    RedrawRack();
    CleanLane();
    // Reached only after a second ball. A strike in 10 followed by 7 pins in 11 ends at the second
    // test; a spare in 10 passes both and goes on to cell 11.
    if (!game.Strike[10] && !game.Spare[10] && game.Frame == 11) game.GameOver = true;
    if (game.Strike[10] && !game.Strike[11]) game.GameOver = true;
    if (game.GameOver) return;
  }
}

std::optional<GameRecord> PlayGameBalls() {
  // Declared before the recorder and so destroyed after it, which keeps DoorRandom from pointing
  // at a recorder that is gone.
  struct RandomBack {
    Random& inner;
    ~RandomBack() { SetDoorRandom(&inner); }
  } back{DoorRandom()};
  LiveThrowKeys live;
  GameRecorder recorder(live, back.inner);
  SetDoorRandom(&recorder);
  BowlBalls(recorder, true);
  return recorder.Finish(Game().Total[10]);
}

void PlayGame() {
  const std::optional<GameRecord> record = PlayGameBalls();
  ClearWatchNote();
  EndOfGame(record ? &*record : nullptr);
}

}  // namespace lnr
