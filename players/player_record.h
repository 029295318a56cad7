// One player's month, as kept in PLAYER.DAT (105-byte records), and the current player.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace lnr {

struct PlayerRecord {
  std::string Name;        // <= 30
  std::string Alias;       // <= 15
  std::string LastPlayed;  // <= 10, "MM-DD-YYYY"
  int16_t TotalPins = 0;
  int16_t HighGame = 0;
  int16_t Average = 0;
  std::array<uint8_t, 31> GamesLeft{};  // day 1..31 at index 0..30
  int16_t Games = 0;
  int16_t Spares = 0;
  int16_t Strikes = 0;
  int16_t Gutters = 0;
  int16_t Balls = 0;
};

// The caller's record, loaded at start-up and written back by SavePlayer, and its position.
PlayerRecord& CurrentPlayer();
int& PlayerIndex();

}  // namespace lnr
