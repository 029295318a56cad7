/*
 * Each accessor hands out one static object shared by callers.
 */
#include "game/game_state.h"

namespace lnr {

GameState& Game() {
  static GameState game;
  return game;
}

GameFlags& Flags() {
  static GameFlags flags;
  return flags;
}

}  // namespace lnr
