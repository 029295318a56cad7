#include "league/league_calls.h"

#include <optional>
#include <string>
#include <vector>

#include "door/door_config.h"
#include "door/local/ascii.h"
#include "league/league_board.h"
#include "league/league_exchange.h"
#include "league/league_replays.h"
#include "league/league_table.h"
#include "players/league_calls.h"
#include "players/player_file.h"
#include "players/web_bulletin.h"

namespace lnr {

namespace {

constexpr size_t kWebTopPlaces = 10;  // as the page's local top ten

// This month's places and last month's winner by the league board's rules: a kept table of
// an earlier month has no places this month, and its leader won that month.
void WebLeagueSection(const std::string& month, WebStandings& s) {
  WebLeague league;
  league.Name = PrintableText(Config().League);
  league.Month = month;
  std::optional<LeagueTable> table = LoadLeagueTable();
  std::vector<LeagueStanding> rows = ThisMonthsLeague(table, league.Month);
  for (size_t i = 0; i < rows.size() && i < kWebTopPlaces; ++i) {
    const LeagueStanding& r = rows[i];
    league.Top.push_back({static_cast<int>(i) + 1, WithoutTrailingBlanks(PrintableText(r.Player.Name)),
                          PrintableText(r.Player.LastPlayed), r.Player.HighGame, r.Player.Average, r.Player.Games,
                          r.Player.TotalPins, PrintableText(r.Board)});
  }
  if (table && table->File.Month < league.Month && !table->Rows.empty()) {
    const LeagueStanding& leader = table->Rows[0];
    league.LastMonth = LeagueWinner{WithoutTrailingBlanks(PrintableText(leader.Player.Name)),
                                    PrintableText(leader.Board), leader.Player.TotalPins};
  } else if (table && table->File.Month >= league.Month && !table->File.LastWinner.Name.empty()) {
    const LeagueWinner& w = table->File.LastWinner;
    league.LastMonth = LeagueWinner{WithoutTrailingBlanks(PrintableText(w.Name)), PrintableText(w.Board), w.TotalPins};
  }
  s.League = league;
}

}  // namespace

void RegisterLeagueCalls() {
  LeagueHooks& h = LeagueCalls();
  h.Board = LeagueBoard;
  h.BoardsList = LeagueBoardsList;
  h.Replays = LeagueReplays;
  h.AtMonthEnd = LeagueAtMonthEnd;
  h.BulletinPath = LeagueBulletinPath;
  h.AnsiBulletinText = [] { return LeagueAnsiBulletinText(ThisMonthsLeagueNow()); };
  h.AsciiBulletinText = [] { return LeagueAsciiBulletinText(ThisMonthsLeagueNow()); };
  h.WebSection = WebLeagueSection;
}

}  // namespace lnr
