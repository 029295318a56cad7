// The local ANSI interpreter: turns the escape sequences the door itself sends to the caller
// into cursor moves and colour changes of the local console.  It understands the door's own
// subset, not a general terminal, and keeps its state between calls so a sequence split over
// two texts still works.  Hostile input is shown or dropped, never fatal, never unbounded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/local/console.h"

namespace lnr {

struct AnsiState {
  bool InEscape = false;
  bool JustEscaped = false;
  std::string SequenceText;  // after ESC, starting with "["; at most kMaxSequence characters
  bool Bold = false;
  bool Blink = false;
  int ColourIndex = 7;  // ANSI order: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white
  bool ResetSeen = false, AnySet = false, ForeSet = false, BackSet = false;
  int SavedColumn = 1, SavedRow = 1;
};
inline constexpr size_t kMaxSequence = 255;

void AnsiWrite(AnsiState& state, Console& con, std::string_view text);
void AnsiReset(AnsiState& state);
void ShowDisplayOffNotice(Console& con);

// The same on the process-wide console and interpreter.
AnsiState& LocalAnsiState();
void LocalAnsiWrite(std::string_view text);
void LocalAnsiReset();
void ShowLocalDisplayOff();

}  // namespace lnr
