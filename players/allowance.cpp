/*
 * Greets the caller with the games left for a day, and lets a day of this month that still has
 * games be played instead. The work turns on PlayingDay: ShowDayGreeting looks up the player's
 * GamesLeft entry for it and sets the shared GamesLeftNow or PlayedOutToday. MakeUpDays checks the
 * typed date, moves PlayingDay to it and then uses the same greeting. Days count from 1 while
 * GamesLeft is indexed from 0, so lookups subtract one.
 */
#include "players/allowance.h"

#include <algorithm>
#include <climits>

#include "door/door_config.h"
#include "door/door_io.h"
#include "door/local/ascii.h"
#include "door/local/decimal.h"
#include "players/player_file.h"
#include "players/speed_files.h"
#include "players/standings.h"
#include "screens/templates.h"

namespace lnr {

namespace {

constexpr int kBlack = 0, kBlue = 1, kRed = 4, kGrey = 7, kDarkGrey = 8, kYellow = 14, kWhite = 15;
constexpr int kLastChoosableDay = 30;  // the calendar has thirty cells

// The day must be at least 1: for 0 the cast would turn -1 into a huge index.
bool DayPlayed(int day) { return CurrentPlayer().GamesLeft[static_cast<size_t>(day - 1)] == 0; }

// A typed number as the game reads it: digits only, else 0.
int TypedNumber(const std::string& text) {
  // A number above INT_MAX also gives 0, so the narrowing cast cannot change a value.
  const std::optional<uint64_t> v = DecimalDigits(text);
  return v && *v <= INT_MAX ? static_cast<int>(*v) : 0;
}

void ShowNotice(const std::string& text) {
  DoorWriteAt(kRed, kGrey, {.row = 22, .col = 40}, text);
  DoorDelay(MessageDelay());
  std::string line;
  // Overwrites the notice with a horizontal line of the same length, so no letter of it stays
  // behind.
  for (size_t i = 0; i < text.size(); ++i) line += "\xC4";
  DoorWriteAt(kBlack, kGrey, {.row = 22, .col = 40}, line);
  // Covers the two columns where MakeUpDays reads the day, so rejected digits do not stay beside
  // the next try.
  DoorWriteAt(kWhite, kGrey, {.row = 19, .col = 72}, "\xB1\xB1");
}

void ShowSelectionPrompt() {
  DoorWriteAt(kBlack, kGrey, {.row = 15, .col = 60}, "Please select a ");
  DoorWriteAt(kBlack, kGrey, {.row = 16, .col = 60}, "Date to make up ");
  DoorWriteAt(kBlack, kGrey, {.row = 17, .col = 60}, "or ");
  DoorWriteAt(kRed, kGrey, {.row = 17, .col = 63}, "Q ");
  DoorWriteAt(kBlack, kGrey, {.row = 17, .col = 65}, "to quit,  ");
  DoorWriteAt(kBlack, kGrey, {.row = 18, .col = 60}, "then");
  DoorWriteAt(kYellow, kGrey, {.row = 18, .col = 65}, "PrEsS EnTeR");
}

void DrawCalendar() {
  DrawTemplate(TemplateId::MakeUpCalendar);
  DoorWriteAt(kBlack, kGrey, {.row = 12, .col = 60}, TodayText().monthName + " ");
  // Day 31 has no cell and can never be chosen, so it is not drawn.
  int last = std::min(TodayDay(), kLastChoosableDay);
  for (int day = 1; day <= last; ++day) {
    // Ten days to a row, two screen rows apart, three columns to a day. Day 17 goes to row 18,
    // column 45; day 7 goes to row 16, column 46, one column in so that the units line up.
    int row = 16 + 2 * ((day - 1) / 10);
    int col = 27 + 3 * ((day - 1) % 10) + (day < 10 ? 1 : 0);
    DoorWriteAt(DayPlayed(day) ? kDarkGrey : kWhite, kGrey, {.row = row, .col = col}, std::to_string(day));
  }
}

}  // namespace

std::string DayEnding(int day) {
  switch (day) {
    case 1:
    case 21:
    case 31: return "st day of the month!";
    case 2:
    case 22: return "nd day of the month!";
    case 3:
    case 23: return "rd day of the month!";
    default: return "th day of the month!";
  }
}

void ShowDayGreeting() {
  int day = PlayingDay();
  // A PlayingDay outside 1-31 counts as no games left instead of being used as an index.
  bool known = day >= 1 && day <= 31;
  int left = known ? CurrentPlayer().GamesLeft[static_cast<size_t>(day - 1)] : 0;
  if (left > 0)
    GamesLeftNow() = left;
  else
    PlayedOutToday() = true;
  DoorSetColorAt(kBlack, kBlack, {.row = 1, .col = 1});
  DoorClearScreen();
  DrawTemplate(TemplateId::MessageBox);
  if (known)
    DoorWriteAt(kBlue, kGrey, {.row = 8, .col = 20},
                std::string(MakingUp() ? "Making up the " : "Today is the ") + std::to_string(day) + DayEnding(day));
  DoorWriteAt(kBlue, kGrey, {.row = 10, .col = 20},
              "You have " + std::to_string(GamesLeftNow()) + " game(s) left to play for this day!");
  DoorSetColorAt(kBlack, kBlack, {.row = 1, .col = 1});
  DoorDelay(MessageDelay());
}

void StartupDayGreeting() {
  ShowDayGreeting();
  CurrentPlayer().LastPlayed = TodayText().date;
}

void MakeUpDays() {
  DrawCalendar();
  char key;
  do {
    key = static_cast<char>(UpperAsciiKey(DoorReadKey()));
  } while (key != 'M' && key != 'Q');
  // The code relies on SeeHighScores ending the run: if it came back, Q would fall through to the
  // date selection.
  if (key == 'Q') SeeHighScores(HighScoresLayout::MakeUp);

  int last = std::min(TodayDay(), kLastChoosableDay);
  bool anyLeft = false;
  for (int day = 1; day <= last; ++day) anyLeft = anyLeft || !DayPlayed(day);
  if (!anyLeft) {
    ShowNotice(" You have none to make up! ");
    SeeHighScores(HighScoresLayout::MakeUp);
  }

  int chosen = 0;
  while (chosen == 0) {
    ShowSelectionPrompt();
    int day = 0;
    while (day == 0) {
      DoorSetColorAt(kWhite, kGrey, {.row = 19, .col = 72});
      std::string typed = DoorReadLine(2, true);
      if (typed == "Q" || typed == "q") SeeHighScores(HighScoresLayout::MakeUp);
      day = TypedNumber(typed);
      // Tested before the look at today's date, because on the 31st a typed 31 would pass that
      // one. Blank, non-numeric and zero input leaves the day at 0 and is read again without a
      // notice.
      if (day > kLastChoosableDay) {
        ShowNotice(" Invalid Date. Try again. ");
        day = 0;
      }
    }
    if (day > TodayDay())
      ShowNotice(" Invalid Date. Try again. ");
    else if (DayPlayed(day))
      ShowNotice(" That day has been played! ");
    else
      chosen = day;
  }

  PlayingDay() = chosen;
  MakingUp() = true;
  ShowDayGreeting();
  // Lowered once the greeting has used it for its wording; PlayingDay stays on the chosen day for
  // the game that follows.
  MakingUp() = false;
  DrawTemplate(MainScreenTemplate(Config().PinStyleOne));
  DrawTemplate(TemplateId::TitleOverlay);
}

}  // namespace lnr
