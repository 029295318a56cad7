/*
 * Keeps the players' state for a run in one function-local static, built on first use, and hands
 * out references to its parts. Assigning through an accessor, as in PlayerIndex() = 3, therefore
 * changes what its other callers read.
 */
#include "players/players_state.h"

#include "players/playing_day.h"
#include "players/standings.h"

namespace lnr {

PlayersState& ThePlayersState() {
  static PlayersState state;
  return state;
}

// Assigns into the same object, so references to its members stay valid and read the defaults.
void ResetPlayersState() { ThePlayersState() = PlayersState{}; }

PlayerRecord& CurrentPlayer() { return ThePlayersState().currentPlayer; }
int& PlayerIndex() { return ThePlayersState().playerIndex; }
StandingsTable& Standings() { return ThePlayersState().standings; }
bool& NewPlayerFileCreated() { return ThePlayersState().newPlayerFileCreated; }
bool& StandingsBoardShown() { return ThePlayersState().standingsBoardShown; }
int& TodayDay() { return ThePlayersState().todayDay; }
int& PlayingDay() { return ThePlayersState().playingDay; }
int& GamesLeftNow() { return ThePlayersState().gamesLeftNow; }
bool& PlayedOutToday() { return ThePlayersState().playedOutToday; }
bool& MakingUp() { return ThePlayersState().makingUp; }
SpeedSettings& Speed() { return ThePlayersState().speed; }

}  // namespace lnr
