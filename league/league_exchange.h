// The league's exchange: this board's packet written and queued for the hub, files taken
// from the mailer's inbound, and on the hub the merge and the league file queued for every
// member.  The door only writes and reads files; binkd carries them (Binkley-style outbound:
// a .flo file attach per receiver).  Every step is safe to run on several nodes at once.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "door/door_config.h"
#include "league/league_format.h"

namespace lnr {

extern const char kLeagueStateFile[];  // "LGSTATE.DAT": this board's sequence and export time
extern const char kLeagueSpoolDir[];   // "LGSPOOL": files waiting for the mailer

// The league's settings, checked.  Nothing when no league is set; a league set with an
// unusable setting (an address that is no address, no key, no directories) gives nothing
// and, in problem, what is wrong (never the key itself).
struct LeagueSettings {
  std::string league, board, key;
  FtnAddress self, hub;
  std::string outDir, inDir;
  bool IsHub() const { return self == hub; }
};
std::optional<LeagueSettings> LeagueSettingsFrom(const DoorConfig& config, std::string* problem = nullptr);

// The Binkley-style outbound for a receiver: its directory (LEAGUEOUT for this board's zone,
// LEAGUEOUT.zzz for another) and the base name of its files ("nnnnNNNN", or
// "nnnnNNNN.pnt/0000pppp" for a point); the .flo and .bsy names add their extension.
std::string OutboundBase(const LeagueSettings& s, const FtnAddress& to);

// "YYYY-MM" of a date.
std::string MonthText(int year, int month);

enum class ExportReason {
  AfterGame,  // at most once a minute; a game saved sooner is sent with the next export
  Pending,    // start-up: only when a game is waiting to be sent and the minute has passed
  Event,      // lnroll /LEAGUE: when a game is waiting or nothing was sent this month
};

// Writes and queues this board's packet of the player file when the reason calls for one
// (on the hub: merges it and queues the league file).  Gives true when a packet was made.
bool LeagueExport(const LeagueSettings& s, ExportReason reason);

// The month's closing packet, written at the turn of the month before the player file goes:
// the month the file was last written in, whatever the reason's throttle.
void LeagueExportClosing(const LeagueSettings& s, int year, int month);

// Takes the league files waiting in the inbound: a directory scan, and only when something
// is there a parse under the table's lock.  Refused files go to bad/ in the inbound with one
// log line each.  Gives the number of files taken.
int LeagueImport(const LeagueSettings& s);

// The door's calls: at start-up (import, then a waiting export), after a saved game, and at
// the month's end.  Each does nothing when no league is set.
void LeagueAtStartup();
void LeagueAfterGame();
void LeagueAtMonthEnd(int year, int month);

// lnroll /LEAGUE: import and export without a caller, for a board's event or cron; gives
// the exit code (0, or 1 when the league's settings are unusable).
int RunLeagueEvent();

}  // namespace lnr
