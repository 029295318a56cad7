/*
 * Keeps the run's one current player record and its position.
 */
#include "players/player_record.h"

namespace lnr {

PlayerRecord& CurrentPlayer() {
  static PlayerRecord record;
  return record;
}

int& PlayerIndex() {
  static int index = 0;
  return index;
}

}  // namespace lnr
