#include "players/playing_day.h"

#include "players/player_record.h"

namespace lnr {


void CountDayGame() {
  int day = PlayingDay();
  // Any other day changes nothing; day 31 uses index 30.
  if (day < 1 || day > 31) return;
  uint8_t& left = CurrentPlayer().GamesLeft[static_cast<size_t>(day - 1)];
  if (left > 0) --left;  // counters only go down, and never wrap to 255
}

}  // namespace lnr
