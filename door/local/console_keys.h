// The keys of a console that reports key events (the Windows console) as the bytes a terminal
// sends for them, so that one decoder (key_decoder.h) turns both into the PC key form: xterm's
// sequences for F1-F12, the cursor and editing keys and Shift-Tab; a typed character in UTF-8,
// or as its CP437 byte for a decoder that reads CP437.  A console that hands on a terminal's
// own sequences as typed characters (Wine on a terminal) is decoded the same way.
#pragma once

#include <string>

#include "door/platform/console.h"

namespace lnr {

class ConsoleKeyTranslator {
 public:
  static constexpr int kMaxRepeat = 16;
  explicit ConsoleKeyTranslator(bool utf8 = true) : utf8_(utf8) {}
  // Appends the bytes of one key press (none for a lone modifier or the first half of a
  // surrogate pair), as often as the console says a held key repeated, up to kMaxRepeat.
  void Translate(const ConsoleKeyEvent& key, std::string& bytes);

 private:
  bool utf8_;
  char16_t highSurrogate_ = 0;  // the first half of a character beyond the BMP
};

}  // namespace lnr
