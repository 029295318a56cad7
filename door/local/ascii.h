// ASCII letter case.  Only a-z and A-Z change: the bytes 128-255 are CP437 glyphs, not
// letters of some locale, so these never consult one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lnr {

constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A key code (a byte, or a scan code above 255) with a lower-case letter made upper case.
constexpr int UpperAsciiKey(int key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }
constexpr uint8_t UpperAsciiKey(uint8_t key) { return static_cast<uint8_t>(UpperAsciiKey(int{key})); }

inline std::string UpperAscii(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = UpperAscii(c);
  return s;
}

// A name as the log and the web files show it: without the blank a one-word name is kept
// with ("Strike " is a first name, its blank and an empty last name).
inline std::string WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

}  // namespace lnr
