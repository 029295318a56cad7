// The control file's line syntax, shared by the game and the configuration utility.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "door/door_config.h"

namespace lnr {

struct ControlLine {
  std::string key;        // first word, upper case
  std::string word2;      // second word, upper case (empty when absent)
  std::string word3;      // third word, upper case (empty when absent)
  std::string valueText;  // rest of the line after the key, trimmed, comment removed, case kept
  bool valueCut = false;  // the cut at 255 fell inside the value: ValueText is not all of it
};

// Lines over 255 characters are cut at 255.  Returns nothing for an ignored line: empty,
// first or second character ";", or no word.  Only the blank separates words.
std::optional<ControlLine> ParseControlLine(std::string_view line);

// The drop-file types by their BBSTYPE keywords, in the order the utility offers them; LOCAL,
// the door's own local session, comes last and is not offered.
struct DropKeyword {
  std::string_view keyword;
  uint8_t code;
};
inline constexpr DropKeyword kDropKeywords[] = {
    {"DOORSYS", kDropDoorSys}, {"QUICK", kDropQuick},       {"RBBS", kDropRbbs},   {"DORINFO1", kDropDorinfo1},
    {"WWIV", kDropWwiv},       {"PCB12", kDropPcb12},       {"PCB14", kDropPcb14}, {"PCB15", kDropPcb15},
    {"PHOENIX", kDropPhoenix}, {"SPITFIRE", kDropSpitfire}, {"2AM", kDrop2am},     {"TRIBBS", kDropTribbs},
    {"DOOR32", kDropDoor32},   {"LOCAL", kDropLocal},
};
inline constexpr int kOfferedDropKeywords = static_cast<int>(std::size(kDropKeywords)) - 1;

// The drop-file code of a BBSTYPE keyword (upper case), or -1 for an unknown one.
int DropFileCodeOf(std::string_view keyword);

// A decimal number as the readers take it: an optional sign and digits, nothing else;
// anything unreadable (or beyond 32 bits) gives 0.
long ReadDecimal(std::string_view word);
// The same number, or nothing for a word that is not one.
std::optional<long> DecimalNumber(std::string_view word);
// A hexadecimal word of at most 8 digits, either case; anything else gives 0.
long ReadHex(std::string_view word);

// A number put into a field of the door's record: below 0 gives 0, beyond the field its largest.
template <typename T>
T ClampedTo(long v) {
  return static_cast<T>(std::clamp<long>(v, 0, static_cast<long>(std::numeric_limits<T>::max())));
}

}  // namespace lnr
