/*
 * Shows the league's monthly standings and its member boards on the caller's screen, and builds
 * the same top ten as ANSI and ASCII bulletin text. The screens load the league table afresh and
 * compare its month with the door's clock, so a table of an older month gives no places, though
 * its leader can still stand as last month's winner. Both screens draw their frame and heads first
 * and then leave the rows to one pager, which fills the empty places. The bulletin builders only
 * return text, from rows the caller hands in.
 */
#include "league/league_board.h"

#include <algorithm>
#include <cstdlib>

#include "door/clock.h"
#include "door/door_config.h"
#include "door/door_io.h"
#include "door/local/version.h"
#include "league/league_exchange.h"
#include "players/bulletin_layout.h"
#include "players/standings.h"
#include "players/winners.h"
#include "screens/templates.h"

namespace lnr {

namespace {

constexpr int kBlack = 0, kRed = 4, kGreen = 2, kMagenta = 5, kGrey = 7, kDarkGrey = 8, kLightGreen = 10,
              kLightRed = 12, kYellow = 14, kWhite = 15;
constexpr int kPagePlaces = 10;
// With ten places a page the screens stop at place 50; later rows are not shown.
constexpr int kMaxPages = 5;
constexpr size_t kBoardColumnWidth = 16;  // a board's name on a row, columns 25-40
constexpr size_t kNameShown = 20;         // the league carries whole names; the boards show 20

// endColumn is the column of the last character: "1,234" ending at 72 starts at 72 - 5 + 1 = 68.
void WriteRightAligned(int fore, int row, int endColumn, const std::string& text) {
  DoorWriteAt(fore, kBlack, {.row = row, .col = endColumn - static_cast<int>(text.size()) + 1}, text);
}

void WritePlaceNumber(int fore, int row, int place) {
  // One digit goes to column 2 and two digits start at column 1, so the units stand under each
  // other.
  DoorWriteAt(fore, kBlack, {.row = row, .col = place < 10 ? 2 : 1}, std::to_string(place));
}

std::string Cut(const std::string& s, size_t n) { return s.substr(0, n); }

std::string ThisMonth() {
  DateTime now = DoorClock().Now();
  return MonthText(now.year, now.month);
}

// Notices in the two layouts, padded to the widths the standings' own notices have.
std::string Padded(std::string text, size_t width) {
  // Only ever lengthens: a text already wider than the width comes back uncut, so callers that
  // need a fixed column cut it first.
  if (text.size() < width) text += std::string(width - text.size(), ' ');
  return text;
}
void LeagueNotice(const std::string& text) {
  ShowStandingsNotice(Padded("      " + text, 38), Padded("      " + text, 36));
}

void ClearPageRows() {
  DoorSetColor(kGrey, kBlack);
  // The places take rows 12 to 21 and the rest down to 24 is cleared with them; the heads above
  // row 12 stay up between pages.
  for (int r = 12; r <= 24; ++r) {
    DoorGotoXY({.row = r, .col = 1});
    DoorClearEol();
  }
}

// A place nobody holds, in dark grey with the door's title as the name. The flag picks the zeros'
// columns: those of the standings when true, those of the list of boards when false. A column
// moved in either screen has to move here too.
void FillerRow(int row, int place, bool totals) {
  WritePlaceNumber(kDarkGrey, row, place);
  DoorWriteAt(kDarkGrey, kBlack, {.row = row, .col = 3}, " " + std::string(kDoorTitleText) + "  ");
  if (totals) {
    DoorWriteAt(kDarkGrey, kBlack, {.row = row, .col = 25}, "00-00-0000");
    DoorWriteAt(kDarkGrey, kBlack, {.row = row, .col = 42}, "000/000");
    DoorWriteAt(kDarkGrey, kBlack, {.row = row, .col = 58}, "00");
    DoorWriteAt(kDarkGrey, kBlack, {.row = row, .col = 72}, "0");
  } else {
    DoorWriteAt(kDarkGrey, kBlack, {.row = row, .col = 25}, "0:0/0");
    DoorWriteAt(kDarkGrey, kBlack, {.row = row, .col = 46}, "0");
    DoorWriteAt(kDarkGrey, kBlack, {.row = row, .col = 55}, "0000-00-00 00:00");
  }
}

// Pages of ten rows from row 12, at most five, each ended by Enter; row(n, screenRow, place).
template <typename WriteRow>
void ShowPages(size_t count, bool totals, WriteRow writeRow) {
  for (int page = 0; page < kMaxPages; ++page) {
    size_t first = static_cast<size_t>(page) * kPagePlaces;
    int row = 12;
    // The index runs on over the pages while the screen row starts again at 12: index 10 is the
    // first row of page two and gets place 11.
    for (size_t i = first; i < std::min(count, first + kPagePlaces); ++i) writeRow(i, row++, static_cast<int>(i) + 1);
    // row - 12 is the number of rows just written. With 13 entries page two writes places 11 to
    // 13, leaves row at 15, and the fillers go from 10 + 3 + 1 = 14 to 20. With no entries the
    // first page is all fillers.
    for (int place = static_cast<int>(first) + (row - 12) + 1; place <= static_cast<int>(first) + kPagePlaces; ++place)
      FillerRow(row++, place, totals);
    WaitForEnterPrompt();
    // Tested after the prompt, so the last page waits for Enter too. An exact multiple adds no
    // blank page: 20 entries end after the second, as 10 + 10 >= 20.
    if (page + 1 >= kMaxPages || first + kPagePlaces >= count) break;
    ClearPageRows();
  }
}

std::string PaddedRight(std::string s, size_t width) { return Padded(std::move(s), width); }

const BulletinHeads kLeagueHeads = {
    "Top 10 League Bowlers",
    21,
    20,
    "                High         Games        Pin      ",
    "Board  ",
    "      Name              Board             High Game/Average       Total     ",
};

}  // namespace

// The month after "YYYY-MM".
std::string NextMonth(const std::string& month) {
  // The year is read from the first four characters and the month from the sixth on, so "2024-12"
  // gives 2025 and month 1. The text needs at least five characters, since substr throws when its
  // start lies past the end.
  int y = std::atoi(month.substr(0, 4).c_str()), m = std::atoi(month.substr(5, 2).c_str());
  return m >= 12 ? MonthText(y + 1, 1) : MonthText(y, m + 1);
}

// This month's places; a table of the next month (the hub's clock is ahead of this board's,
// the month has turned there) counts as this month's.
std::vector<LeagueStanding> ThisMonthsLeague(const std::optional<LeagueTable>& table, const std::string& thisMonth) {
  // For a board in "2024-05" tables of "2024-05" and "2024-06" count; one of "2024-04", or no
  // table, gives no places.
  if (!table || (table->file.month != thisMonth && table->file.month != NextMonth(thisMonth))) return {};
  return table->rows;
}

std::vector<LeagueStanding> ThisMonthsLeagueNow() { return ThisMonthsLeague(LoadLeagueTable(), ThisMonth()); }

LeagueWinnerShown LastMonthLeagueWinner(const std::optional<LeagueTable>& table, const std::string& thisMonth) {
  // A table of an earlier month: the hub has not turned the month yet; its leader is the winner.
  if (table && table->file.month < thisMonth) {
    // With no rows in such an older table the result is the "UnKnown" at the end; its lastWinner
    // is not used, for that names the winner of a month further back.
    if (!table->rows.empty()) return {table->rows[0].player.Name, WithComma(table->rows[0].player.TotalPins)};
  } else if (table && !table->file.lastWinner.Name.empty()) {
    return {table->file.lastWinner.Name, WithComma(table->file.lastWinner.TotalPins)};
  }
  // LeagueBoard compares the name with this exact spelling to tell that there is no winner, so the
  // two must change together.
  return {"UnKnown", "000"};
}

void LeagueBoard() {
  const std::optional<LeagueTable> table = LoadLeagueTable();
  // Read once, so that the places and last month's winner are judged by the same month even if it
  // turns meanwhile.
  const std::string month = ThisMonth();
  const std::vector<LeagueStanding> rows = ThisMonthsLeague(table, month);
  LeagueWinnerShown last = LastMonthLeagueWinner(table, month);
  // After the month's turn last month's winner stays in sight until this month's first game.
  if (rows.empty() && last.Name == "UnKnown") {
    LeagueNotice("Nobody has bowled yet!");
    return;
  }
  // The table is there from here on: without one there are no rows and the winner is "UnKnown",
  // which has returned above. The reads through table-> below rest on that.
  StandingsBoardShown() = true;
  DrawTemplate(TemplateId::HighScoreFrame);
  // The heads of the Total Pins board, with the league's name and each row's board.
  DoorWriteAt(kBlack, kGrey, {.row = 4, .col = 9}, " " + table->file.league + " ");
  DoorWriteAt(kWhite, kGrey, {.row = 5, .col = 9}, "Last Month's Winner:");
  DoorWriteAt(kDarkGrey, kGrey, {.row = 5, .col = 30}, Cut(last.Name, kNameShown));
  // The label's blanks cover the columns where the total goes, so it must be written before the
  // total at column 57.
  DoorWriteAt(kWhite, kGrey, {.row = 5, .col = 51}, "With:          Pins");
  DoorWriteAt(kDarkGrey, kGrey, {.row = 5, .col = 57}, last.value);
  DoorWriteAt(kBlack, kGrey, {.row = 8, .col = 8}, "This Month's League Leader:");
  if (rows.empty()) {
    DoorWriteAt(kYellow, kGrey, {.row = 8, .col = 36}, "Nobody has bowled this month yet");
  } else {
    // The first row is taken as the leader and places follow the index; nothing here sorts, so the
    // table's rows must come in order of rank.
    DoorWriteAt(kYellow, kGrey, {.row = 8, .col = 36}, WithComma(rows[0].player.TotalPins));
    DoorWriteAt(kBlack, kGrey, {.row = 8, .col = 48}, "By:");
    DoorWriteAt(kYellow, kGrey, {.row = 8, .col = 52}, Cut(rows[0].player.Name, kNameShown));
  }
  DoorWriteAt(kRed, kGrey, {.row = 11, .col = 10}, " Name ");
  DoorWriteAt(kRed, kGrey, {.row = 11, .col = 26}, " Board ");
  DoorWriteAt(kRed, kGrey, {.row = 11, .col = 40}, " Game/Avge ");
  DoorWriteAt(kRed, kGrey, {.row = 10, .col = 43}, "High");
  DoorWriteAt(kRed, kGrey, {.row = 10, .col = 56}, "Games");
  DoorWriteAt(kRed, kGrey, {.row = 10, .col = 69}, "Pin");
  DoorWriteAt(kRed, kGrey, {.row = 11, .col = 55}, " Played ");
  DoorWriteAt(kRed, kGrey, {.row = 11, .col = 67}, " Total ");
  ShowPages(rows.size(), true, [&](size_t i, int row, int place) {
    const LeagueStanding& r = rows[i];
    WritePlaceNumber(kLightRed, row, place);
    DoorWriteAt(kWhite, kBlack, {.row = row, .col = 3}, " " + Cut(r.player.Name, kNameShown));
    DoorWriteAt(kYellow, kBlack, {.row = row, .col = 25}, Cut(r.board, kBoardColumnWidth));
    // Three digits and the slash fill columns 42 to 45, and the average follows at 46 in its own
    // colour.
    DoorWriteAt(kLightGreen, kBlack, {.row = row, .col = 42}, ZeroPadded(r.player.HighGame, 3) + "/");
    DoorWriteAt(kGreen, kBlack, {.row = row, .col = 46}, ZeroPadded(r.player.Average, 3));
    DoorWriteAt(kMagenta, kBlack, {.row = row, .col = 58}, ZeroPadded(r.player.Games, 2));
    WriteRightAligned(kWhite, row, 72, WithComma(r.player.TotalPins));
  });
  DrawScoreboardMenu();
}

void LeagueBoardsList() {
  const std::optional<LeagueTable> table = LoadLeagueTable();
  if (!table || table->file.boards.empty()) {
    LeagueNotice("No league table has come yet!");
    return;
  }
  // Pointers into the table, so that sorting leaves its own order alone. They hold as long as
  // table does, which outlives the paging below.
  std::vector<const LeagueBoardEntry*> boards;
  for (const LeagueBoardEntry& b : table->file.boards) boards.push_back(&b);
  std::stable_sort(boards.begin(), boards.end(),
                   [](const LeagueBoardEntry* a, const LeagueBoardEntry* b) { return a->address < b->address; });
  // Only the very same month counts here: with a table of another month, the next one included,
  // each board shows 0 players.
  const bool thisMonth = table->file.month == ThisMonth();
  StandingsBoardShown() = true;
  DrawTemplate(TemplateId::HighScoreFrame);
  DoorWriteAt(kWhite, kGrey, {.row = 5, .col = 9}, "League:");
  DoorWriteAt(kDarkGrey, kGrey, {.row = 5, .col = 17}, table->file.league);
  DoorWriteAt(kWhite, kGrey, {.row = 5, .col = 51}, "Hub:");
  DoorWriteAt(kDarkGrey, kGrey, {.row = 5, .col = 56}, FtnAddressText(table->file.hub));
  DoorWriteAt(kBlack, kGrey, {.row = 8, .col = 8}, "Boards in the League:");
  // The table's own count, not the number of rows paged below, which ends at 50.
  DoorWriteAt(kYellow, kGrey, {.row = 8, .col = 30}, std::to_string(table->boardsListed));
  DoorWriteAt(kBlack, kGrey, {.row = 8, .col = 48}, "Month:");
  DoorWriteAt(kYellow, kGrey, {.row = 8, .col = 55}, table->file.month);
  DoorWriteAt(kRed, kGrey, {.row = 11, .col = 10}, " Board ");
  DoorWriteAt(kRed, kGrey, {.row = 11, .col = 26}, " Address ");
  DoorWriteAt(kRed, kGrey, {.row = 11, .col = 39}, " Players ");
  DoorWriteAt(kRed, kGrey, {.row = 10, .col = 57}, "Last");
  DoorWriteAt(kRed, kGrey, {.row = 11, .col = 55}, " Packet ");
  ShowPages(boards.size(), false, [&](size_t i, int row, int place) {
    const LeagueBoardEntry& b = *boards[i];
    WritePlaceNumber(kLightRed, row, place);
    DoorWriteAt(kWhite, kBlack, {.row = row, .col = 3}, " " + Cut(b.Name, 20));
    DoorWriteAt(kYellow, kBlack, {.row = row, .col = 25}, FtnAddressText(b.address));
    WriteRightAligned(kMagenta, row, 46, std::to_string(thisMonth ? b.players.size() : 0));
    DoorWriteAt(kGreen, kBlack, {.row = row, .col = 55}, b.lastPacket);
  });
  DrawScoreboardMenu();
}

std::string LeagueBulletinPath(const std::string& localPath) {
  // An empty path tells the caller that there is no league bulletin to write: no league is set, or
  // the local bulletin has no path.
  if (!LeagueIsSet() || localPath.empty()) return {};
  size_t slash = localPath.rfind('/');
  size_t dot = localPath.rfind('.');
  // A dot before the last slash belongs to a directory, not to an extension: "/my.dir/top" becomes
  // "/my.dir/topLG", while "/door/top.ans" becomes "/door/topLG.ans".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return localPath + "LG";
  return localPath.substr(0, dot) + "LG" + localPath.substr(dot);
}

std::string LeagueAnsiBulletinText(const std::vector<LeagueStanding>& rows) {
  const std::string esc = "\x1B[";
  std::string out = AnsiBulletinHead(kLeagueHeads);
  int listed = static_cast<int>(std::min<size_t>(rows.size(), 10));
  int row = 12;
  for (int place = 1; place <= listed; ++place, ++row) {
    const LeagueStanding& r = rows[static_cast<size_t>(place - 1)];
    // The list ends at ten, so the second branch is place 10 alone and can carry its number as
    // fixed text, one column further left.
    out += place < 10 ? esc + "0;1;31m" + CursorTo(row, 2) + std::to_string(place)
                      : esc + "1;31m" + CursorTo(row, 1) + "10";
    out += esc + "1;37m" + CursorTo(row, 4) + Cut(r.player.Name, kNameShown);
    out += esc + "1;33m" + CursorTo(row, 25) + Cut(r.board, kBoardColumnWidth);
    out += esc + "1;32m" + CursorTo(row, 42) + ZeroPadded(r.player.HighGame, 3) + "/";
    // The leading 0 resets the bold that the bright green before it set; without it the average
    // would come out bright as well.
    out += esc + "0;32m" + CursorTo(row, 46) + ZeroPadded(r.player.Average, 3);
    out += esc + "0;35m" + CursorTo(row, 59) + ZeroPadded(r.player.Games, 2);
    std::string total = WithComma(r.player.TotalPins);
    // Right-aligned to end at column 72: "1,234" starts at 73 - 5 = 68.
    out += esc + "1;37m" + CursorTo(row, 73 - static_cast<int>(total.size())) + total + "\r\n";
  }
  // Both counters go on where the list stopped: after three bowlers the empty places start with
  // place 4 on row 15.
  out += AnsiBulletinEmptyPlaces(listed + 1, row);
  return out;
}

std::string LeagueAsciiBulletinText(const std::vector<LeagueStanding>& rows) {
  const std::string bar = "\xB3";
  std::string out = AsciiBulletinHead(kLeagueHeads);
  int listed = static_cast<int>(std::min<size_t>(rows.size(), 10));
  for (int place = 1; place <= listed; ++place) {
    const LeagueStanding& r = rows[static_cast<size_t>(place - 1)];
    // Cutting before padding keeps the columns fixed: a name has at most 20 of its 22 characters
    // and a board 16 of 22, so blanks always part them from the next column. There are no cursor
    // moves here, so one field too wide would push the closing bar out of line.
    out += AsciiBulletinPlace(place) + " " + PaddedRight(Cut(r.player.Name, kNameShown), 22) +
           PaddedRight(Cut(r.board, kBoardColumnWidth), 22) + ZeroPadded(r.player.HighGame, 3) + "/" +
           ZeroPadded(r.player.Average, 3) + Spaces(12) + PaddedRight(WithComma(r.player.TotalPins), 10) + bar + "\r\n";
  }
  out += AsciiBulletinEmptyPlaces(listed + 1);
  out += AsciiBulletinFoot();
  return out;
}

}  // namespace lnr
