// The league's calls lent to the player layer for one test's time, as the door lends them at
// start-up (RegisterLeagueCalls), and taken back after.
#pragma once

#include "league/league_calls.h"
#include "players/league_calls.h"

namespace lnr::test {

struct LeagueCallsLent {
  LeagueCallsLent() { RegisterLeagueCalls(); }
  ~LeagueCallsLent() { LeagueCalls() = LeagueHooks{}; }
  LeagueCallsLent(const LeagueCallsLent&) = delete;
  LeagueCallsLent& operator=(const LeagueCallsLent&) = delete;
};

}  // namespace lnr::test
