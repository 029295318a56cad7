// The league's best games on the standings' Replays (its O): each board's best game of the
// month as the hub last sent them (LGBEST.DAT), with the board's name, one picked and bowled
// again through the game's replay.
#pragma once

#include <string>
#include <vector>

#include "league/league_games.h"

namespace lnr {

// A game as the list shows it; its record is decoded again when it is picked.
struct LeagueReplay {
  std::string record;
  int score = 0;
  std::string shown;
  int month = 0, day = 0, hour = 0, minute = 0;
  std::string board;
  FtnAddress address;
};

// The games a board lists: those it takes (TakeLeagueGame), best first, of two equal scores
// the board of the lower address first.
std::vector<LeagueReplay> LeagueReplayChoices(LeagueGames games);

// The list in pages of twelve, the pick, the pace and the replay, until X.
void LeagueReplays();

}  // namespace lnr
