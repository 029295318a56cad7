// The high scores for the board's web site: a self-contained HTML page that looks like the
// ANSI bulletin (same columns, the door's colours on black) and a JSON feed of the same data
// for other tools.  Both are written after every save that changes the standings, and with
// the bulletins.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/clock.h"
#include "players/league_calls.h"
#include "players/player_file.h"
#include "players/winners.h"

namespace lnr {

// One place of a top ten.  Texts are CP437 as the files hold them.
struct WebStandingsRow {
  int place = 0;
  std::string Name;        // whole (the feed's); the page shows 20 characters as the bulletins do
  std::string LastPlayed;  // "MM-DD-YYYY"
  int HighGame = 0, Average = 0, Games = 0, TotalPins = 0;
  std::string board;  // the player's board (league rows only)
};

struct WebLeague {
  std::string Name;
  std::string month;                      // "YYYY-MM": the month whose places are shown
  std::vector<WebStandingsRow> top;       // across the boards, each row with its board
  std::optional<LeagueWinner> lastMonth;  // the league's winner of last month, when the hub gave one
};

struct WebStandings {
  std::string boardName;
  DateTime written;                      // local time; also gives the month of the standings
  std::vector<WebStandingsRow> top;      // the listed players only (those with pins), at most 10
  std::optional<MonthWinner> lastMonth;  // last month's total-pins winner; none without LNRWIN.DAT
  std::optional<WebLeague> league;       // when the board is in a league
};

// This month's top ten by total pins (the table is sorted here), as the bulletins list it.
std::vector<WebStandingsRow> WebTopTen(StandingsTable& table, bool aliasAllowed);

// A CP437 text as UTF-8 for HTML text and attribute values: every byte as the glyph the door
// shows, with & < > " ' as character references.
std::string HtmlText(std::string_view cp437);
// A CP437 text as a quoted JSON string (UTF-8, control characters and "<" escaped).
std::string JsonString(std::string_view cp437);

// The files' whole contents.
std::string WebBulletinHtml(const WebStandings& standings);
std::string WebBulletinJson(const WebStandings& standings);

// The standings of this run for the web files: the player file, LNRWIN.DAT, the board's name,
// the clock and, when a league is set, the league table the board keeps.  A player file or
// winners file that cannot be read ends the run (CurrentWebStandings) or gives its error and
// path (ReadWebStandings).
WebStandings CurrentWebStandings();
FileStatus ReadWebStandings(WebStandings& standings, std::string& failedFile);

// Rewrites the web page and the feed that HTMLBULL and JSONBULL name (nothing when neither is
// set) from the standings now, under the bulletins' lock.  Each is replaced at its name
// (ReplaceAtName, mode 0644).  A file that cannot be written is logged, once a run for each
// path, and the other is still written: the visit goes on.
void WriteWebBulletins();

// Whether the web files show a change between two versions of a record (a record without
// pins is not listed).
bool WebShownFieldsDiffer(const PlayerRecord& before, const PlayerRecord& after);

}  // namespace lnr
