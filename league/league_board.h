// The league on the standings menu and in the bulletins: the league board (places across
// all boards, each with its player's board, in the style of the category boards), the list
// of the league's boards, and the league's ANSI and ASCII bulletins.
#pragma once

#include <optional>
#include <string>

#include "league/league_table.h"
#include "players/league_calls.h"

namespace lnr {

// Key L: the league's places, ten to a page, at most five pages; a notice when nobody of the
// league has bowled this month.  Ends with the scoreboard menu drawn.
void LeagueBoard();
// Key B: the league's boards with their player counts and the date of their last packet.
void LeagueBoardsList();

// Last month's league winner as the board shows it: the kept table's own winner, or its
// leader when the table is of an earlier month; "UnKnown" and "000" when none is known.
struct LeagueWinnerShown {
  std::string Name, value;
};
LeagueWinnerShown LastMonthLeagueWinner(const std::optional<LeagueTable>& table, const std::string& thisMonth);

// The league's places of this month (none when the kept table is of another month).
std::vector<LeagueStanding> ThisMonthsLeague(const std::optional<LeagueTable>& table, const std::string& thisMonth);
// The same for the kept table and today's date.
std::vector<LeagueStanding> ThisMonthsLeagueNow();

// The league bulletins beside the local ones: the local path with "LG" added to its name
// (LNROLL.ANS -> LNROLLLG.ANS); empty when no league is set or the local path is empty.
std::string LeagueBulletinPath(const std::string& localPath);
std::string LeagueAnsiBulletinText(const std::vector<LeagueStanding>& rows);
std::string LeagueAsciiBulletinText(const std::vector<LeagueStanding>& rows);

}  // namespace lnr
