/*
 * Starts the player file afresh in a new month and keeps the old month's winners in a small text
 * file. CheckMonthRollover tests without a lock; RollOverIfNewMonth takes the lock, tests again,
 * tells the league, writes the winners and only then deletes the players. That order matters: a
 * failure before the deletion leaves the player file for the next try.
 */
#include "players/winners.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "door/clock.h"
#include "door/door_config.h"
#include "door/file_lookup.h"
#include "door/platform/files.h"
#include "door/platform/time.h"
#include "door/supervision.h"
#include "door/sysop_log.h"
#include "players/file_error.h"
#include "players/league_calls.h"
#include "players/playing_day.h"
#include "players/speed_files.h"

namespace lnr {

const char kWinnersFile[] = "LNRWIN.DAT";

namespace {

bool UsesComma(int category) { return category == 1 || category == 2 || category == 8; }

int MonthOf(time_t t) {
  struct tm tm {};
  LocalTime(t, tm);
  return tm.tm_mon + 1;
}

void SetToday() {
  TodayDay() = DoorClock().Now().day;
  PlayingDay() = TodayDay();
}

}  // namespace

bool PlayerFileFromAnotherMonth(int month) {
  if (!PlayerFileExists()) return false;
  // An emptied file (a rollover in a directory that lets no file go) holds no month.
  FileInfo st;
  // Less than one record means no players. Without this test, a file emptied by the rollover could
  // be taken for an old month's.
  if (StatPath(kPlayerFile, st) == 0 && st.size < static_cast<int64_t>(kPlayerRecordSize)) return false;
  return MonthOf(DoorClock().FileMTime(kPlayerFile)) != month;
}

std::string WithComma(int value) {
  std::string digits = std::to_string(std::abs(value));
  // "12345" has five digits, so the comma goes in at position 2: "12,345". The sign is added
  // afterwards and does not count as a digit.
  if (digits.size() == 4 || digits.size() == 5) digits.insert(digits.size() - 3, ",");
  return value < 0 ? "-" + digits : digits;
}

std::string WinnersFileText(StandingsTable& table, bool aliasAllowed) {
  std::string text;
  for (int category = 1; category <= 8; ++category) {
    StandingsField field = CategoryField(category);
    // Each category sorts the table anew, so table[1] is that category's first place, and the
    // table is left in the order of category 8.
    SortStandings(table, field);
    std::string name = StandingsName(table[1], aliasAllowed);
    if (name.empty()) name = "Unknown";
    int value = FieldValue(table[1], field);
    text += name + "\r\n";
    text += (UsesComma(category) ? WithComma(value) : std::to_string(value)) + "\r\n";
  }
  return text;
}

FileStatus RollOverIfNewMonth(bool& rolled, std::string& failedFile, const char*& action) {
  rolled = false;
  action = "reading";
  SharedFileLock lock(kPlayerFile);
  if (lock.Abandoned()) {
    failedFile = kPlayerFile;
    return FileStatus{EINTR};
  }
  if (!PlayerFileFromAnotherMonth(DoorClock().Now().month)) return {};  // another node has just rolled over
  // The league hears the month's last word before the player file goes.
  {
    struct tm last {};
    time_t writtenAt = DoorClock().FileMTime(kPlayerFile);
    // The month comes from the file's own time, not from today: in January this still names
    // December and the old year.
    LocalTime(writtenAt, last);
    if (LeagueCalls().atMonthEnd) LeagueCalls().atMonthEnd(last.tm_year + 1900, last.tm_mon + 1);
  }
  auto table = std::make_unique<StandingsTable>();
  int count = 0;
  FileStatus read = ReadStandingsTable(*table, count);
  if (!read.Ok()) {
    failedFile = kPlayerFile;
    return read;
  }
  // Must succeed before the deletion, since the winners can be worked out only from the player
  // file.
  FileStatus written = ReplaceFile(kWinnersFile, WinnersFileText(*table, Config().AliasAllowed));
  if (!written.Ok()) {
    failedFile = kWinnersFile;
    action = "writing";
    return written;
  }
  FileStatus deleted = DeleteFile(kPlayerFile);
  if (deleted.error == EACCES || deleted.error == EPERM) {
    // A directory that lets no file go: the month starts again in the emptied file.
    if (TruncatePath(kPlayerFile, 0) == 0) deleted = {};
  }
  if (!deleted.Ok()) {
    failedFile = kPlayerFile;
    action = "deleting";
    return deleted;
  }
  rolled = true;
  LogEvent(LogLevel::Notice, std::string("month: last month's winners written to ") + kWinnersFile + ", " +
                                 kPlayerFile + " started again");
  SetToday();
  return {};
}

void CheckMonthRollover() {
  SetToday();
  if (!PlayerFileExists()) return;
  if (!PlayerFileFromAnotherMonth(DoorClock().Now().month)) return;  // only the month number counts, not the year
  bool rolled = false;
  std::string failed;
  const char* action = "";
  FileStatus st = RollOverIfNewMonth(rolled, failed, action);
  // A lock wait given up because the door is ending is no file error and takes the ordinary way
  // out.
  if (st.error == EINTR && DoorEnding()) EndForDoorEnding();
  if (!st.Ok()) StopOnFileError(failed, action, st.error);
}

FileStatus ReadLastMonthWinner(int category, std::optional<MonthWinner>& winner) {
  winner.reset();
  std::string text;
  FileStatus read = ReadRegularFile(kWinnersFile, text);
  if (read.error == ENOENT) return {};
  if (!read.Ok()) return read;
  winner = MonthWinner{PrintableText(NthLine(text, 2 * category - 1).substr(0, 40)),
                       PrintableText(NthLine(text, 2 * category).substr(0, 45))};
  return {};
}

MonthWinner LastMonthWinner(int category) {
  std::optional<MonthWinner> w;
  FileStatus read = ReadLastMonthWinner(category, w);
  if (!read.Ok()) StopOnFileError(kWinnersFile, "reading", read.error);
  return w ? *w : MonthWinner{"UnKnown", "000"};
}

}  // namespace lnr
