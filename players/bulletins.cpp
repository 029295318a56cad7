#include "players/bulletins.h"

#include <cerrno>

#include "door/door_config.h"
#include "door/supervision.h"
#include "players/file_error.h"
#include "players/league_board.h"
#include "players/web_bulletin.h"
#include "players/winners.h"

namespace lnr {

const char kBulletinsLock[] = "BULLETIN";

namespace {

constexpr int kTopPlaces = 10;

const std::string kEsc = "\x1B[";
const std::string kBlack = kEsc + "0;30;47m";
const std::string kYellow = kEsc + "0;1;33;47m";
const std::string kDarkGrey = kEsc + "0;1;30;47m";
const std::string kBlue = kEsc + "0;34;47m";
const std::string kRed = kEsc + "0;31;47m";
const std::string kWhite = kEsc + "0;1;47m";
const std::string kLineEnd = kEsc + "40m\r\n";

std::string Repeat(int n, std::string_view piece) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}
std::string Dashes(int n) { return Repeat(n, "\xC4"); }
std::string Spaces(int n) { return std::string(static_cast<size_t>(n > 0 ? n : 0), ' '); }

std::string ZeroPadded(int value, size_t width) {
  std::string s = std::to_string(value);
  return s.size() < width ? std::string(width - s.size(), '0') + s : s;
}

std::string PaddedRight(std::string s, size_t width) {
  if (s.size() < width) s += std::string(width - s.size(), ' ');
  return s;
}

std::string At(int row, int col) { return kEsc + std::to_string(row) + ";" + std::to_string(col) + "H"; }

// Listed players: places 1..10 of the table sorted by total pins, those with pins only.
int ListedCount(const StandingsTable& table) {
  int n = 0;
  while (n < kTopPlaces && table[static_cast<size_t>(n + 1)].TotalPins != 0) ++n;
  return n;
}

}  // namespace

std::string AnsiBulletinText(StandingsTable& table, bool aliasAllowed) {
  SortStandings(table, StandingsField::TotalPins);
  std::string out = kEsc + "40m" + kEsc + "2J" + kEsc + "40m\r\n";
  out += "\r\n\r\n\r\n\r\n";
  out += kBlack + "\xDA" + Dashes(22) + kYellow + Dashes(3) + "\xCD\xCD " + kDarkGrey + "LaNeRoLLeR High Scores " +
         kYellow + "\xCD\xCD" + Dashes(3) + kBlack + Dashes(20) + kWhite + "\xBF" + kLineEnd;
  out += kBlack + "\xB3     \xDA" + Dashes(63) + kWhite + "\xBF      \xB3" + kLineEnd;
  out += kBlack + "\xB3     \xB3" + Spaces(25) + kBlue + "Top 10 Bowlers" + Spaces(24) + kWhite + "\xB3      \xB3" +
         kLineEnd;
  out += kBlack + "\xB3     \xC0" + kWhite + Dashes(63) + "\xD9      \xB3" + kLineEnd;
  out += kBlack + "\xB3" + Spaces(25) + kRed + "Last            High         Games        Pin      " + kWhite + "\xB3" +
         kLineEnd;
  out += kBlack + "\xC0" + kWhite + Dashes(8) + " " + kRed + "Name " + kWhite + Dashes(10) + " " + kRed + "Played " +
         kWhite + Dashes(6) + " " + kRed + "Game/Avge " + kWhite + Dashes(4) + " " + kRed + "Played " + kWhite +
         Dashes(4) + " " + kRed + "Total " + kWhite + Dashes(4) + "\xD9" + kEsc + "0m\r\n";

  int listed = ListedCount(table);
  int row = 12;
  for (int place = 1; place <= listed; ++place, ++row) {
    const PlayerRecord& p = table[static_cast<size_t>(place)];
    std::string r = std::to_string(row);
    if (place < 10)
      out += kEsc + "0;1;31m" + At(row, 2) + std::to_string(place);
    else
      out += kEsc + "1;31m" + At(row, 1) + "10";
    out += kEsc + "1;37m" + At(row, 4) + StandingsName(p, aliasAllowed);
    out += kEsc + "1;33m" + At(row, 25) + p.LastPlayed;
    out += kEsc + "1;32m" + At(row, 42) + ZeroPadded(p.HighGame, 3) + "/";
    out += kEsc + "0;32m" + At(row, 46) + ZeroPadded(p.Average, 3);
    out += kEsc + "0;35m" + At(row, 59) + ZeroPadded(p.Games, 2);
    std::string total = WithComma(p.TotalPins);
    out += kEsc + "1;37m";
    if (total.size() <= 5)
      out += At(row, 68) + Spaces(5 - static_cast<int>(total.size())) + total;
    else
      out += At(row, 73 - static_cast<int>(total.size())) + total;  // still ends in column 72
    out += "\r\n";
  }
  const std::string grey = kEsc + "1;30m";
  for (int place = listed + 1; place <= kTopPlaces; ++place, ++row) {
    out += grey + (place < 10 ? At(row, 2) + std::to_string(place) : At(row, 1) + "10");
    out += grey + At(row, 4) + "LaNeRoLLeR/96";
    out += grey + At(row, 25) + "00-00-0000";
    out += grey + At(row, 42) + "000/000";
    out += grey + At(row, 56) + "   00";
    out += grey + At(row, 68) + "    0";
    out += "\r\n";
  }
  return out;
}

std::string AsciiBulletinText(StandingsTable& table, bool aliasAllowed) {
  SortStandings(table, StandingsField::TotalPins);
  const std::string bar = "\xB3";
  std::string out;
  out += "\xDA" + Dashes(25) + "LaNeRoLLeR High Scores " + Dashes(28) + "\xBF\r\n";
  out += bar + Spaces(5) + "\xDA" + Dashes(63) + "\xBF" + Spaces(6) + bar + "\r\n";
  out += bar + Spaces(5) + bar + Spaces(23) + "Top 10 Bowlers" + Spaces(26) + bar + Spaces(6) + bar + "\r\n";
  out += bar + Spaces(5) + "\xC0" + Dashes(63) + "\xD9" + Spaces(6) + bar + "\r\n";
  out += bar + "      Name              Last Played       High Game/Average       Total     " + bar + "\r\n";
  out += bar + " " + Repeat(74, "\xDF") + " " + bar + "\r\n";

  auto placeText = [&](int place) { return place < 10 ? bar + " " + std::to_string(place) : bar + "10"; };
  int listed = ListedCount(table);
  for (int place = 1; place <= listed; ++place) {
    const PlayerRecord& p = table[static_cast<size_t>(place)];
    out += placeText(place) + " " + PaddedRight(StandingsName(p, aliasAllowed), 22) + PaddedRight(p.LastPlayed, 10) +
           Spaces(12) + ZeroPadded(p.HighGame, 3) + "/" + ZeroPadded(p.Average, 3) + Spaces(12) +
           PaddedRight(WithComma(p.TotalPins), 10) + bar + "\r\n";
  }
  for (int place = listed + 1; place <= kTopPlaces; ++place)
    out += placeText(place) + " LaNeRoLLeR            00-00-0000            000/000            0         " + bar +
           "\r\n";
  out += "\xC0" + Dashes(76) + "\xD9\r\n";
  return out;
}

void WriteBulletins() {
  const DoorConfig& config = Config();
  struct Bulletin {
    const std::string& path;
    std::string (*text)();
  };
  // The ANSI and ASCII bulletins follow BULLITENS; the web files are written whenever their
  // path is set.
  static const std::string kNone;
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
      {config.BulletinsOn ? LeagueBulletinPath(config.AnsiBulletin) : kNone,
       [] { return LeagueAnsiBulletinText(ThisMonthsLeagueNow()); }},
      {config.BulletinsOn ? LeagueBulletinPath(config.AsciiBulletin) : kNone,
       [] { return LeagueAsciiBulletinText(ThisMonthsLeagueNow()); }},
      {config.HtmlBulletin, [] { return WebBulletinHtml(CurrentWebStandings()); }},
      {config.JsonBulletin, [] { return WebBulletinJson(CurrentWebStandings()); }},
  };
  bool any = false;
  for (const Bulletin& b : bulletins) any = any || !b.path.empty();
  if (!any) return;
  // One node at a time reads the standings and rewrites the files, so the files left last
  // hold the newest standings, never an older node's.
  SharedFileLock lock(kBulletinsLock);
  for (const Bulletin& b : bulletins) {
    if (b.path.empty()) continue;  // no path configured: there is nothing to rewrite
    FileStatus written = ReplaceFile(b.path, b.text());
    if (written.Error == EINTR && DoorEnding()) return;  // ending: no bulletin without its lock
    if (!written.Ok()) StopOnFileError(b.path, "writing", written.Error);
  }
}

}  // namespace lnr
