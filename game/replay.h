// A game kept as it was bowled, and bowled again: the recorder sits between the caller's keys
// and the throw, and between the pin action and the door's random source; a replay feeds the
// same game code from the record, with the pace and the board's game settings it was bowled with.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "door/clock.h"
#include "game/throw_control.h"
#include "players/game_record.h"

namespace lnr {

// Notes one game: every key that acted on the lane, the bar step that stopped each ball and
// the seed each ball's pin action took from `inner` (which still draws every number).
class GameRecorder final : public ThrowKeys, public Random {
 public:
  GameRecorder(ThrowKeys& keys, Random& inner);
  uint8_t ApproachKey() override;
  GameKeyOutcome GameKeyPressed(uint8_t key) override;
  bool BarStops(int step) override;
  void Seed(uint32_t seed) override;
  int Next(int n) override { return inner_.Next(n); }
  // The game as noted, with its score, its bowler and the board's settings; nothing when it
  // does not fit a record (a ball with more keys than a record holds).
  std::optional<GameRecord> Finish(int score) const;

 private:
  void Note(uint8_t key);
  RecordedBall& Open();

  ThrowKeys& keys_;
  Random& inner_;
  GameRecord record_;
  bool open_ = false, overflow_ = false;
  int64_t lastMs_ = 0;
};

// Keys and seeds from a record.  `faster` divides every wait (1: the pace it was bowled at).
class ReplayKeys final : public ThrowKeys, public Random {
 public:
  ReplayKeys(const GameRecord& record, Random& inner, int faster);
  uint8_t ApproachKey() override;
  GameKeyOutcome GameKeyPressed(uint8_t key) override;
  bool BarStops(int step) override;
  void Seed(uint32_t seed) override;
  int Next(int n) override { return inner_.Next(n); }

 private:
  const RecordedBall* Ball() const;
  void Wait(int ms);

  const GameRecord& record_;
  Random& inner_;
  int faster_;
  size_t keyBall_ = 0, key_ = 0, seedBall_ = 0;
};

// The screen a game starts on: the game screen drawn whole over a cleared screen.
void DrawFreshGameScreen();

// Bowls a record again on the caller's screen through the game code, ball by ball, `faster`
// times the pace it was bowled at, and puts back everything of the caller's it borrowed
// (their record, the board's settings, the game, the pace, the random source).  Nothing is
// counted or saved.  A key from the caller ends it early (false).
bool BowlReplay(const GameRecord& record, int faster);

// When the door ends in the middle of a replay (a lost carrier, the idle-out): the caller's
// own record and settings back before they are saved.
void EndAnyReplay();

}  // namespace lnr
