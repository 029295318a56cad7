// The daily allowance: the day greeting and the make-up days screen with its calendar.
#pragma once

#include <string>

#include "players/playing_day.h"

namespace lnr {

// The day ending: "st day of the month!" for 1, 21, 31 and so on.
std::string DayEnding(int day);

// Shows PlayingDay and its games left; sets GamesLeftNow, or PlayedOutToday when none.
void ShowDayGreeting();
// The start-up day step: the greeting for today, then today's date into LastPlayed.
void StartupDayGreeting();

// The make-up days screen.  Returns only when a day was chosen: PlayingDay is that day, its
// greeting has been shown and the main screen drawn, and the caller starts a game.  Every
// other way out goes through the see-high-scores question, which ends the run.
void MakeUpDays();

}  // namespace lnr
