// The control file's line syntax, shared by the game and the configuration utility.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lnr {

struct ControlLine {
  std::string Key;        // first word, upper case
  std::string Word2;      // second word, upper case (empty when absent)
  std::string Word3;      // third word, upper case (empty when absent)
  std::string ValueText;  // rest of the line after the key, trimmed, comment removed, case kept
};

// Lines over 255 characters are cut at 255.  Returns nothing for an ignored line: empty,
// first or second character ";", or no word.  Only the blank separates words.
std::optional<ControlLine> ParseControlLine(std::string_view line);

// A decimal number as the readers take it: an optional sign and digits, nothing else;
// anything unreadable (or beyond 32 bits) gives 0.
long ReadDecimal(std::string_view word);

}  // namespace lnr
