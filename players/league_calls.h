// What the player layer knows of the league, which stands above it (league/): whether one is
// set, its winner of a month, and the calls the standings menu, the bulletins, the web page
// and the turn of the month make to it, lent at start-up (RegisterLeagueCalls in
// league/league_calls.h).  A call not lent is a board in no league.
#pragma once

#include <string>

namespace lnr {

struct WebStandings;

// A league is set in the control file (LEAGUE): the standings menu offers L and B.
bool LeagueIsSet();

// Last month's league winner by total pins (empty name: none known).
struct LeagueWinner {
  std::string Name, board;
  int TotalPins = 0;
  friend bool operator==(const LeagueWinner&, const LeagueWinner&) = default;
};

struct LeagueHooks {
  void (*board)() = nullptr;       // the standings menu's L
  void (*boardsList)() = nullptr;  // and its B
  void (*replays)() = nullptr;     // the league's best games, from its Replays (O)
  // The month's last word, before the player file of that month goes.
  void (*atMonthEnd)(int year, int month) = nullptr;
  // The league bulletins beside the local ones: their path for a local one, their texts.
  std::string (*bulletinPath)(const std::string& localPath) = nullptr;
  std::string (*ansiBulletinText)() = nullptr;
  std::string (*asciiBulletinText)() = nullptr;
  // The web page's league section (standings.league) for standings of month "YYYY-MM".
  void (*webSection)(const std::string& month, WebStandings& standings) = nullptr;
};
LeagueHooks& LeagueCalls();

}  // namespace lnr
