// The pin-action rule table: two layers (first and second ball of a frame), one row per
// release column 3-19, one entry per curve value inside the row's window.
//
// The rows are kept as text in the table's own entry notation and parsed once:
//   entries are separated by a middle dot; an entry is "curve[-curve]: step; step; ..."
//   steps:  "4 7"               these pins fall ("—" no pin, "all" every pin)
//           "8 if B2"           these pins fall when the condition holds
//           "stop if d4/C2"     the entry ends here when the condition holds
//           "if T2: 10, stop"   when it holds, carry out the steps and end the entry
//           "if C1: [9; 10 if T3]"  when it holds, carry out the bracketed steps, then go on
//   tests:  T<k> Rand3 = k, A<k> RandA = k, B<k> RandB = k, C<k> RandC = k,
//           s<p> pin p was standing before the ball, d<p> it was already down,
//           h<p> an earlier step of this entry felled it;
//           "&" joins tests that must all hold and binds tighter than "/" (any of).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_state.h"

namespace lnr {

enum class PinTestKind : uint8_t { Rand3, RandA, RandB, RandC, Standing, Down, Hit };

struct PinTest {
  PinTestKind kind = PinTestKind::Rand3;
  uint8_t value = 0;  // the draw value, or the pin number
};

// Any of the alternatives; each alternative needs all of its tests.  No alternatives: always.
struct PinCondition {
  std::vector<std::vector<PinTest>> anyOf;
};

enum class PinStepKind : uint8_t {
  Fell,        // pins (fall when `when` holds; an empty condition always holds)
  StopIf,      // end the entry when `when` holds
  IfThenStop,  // when `when` holds: carry out `body`, then end the entry
  IfThen,      // when `when` holds: carry out `body`, then go on
};

struct PinStep {
  PinStepKind kind = PinStepKind::Fell;
  uint16_t pins = 0;  // bit p set for pin p (1-10)
  PinCondition when;
  std::vector<PinStep> body;
};

struct PinEntry {
  int firstCurve = 0, lastCurve = 0;
  std::vector<PinStep> steps;
};

using PinRow = std::vector<PinEntry>;

constexpr int kFirstColumn = 3;
constexpr int kLastColumn = 19;
constexpr uint16_t kAllPins = 0x7FE;  // bits 1-10

// The rows as text, index 0 for release column 3.
extern const std::array<std::string_view, 17> kFirstBallRows;
extern const std::array<std::string_view, 17> kSecondBallRows;

// Parsers of the notation; false (with a message naming the place) on text they cannot read.
bool ParsePinSteps(std::string_view text, std::vector<PinStep>& steps, std::string& error);
bool ParsePinRow(std::string_view text, PinRow& row, std::string& error);

// Carries out the steps on `game`: sets PinHit for the pins felled, reading the draws and
// PinDown.  Returns true when a step ended the entry.
bool RunPinSteps(const std::vector<PinStep>& steps, GameState& game);
bool ConditionHolds(const PinCondition& condition, const GameState& game);

// The parsed table (parsed on first use).  `ball` 2 is the second-ball layer, anything else
// the first-ball layer.  nullptr when the column or curve has no entry.
const PinRow& PinTableRow(int ball, int column);
const PinEntry* FindPinEntry(int ball, int column, int curve);

// Messages of rows that failed to parse (empty when the whole table is sound).
const std::vector<std::string>& PinTableErrors();

}  // namespace lnr
