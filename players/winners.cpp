#include "players/winners.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "door/clock.h"
#include "door/door_config.h"
#include "players/file_error.h"
#include "players/league_exchange.h"
#include "players/playing_day.h"
#include "players/speed_files.h"

namespace lnr {

const char kWinnersFile[] = "LNRWIN.DAT";

namespace {

bool UsesComma(int category) { return category == 1 || category == 2 || category == 8; }

int MonthOf(time_t t) {
  struct tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_mon + 1;
}

bool PlayerFileFromAnotherMonth(int month) {
  if (!PlayerFileExists()) return false;
  return MonthOf(DoorClock().FileMTime(kPlayerFile)) != month;
}

void SetToday() {
  TodayDay() = DoorClock().Now().day;
  PlayingDay() = TodayDay();
}

}  // namespace

std::string WithComma(int value) {
  std::string digits = std::to_string(std::abs(value));
  if (digits.size() == 4 || digits.size() == 5) digits.insert(digits.size() - 3, ",");
  return value < 0 ? "-" + digits : digits;
}

std::string WinnersFileText(StandingsTable& table, bool aliasAllowed) {
  std::string text;
  for (int category = 1; category <= 8; ++category) {
    StandingsField field = CategoryField(category);
    SortStandings(table, field);
    std::string name = StandingsName(table[1], aliasAllowed);
    if (name.empty()) name = "Unknown";
    int value = FieldValue(table[1], field);
    text += name + "\r\n";
    text += (UsesComma(category) ? WithComma(value) : std::to_string(value)) + "\r\n";
  }
  return text;
}

void CheckMonthRollover() {
  SetToday();
  if (!PlayerFileExists()) return;
  int month = DoorClock().Now().month;
  if (!PlayerFileFromAnotherMonth(month)) return;  // only the month number counts, not the year

  SharedFileLock lock(kPlayerFile);
  if (!PlayerFileFromAnotherMonth(month)) return;  // another node has just rolled over
  // The league hears the month's last word before the player file goes.
  {
    struct tm last{};
    time_t written = DoorClock().FileMTime(kPlayerFile);
    localtime_r(&written, &last);
    LeagueAtMonthEnd(last.tm_year + 1900, last.tm_mon + 1);
  }
  LoadStandingsTable();
  std::string text = WinnersFileText(Standings(), Config().AliasAllowed);
  FileStatus written = ReplaceFile(kWinnersFile, text);
  if (!written.Ok()) StopOnFileError(kWinnersFile, "writing", written.Error);
  FileStatus deleted = DeleteFile(kPlayerFile);
  if (!deleted.Ok()) StopOnFileError(kPlayerFile, "deleting", deleted.Error);
  SetToday();
}

MonthWinner LastMonthWinner(int category) {
  std::string text;
  FileStatus read = ReadWholeFile(kWinnersFile, text);
  if (read.Error == ENOENT) return {"UnKnown", "000"};
  if (!read.Ok()) StopOnFileError(kWinnersFile, "reading", read.Error);
  MonthWinner w;
  w.Name = ShownText(NthLine(text, 2 * category - 1).substr(0, 40));
  w.Value = ShownText(NthLine(text, 2 * category).substr(0, 45));
  return w;
}

}  // namespace lnr
