// What the players' side keeps for one run, in one place: the caller's record and its slot,
// the standings read, the day's allowance, the pace settings and what the run has shown.
// CurrentPlayer(), PlayerIndex(), Standings(), the playing-day flags, Speed(),
// NewPlayerFileCreated() and StandingsBoardShown() are views onto its parts.
#pragma once

#include "players/player_file.h"
#include "players/player_record.h"
#include "players/speed_files.h"

namespace lnr {

struct PlayersState {
  PlayerRecord currentPlayer;
  int playerIndex = 0;
  StandingsTable standings;
  bool newPlayerFileCreated = false;
  bool standingsBoardShown = false;
  int todayDay = 1;
  int playingDay = 1;
  int gamesLeftNow = 0;
  bool playedOutToday = false;
  bool makingUp = false;
  SpeedSettings speed;
};

PlayersState& ThePlayersState();

// The players' state back as at the start of a run: what a test starts from, beside the
// door's ResetDoorState (which the door's test fixtures call already).
void ResetPlayersState();

}  // namespace lnr
