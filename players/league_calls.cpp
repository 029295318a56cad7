/*
 * Tests the configured league name and holds the shared hooks.
 */
#include "players/league_calls.h"

#include "door/door_config.h"

namespace lnr {

bool LeagueIsSet() { return !Config().league.empty(); }

// Built on first call, every hook null.
LeagueHooks& LeagueCalls() {
  static LeagueHooks calls;
  return calls;
}

}  // namespace lnr
