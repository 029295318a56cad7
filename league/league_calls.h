// The league's calls lent to the player layer below it (players/league_calls.h): the standings
// menu's L and B, the league bulletins, the web page's league section and the month's end.
#pragma once

namespace lnr {

// Lends them; every program that shows the standings or turns the month calls it first.
void RegisterLeagueCalls();

}  // namespace lnr
