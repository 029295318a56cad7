// Whole numbers in the files' and the keyboard's texts.  Each format keeps its own rule around
// the digits (blanks, a sign, the largest value, what a bad number reads as); the digits
// themselves are read here, by std::from_chars.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

namespace lnr {

// The whole text as a decimal: one digit or more and nothing else (no blank, no sign, no
// trailing junk), at most maxDigits digits, leading zeros counted.  nullopt for anything else,
// a value beyond uint64_t included.
inline std::optional<uint64_t> DecimalDigits(std::string_view text, size_t maxDigits = std::string_view::npos) {
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  uint64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

}  // namespace lnr
