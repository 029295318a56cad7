/*
 * Fills the player layer's table of league hooks, so that layer can reach the league without
 * calling it by name. Most hooks are plain function pointers; the two bulletin hooks are small
 * wrappers that fetch the places first. The web hook builds its section from one load of the kept
 * table, so places and last month's winner agree.
 */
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
  league.Name = PrintableText(Config().league);
  league.month = month;
  std::optional<LeagueTable> table = LoadLeagueTable();
  std::vector<LeagueStanding> rows = ThisMonthsLeague(table, league.month);
  for (size_t i = 0; i < rows.size() && i < kWebTopPlaces; ++i) {
    const LeagueStanding& r = rows[i];
    // Places are numbered by position, so rows[0] is place 1 and players with equal pins still get
    // different places.
    league.top.push_back({static_cast<int>(i) + 1, WithoutTrailingBlanks(PrintableText(r.player.Name)),
                          PrintableText(r.player.LastPlayed), r.player.HighGame, r.player.Average, r.player.Games,
                          r.player.TotalPins, PrintableText(r.board)});
  }
  // Months compare as "YYYY-MM" text, which sorts by date: "2024-12" < "2025-01". An earlier table
  // without rows gives no winner, even if it holds a lastWinner of its own.
  if (table && table->file.month < league.month && !table->rows.empty()) {
    const LeagueStanding& leader = table->rows[0];
    league.lastMonth = LeagueWinner{WithoutTrailingBlanks(PrintableText(leader.player.Name)),
                                    PrintableText(leader.board), leader.player.TotalPins};
  } else if (table && table->file.month >= league.month && !table->file.lastWinner.Name.empty()) {
    const LeagueWinner& w = table->file.lastWinner;
    league.lastMonth = LeagueWinner{WithoutTrailingBlanks(PrintableText(w.Name)), PrintableText(w.board), w.TotalPins};
  }
  // Set even when no table could be loaded: the section then has its name and month, but no places
  // or winner.
  s.league = league;
}

}  // namespace

void RegisterLeagueCalls() {
  LeagueHooks& h = LeagueCalls();
  h.board = LeagueBoard;
  h.boardsList = LeagueBoardsList;
  h.replays = LeagueReplays;
  h.atMonthEnd = LeagueAtMonthEnd;
  h.bulletinPath = LeagueBulletinPath;
  // The places are read at each call, not at registration, so a bulletin shows the table kept at
  // that moment.
  h.ansiBulletinText = [] { return LeagueAnsiBulletinText(ThisMonthsLeagueNow()); };
  h.asciiBulletinText = [] { return LeagueAsciiBulletinText(ThisMonthsLeagueNow()); };
  h.webSection = WebLeagueSection;
}

}  // namespace lnr
