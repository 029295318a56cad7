/*
 * Turns the standings into top-ten texts and rewrites the configured bulletin files. Both text
 * builders sort the table by total pins, draw the places ListedCount finds and leave the rest to
 * the shared layout. WriteBulletins pairs each path with a function that makes its text, and calls
 * these under one lock, so that loading the standings and writing the files belong together. The
 * web bulletins follow after the lock is released.
 */
#include "players/bulletins.h"

#include <cerrno>

#include "door/door_config.h"
#include "door/supervision.h"
#include "players/bulletin_layout.h"
#include "players/file_error.h"
#include "players/league_calls.h"
#include "players/web_bulletin.h"
#include "players/winners.h"

namespace lnr {

const char kBulletinsLock[] = "BULLETIN";

namespace {

// Has to agree with kPlaces in players/bulletin_layout.cpp, which fills the table up to its own
// count.
constexpr int kTopPlaces = 10;

const std::string kEsc = "\x1B[";
const BulletinHeads kLocalHeads = {
    "Top 10 Bowlers",
    25,
    23,
    "Last            High         Games        Pin      ",
    "Played ",
    "      Name              Last Played       High Game/Average       Total     ",
};


std::string ZeroPadded(int value, size_t width) {
  std::string s = std::to_string(value);
  // Pads but does not cut: 87 at width 3 becomes "087", and 1000 stays four wide and shifts what
  // follows it.
  return s.size() < width ? std::string(width - s.size(), '0') + s : s;
}

std::string PaddedRight(std::string s, size_t width) {
  if (s.size() < width) s += std::string(width - s.size(), ' ');
  return s;
}


// Listed players: places 1..10 of the table sorted by total pins, those with pins only.
int ListedCount(const StandingsTable& table) {
  // Needs the table already sorted, because counting stops at the first player without pins.
  // Places start at index 1, and the limit is tested first, so nothing beyond place 10 is read.
  int n = 0;
  while (n < kTopPlaces && table[static_cast<size_t>(n + 1)].TotalPins != 0) ++n;
  return n;
}

}  // namespace

std::string AnsiBulletinText(StandingsTable& table, bool aliasAllowed) {
  SortStandings(table, StandingsField::TotalPins);
  std::string out = AnsiBulletinHead(kLocalHeads);

  int listed = ListedCount(table);
  int row = 12;
  for (int place = 1; place <= listed; ++place, ++row) {
    const PlayerRecord& p = table[static_cast<size_t>(place)];
    std::string r = std::to_string(row);
    if (place < 10)
      out += kEsc + "0;1;31m" + CursorTo(row, 2) + std::to_string(place);
    else
      out += kEsc + "1;31m" + CursorTo(row, 1) + "10";
    out += kEsc + "1;37m" + CursorTo(row, 4) + StandingsName(p, aliasAllowed);
    out += kEsc + "1;33m" + CursorTo(row, 25) + p.LastPlayed;
    out += kEsc + "1;32m" + CursorTo(row, 42) + ZeroPadded(p.HighGame, 3) + "/";
    out += kEsc + "0;32m" + CursorTo(row, 46) + ZeroPadded(p.Average, 3);
    out += kEsc + "0;35m" + CursorTo(row, 59) + ZeroPadded(p.Games, 2);
    std::string total = WithComma(p.TotalPins);
    out += kEsc + "1;37m";
    // Totals are right-aligned: five characters start in column 68 and six in column 67, both
    // ending in column 72.
    if (total.size() <= 5)
      out += CursorTo(row, 68) + Spaces(5 - static_cast<int>(total.size())) + total;
    else
      out += CursorTo(row, 73 - static_cast<int>(total.size())) + total;  // still ends in column 72
    out += "\r\n";
  }
  // The loop has left the row just below the last held place; with no one listed this is place 1
  // on row 12.
  out += AnsiBulletinEmptyPlaces(listed + 1, row);
  return out;
}

std::string AsciiBulletinText(StandingsTable& table, bool aliasAllowed) {
  SortStandings(table, StandingsField::TotalPins);
  const std::string bar = "\xB3";
  std::string out = AsciiBulletinHead(kLocalHeads);

  int listed = ListedCount(table);
  for (int place = 1; place <= listed; ++place) {
    const PlayerRecord& p = table[static_cast<size_t>(place)];
    // The fields add up to the frame's 78 columns: 3 for the place, 1, 22, 10, 12, 7 for game and
    // average, 12, 10 and the bar. PaddedRight does not shorten, so a longer name would push the
    // bar out.
    out += AsciiBulletinPlace(place) + " " + PaddedRight(StandingsName(p, aliasAllowed), 22) +
           PaddedRight(p.LastPlayed, 10) + Spaces(12) + ZeroPadded(p.HighGame, 3) + "/" + ZeroPadded(p.Average, 3) +
           Spaces(12) + PaddedRight(WithComma(p.TotalPins), 10) + bar + "\r\n";
  }
  out += AsciiBulletinEmptyPlaces(listed + 1);
  out += AsciiBulletinFoot();
  return out;
}

void WriteBulletins() {
  const DoorConfig& config = Config();
  const LeagueHooks& league = LeagueCalls();
  // Holds a function instead of finished text, so that standings are loaded only once the lock is
  // held, and only for a path that is set.
  struct Bulletin {
    const std::string& path;
    std::string (*text)();
  };
  // The ANSI and ASCII bulletins follow BULLITENS; the web files are written whenever their
  // path is set.
  static const std::string kNone;
  // A switched-off bulletin gets the empty path. For the league, bulletinPath is tested before it
  // is called, and without it the path stays empty, so the league text functions are not called
  // either.
  const Bulletin bulletins[] = {
      {config.BulletinsOn ? config.AnsiBulletin : kNone,
       [] {
         LoadStandingsTable();
         return AnsiBulletinText(Standings(), Config().AliasAllowed);
       }},
      {config.BulletinsOn ? config.AsciiBulletin : kNone,
       [] {
         LoadStandingsTable();
         return AsciiBulletinText(Standings(), Config().AliasAllowed);
       }},
      {config.BulletinsOn && league.bulletinPath ? league.bulletinPath(config.AnsiBulletin) : kNone,
       [] { return LeagueCalls().ansiBulletinText(); }},
      {config.BulletinsOn && league.bulletinPath ? league.bulletinPath(config.AsciiBulletin) : kNone,
       [] { return LeagueCalls().asciiBulletinText(); }},
  };
  // With no path set, the lock is not taken at all.
  bool any = false;
  for (const Bulletin& b : bulletins) any = any || !b.path.empty();
  if (any) {
    // One node at a time reads the standings and rewrites the files, so the files left last
    // hold the newest standings, never an older node's.
    SharedFileLock lock(kBulletinsLock);
    for (const Bulletin& b : bulletins) {
      if (b.path.empty()) continue;  // no path configured: there is nothing to rewrite
      FileStatus written = ReplaceFile(b.path, b.text());
      // An interrupted write while the door is ending is no file error: it returns quietly,
      // leaving the remaining bulletins and the web files as they are.
      if (written.error == EINTR && DoorEnding()) return;  // ending: no bulletin without its lock
      if (!written.Ok()) StopOnFileError(b.path, "writing", written.error);
    }
  }
  WriteWebBulletins();
}

}  // namespace lnr
