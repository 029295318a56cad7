// The game in progress and the game's session flags.
#pragma once

#include <array>
#include <cstdint>

namespace lnr {

// Index 0 of every array is unused so that cells 1-12 and pins 1-10 read as in the rules.
struct GameState {
  int16_t Ball = 0;
  int16_t Frame = 1;
  int16_t Curve = 34;
  std::array<int16_t, 13> FirstBall{};
  std::array<int16_t, 13> FrameDown{};
  std::array<int16_t, 13> Total{};
  std::array<bool, 13> Strike{};
  std::array<bool, 13> Spare{};
  std::array<bool, 11> PinHit{};
  std::array<bool, 11> PinDown{};
  uint8_t StartColumn = 11;
  uint8_t BallColumn = 11;
  uint8_t HookStartRow = 0, HookEndRow = 0;
  bool LeftGutter = false, RightGutter = false;
  int16_t Rand3 = 0, RandA = 0, RandB = 0, RandC = 0;
  bool SevenTenSeen = false;
  bool SevenTenLeft = false, ToughSplitLeft = false;
  bool GameOver = false;
  bool GameCounted = false;
};

// Flags of the run that several parts of the game (and the chat) read.
struct GameFlags {
  bool InGame = false;
  bool LaneScreenUp = false;
  bool PracticeMode = false;
  bool PracticeExit = false;
  uint8_t GameStrikeCount = 0;
  uint8_t GameSpareCount = 0;
};

inline GameState& Game() {
  static GameState game;
  return game;
}
inline GameFlags& Flags() {
  static GameFlags flags;
  return flags;
}
// The game and its flags back as before the first game: what a test starts from, beside
// ResetDoorState and ResetPlayersState.
inline void ResetGameState() {
  Game() = GameState{};
  Flags() = GameFlags{};
}

}  // namespace lnr
