// LNRWIN.DAT, last month's winners, written at the first start-up of a new month just before
// the player file is deleted.
#pragma once

#include <optional>
#include <string>

#include "players/player_file.h"

namespace lnr {

extern const char kWinnersFile[];  // "LNRWIN.DAT"

// Decimal, with "," before the last three digits of a number of four or five digits.
std::string WithComma(int value);

// The sixteen lines (CR LF) for a table; the table is sorted by each category in turn.
std::string WinnersFileText(StandingsTable& table, bool aliasAllowed);

// Whether the player file was last written in another month than month (1-12): the
// rollover's test.  Only the month number counts, not the year; a missing or emptied file
// holds no month.
bool PlayerFileFromAnotherMonth(int month);

// Sets today's day and PlayingDay from the date; when the player file was last written in
// another month, writes LNRWIN.DAT and deletes the player file.  The check is made again
// under the player file's lock, so two nodes starting at once roll over only once.
void CheckMonthRollover();

// The rollover itself, taken under the player file's lock and checked again there: when the
// player file was last written in another month than now, writes LNRWIN.DAT and deletes the
// player file.  rolled tells whether it did; a failure names its file and what was being
// done (EINTR: the lock wait gave up, the door is ending).
FileStatus RollOverIfNewMonth(bool& rolled, std::string& failedFile, const char*& action);

struct MonthWinner {
  std::string Name;
  std::string value;
};
// Last month's winner of a category (1-8); "UnKnown" and "000" without a winners file.
MonthWinner LastMonthWinner(int category);
// The same, none without a winners file; a file that cannot be read gives its error.
FileStatus ReadLastMonthWinner(int category, std::optional<MonthWinner>& winner);

}  // namespace lnr
