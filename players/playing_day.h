// Which day's allowance the caller is using, and how many games are left for it in this run.
#pragma once

namespace lnr {

int& TodayDay();         // day of the month, set by the month rollover check
int& PlayingDay();       // the day whose allowance the next games use
int& GamesLeftNow();     // games the caller may still start in this run for PlayingDay
bool& PlayedOutToday();  // the day greeting found PlayingDay used up
bool& MakingUp();        // only while the greeting for a chosen make-up day is shown

// A game's second frame begins: one game of PlayingDay is used (the game counts Games).
void CountDayGame();

}  // namespace lnr
