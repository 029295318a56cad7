/*
 * Runs a game as a loop over scoring cells, each with a first ball and, unless that was a strike
 * or ended the game, a second. Every ball goes through throw, score and comment in that order, all
 * working on the shared game state. Cells 11 and 12 carry the extra balls after frame 10, so the
 * frame number can pass 10 before the game ends.
 */
#include "game/game_driver.h"

#include <string>

#include "door/monitor/monitor_server.h"

#include "game/commentary.h"
#include "game/lane.h"
#include "game/pin_action.h"
#include "game/program.h"
#include "game/scoring.h"
#include "game/throw_control.h"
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

void ThrowBall() {
  PlaceBall();
  RunCurveBar();
  RollBall();
  PinAction();
  ShowPinFall();
}

void PlayGameBalls() {
  GameState& game = Game();
  ResetGame(game, Flags());
  --GamesLeftNow();
  game.Frame = 1;
  for (;;) {
    StartCell(game);
    NoteActivity("game, frame " + std::to_string(game.Frame));
    // Counting waits for frame 2, so a game broken off in frame 1 has used its allowance but is
    // not counted here.
    if (game.Frame == 2) {
      CountDayGame();
      AddToCounter(CurrentPlayer().Games, 1);
      game.GameCounted = true;
    }

    game.Ball = 1;
    ThrowBall();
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

    // PinDown keeps the first ball's pins while PinHit is emptied to take the second ball's alone;
    // the loop after the throw joins them. With 7 and 10 left and only the 10 hit, PinDown ends
    // with nine pins.
    game.PinDown = game.PinHit;
    game.PinHit.fill(false);
    game.LeftGutter = game.RightGutter = false;
    ThrowBall();
    for (int pin = 1; pin <= 10; ++pin)
      if (game.PinHit[pin]) game.PinDown[pin] = true;
    UpdateScore();
    CommentAfterBall();

    ++game.Frame;
    RedrawRack();
    CleanLane();
    if (!game.Strike[10] && !game.Spare[10] && game.Frame == 11) game.GameOver = true;
    // A strike in frame 10 skips these tests, so this one first matters after cell 11's second
    // ball: a 10, then 6 and 3, ends the game here.
    if (game.Strike[10] && !game.Strike[11]) game.GameOver = true;
    if (game.GameOver) return;
  }
}

void PlayGame() {
  PlayGameBalls();
  EndOfGame();
}

}  // namespace lnr
