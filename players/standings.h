// The standings screens: the caller's own statistics, the standings menu with its category
// boards, the closing question "See High Scores" and the closing screen.
#pragma once

#include <string>

namespace lnr {

// Set when a category board has been shown: notices then go to the scoreboard's title row.
// The main menu clears it when the standings are left.
bool& StandingsBoardShown();

// The in-game V key: the current record's totals until X.
void ShowStatistics();

enum class HighScoresLayout {
  PlayAnother,  // after "Play Another" was declined
  MakeUp,       // from the make-up days screen (writes the bulletins when switched on)
};
// Asks "See High Scores", shows the standings on Y, saves, shows the closing screen and ends
// the run with exit code 0.
[[noreturn]] void SeeHighScores(HighScoresLayout layout);

// The menu of categories 1-9 and X; returns on X.
void StandingsMenu();
// One category's board (1-8), page by page; ends with the scoreboard menu drawn.
void CategoryBoard(int category);

// The closing credits with the sysop's and board's names; the caller then ends the run.
void ShowClosingScreen();

// Pieces the league's boards share with the category boards: a notice in the layout now
// shown (menu or scoreboard), the Enter prompt of a page, the scoreboard menu.
void ShowStandingsNotice(const std::string& menuText, const std::string& boardText);
void WaitForEnterPrompt();
void DrawScoreboardMenu();

// The standings board's figure texts.
std::string ZeroPadded(int value, size_t width);

}  // namespace lnr
