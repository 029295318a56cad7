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
// decoder does not take as one character, or a sequence the text ends inside.
bool NextUtf8(std::string_view s, size_t& i, char32_t& out);

}  // namespace lnr
