// The PC numbers its eight colours blue-first (1 blue, 4 red); ANSI numbers them red-first
// (1 red, 4 blue).  The swap is its own inverse, so one table turns either into the other.
#pragma once

#include <cstdint>
#include <string>

namespace lnr {

inline constexpr uint8_t kDosAnsiSwap[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The ANSI colour index (0-7) of a DOS colour; only its low three bits count.
constexpr int AnsiOfDos(int dos) { return kDosAnsiSwap[dos & 7]; }
// The DOS colour (0-7) of an ANSI colour index.
constexpr int DosOfAnsi(int ansi) { return kDosAnsiSwap[ansi & 7]; }

// One SGR that first resets and then sets the whole colour: ESC [ 0 ; [1;] [5;] 3f ; 4b m.
// A terminal left in any state shows exactly this colour afterwards.
inline std::string WholeColourSgr(bool bright, bool blink, int fore, int back) {
  std::string sgr = "\x1B[0;";
  if (bright) sgr += "1;";
  if (blink) sgr += "5;";
  return sgr + std::to_string(30 + AnsiOfDos(fore)) + ";" + std::to_string(40 + AnsiOfDos(back)) + "m";
}

}  // namespace lnr
