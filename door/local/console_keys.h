// The keys of a console that reports key events (the Windows console) in the PC key form: F1-F12,
// the cursor and editing keys and Shift-Tab as 0 and a scan code, typed characters as CP437
// bytes.  Pure, like the decoder of a terminal's bytes, which gives the same keys the same way.
#pragma once

#include <deque>

#include "door/platform/console.h"

namespace lnr {

class ConsoleKeyTranslator {
 public:
  static constexpr int kMaxRepeat = 16;
  // Appends the PC key bytes of one key press (none for a lone modifier or the first half of a
  // surrogate pair; repeated as often as the console says a held key repeated, up to
  // kMaxRepeat).
  void Translate(const ConsoleKeyEvent& key, std::deque<int>& out);

 private:
  char16_t highSurrogate_ = 0;  // the first half of a character beyond the BMP
};

}  // namespace lnr
