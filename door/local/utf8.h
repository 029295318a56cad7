// UTF-8 read a byte at a time, with one rule for what is a character everywhere the door and
// the utility read it (the sysop's keyboard, the caller's line, the templates, the terminal
// model): an overlong form, a surrogate or a code point beyond U+10FFFF is no character, so
// "E0 82 A2" can never pass for the U+00A2 that "C2 A2" is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lnr {

class Utf8Decoder {
 public:
  // Results that are no code point.
  static constexpr char32_t kBroken = 0xFFFFFFFE;   // a byte that starts nothing, or a sequence cut short
  static constexpr char32_t kInvalid = 0xFFFFFFFF;  // a whole sequence that is overlong, a surrogate or too large

  static constexpr bool IsCharacter(char32_t r) { return r <= 0x10FFFF; }

  // Feeds one byte and writes what it completes to out, returning how many (0-2): a code
  // point, or kBroken or kInvalid.  A byte that cuts a sequence short gives kBroken and then
  // counts afresh, so an ASCII byte there comes out after it.
  int Feed(uint8_t byte, char32_t (&out)[2]);
  bool Pending() const { return need_ > 0; }
  void Reset() { need_ = 0; }

 private:
  char32_t cp_ = 0;
  char32_t min_ = 0;  // the smallest code point the sequence may give (smaller ones are overlong)
  int need_ = 0;      // continuation bytes still to come
};

// The character that starts at s[i], with i moved past it; false (i unchanged) on anything the
// decoder does not take as one character, or a sequence the text ends inside.  Decoded in place
// and inline rather than through Feed: every template is read this way at start-up, some twenty
// thousand characters a visit.  The same rules as Feed's.
inline bool NextUtf8(std::string_view s, size_t& i, char32_t& out) {
  if (i >= s.size()) return false;
  const auto b = static_cast<uint8_t>(s[i]);
  if (b < 0x80) {
    out = b;
    ++i;
    return true;
  }
  char32_t cp = 0, min = 0;
  size_t need = 0;
  if ((b & 0xE0) == 0xC0) {
    cp = b & 0x1F, need = 1, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    cp = b & 0x0F, need = 2, min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    cp = b & 0x07, need = 3, min = 0x10000;
  } else {
    return false;  // a continuation byte alone, or no UTF-8 byte at all
  }
  if (s.size() - i - 1 < need) return false;
  for (size_t k = 1; k <= need; ++k) {
    const auto c = static_cast<uint8_t>(s[i + k]);
    if ((c & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  out = cp;
  i += need + 1;
  return true;
}


}  // namespace lnr
