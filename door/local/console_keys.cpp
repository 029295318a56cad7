#include "door/local/console_keys.h"

#include <string_view>
#include <utility>

#include "door/local/cp437.h"

namespace lnr {

namespace {

// Windows' virtual-key codes of the keys a terminal sends as a sequence, and xterm's sequence.
constexpr std::pair<uint16_t, std::string_view> kVirtualKeys[] = {
    {0x70, "\x1bOP"},   {0x71, "\x1bOQ"},   {0x72, "\x1bOR"},   {0x73, "\x1bOS"},   {0x74, "\x1b[15~"},
    {0x75, "\x1b[17~"}, {0x76, "\x1b[18~"}, {0x77, "\x1b[19~"}, {0x78, "\x1b[20~"}, {0x79, "\x1b[21~"},
    {0x7A, "\x1b[23~"}, {0x7B, "\x1b[24~"}, {0x21, "\x1b[5~"},  {0x22, "\x1b[6~"},  {0x23, "\x1b[F"},
    {0x24, "\x1b[H"},   {0x25, "\x1b[D"},   {0x26, "\x1b[A"},   {0x27, "\x1b[C"},   {0x28, "\x1b[B"},
    {0x2D, "\x1b[2~"},  {0x2E, "\x1b[3~"},
};
constexpr uint16_t kVirtualTab = 0x09;
constexpr std::string_view kShiftTab = "\x1b[Z";

std::string_view SequenceOf(uint16_t virtualKey) {
  for (const auto& [vk, sequence] : kVirtualKeys)
    if (vk == virtualKey) return sequence;
  return {};
}

}  // namespace

void ConsoleKeyTranslator::Translate(const ConsoleKeyEvent& key, std::string& bytes) {
  std::string one;
  std::string_view sequence = SequenceOf(key.virtualKey);
  if (key.virtualKey == kVirtualTab && key.shift) sequence = kShiftTab;
  if (!sequence.empty()) {
    // Modifiers are not keys of their own: Ctrl-F1 is F1, as the decoder reads "ESC [ 1 ; 5 P".
    highSurrogate_ = 0;
    one = sequence;
  } else {
    const char16_t u = key.unit;
    char32_t cp = u;
    if (u >= 0xD800 && u <= 0xDBFF) {
      highSurrogate_ = u;
      return;
    }
    if (u >= 0xDC00 && u <= 0xDFFF) {
      if (!highSurrogate_) return;  // half a character: nothing typed
      cp = 0x10000 + ((static_cast<char32_t>(highSurrogate_) - 0xD800) << 10) + (u - 0xDC00);
    }
    highSurrogate_ = 0;
    if (cp == 0) return;  // no character: a lone Shift or Ctrl
    // Alt is no key of the door's: what Alt (or AltGr, which is Ctrl-Alt) typed is typed.
    if (cp < 0x80)
      one.push_back(static_cast<char>(cp));
    else if (utf8_)
      AppendUtf8(one, cp);
    else
      one.push_back(static_cast<char>(UnicodeToCp437(cp)));
  }
  const int times = key.repeat < 1 ? 1 : key.repeat > kMaxRepeat ? kMaxRepeat : key.repeat;
  for (int i = 0; i < times; ++i) bytes += one;
}

}  // namespace lnr
