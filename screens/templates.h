// The screen templates: every frame, box and picture drawn behind the game's texts.
// Each is a short list of prepared CP437 blocks with ANSI sequences, sent in order by
// DrawTemplate; the callers then write their own texts onto them at fixed places.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lnr {

enum class TemplateId {
  GameScreen,          // in-game screen, curve-only key help, pins "o"
  GameScreenStraight,  // ... with the [5] Straight Ball line
  GameScreenPinOne,    // ... pins drawn as CP437 173
  GameScreenStraightPinOne,
  MainScreen,  // lane, scorecard, curve bar, "Make Selection" box, title box
  MainScreenPinOne,
  TitleOverlay,   // texts laid over the title box
  MenuBox,        // rows 8-22 of the main screen again, title overlay included
  ScorecardOnly,  // an empty scorecard, rows 1-6
  PlayerPanel,    // key help and player information, rows 13-21
  PlayerPanelStraight,
  HelpScreen,
  MessageBox,
  ScoreboardFrame,
  StandingsMenu,
  HighScoreFrame,
  StatisticsFrame,
  MakeUpCalendar,
  ClosingFrame,
};
inline constexpr int kTemplateCount = static_cast<int>(TemplateId::ClosingFrame) + 1;

// Variant choosers (StraightAllowed, PinStyleOne from the control file).
TemplateId GameScreenTemplate(bool straightAllowed, bool pinStyleOne);
TemplateId MainScreenTemplate(bool pinStyleOne);
TemplateId PlayerPanelTemplate(bool straightAllowed);

// The blocks of one template, built once from the art tables on first use.
const std::vector<std::string>& TemplateBlocks(TemplateId id);

// Sends the blocks with DoorWrite, puts the door's remembered colour back in force on the
// caller's terminal, and hides the local cursor.
void DrawTemplate(TemplateId id);

}  // namespace lnr
