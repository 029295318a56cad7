#include "door/local/console_keys.h"

#include <utility>

#include "door/local/cp437.h"
#include "door/local/key_decoder.h"

namespace lnr {

namespace {

// Windows' virtual-key codes of the keys that have a scan code in the PC key form.
constexpr std::pair<uint16_t, uint8_t> kVirtualKeys[] = {
    {0x70, kScanF1},    {0x71, kScanF2},   {0x72, kScanF3},  {0x73, kScanF4},   {0x74, kScanF5},   {0x75, kScanF6},
    {0x76, kScanF7},    {0x77, kScanF8},   {0x78, kScanF9},  {0x79, kScanF10},  {0x7A, kScanF11},  {0x7B, kScanF12},
    {0x21, kScanPgUp},  {0x22, kScanPgDn}, {0x23, kScanEnd}, {0x24, kScanHome}, {0x25, kScanLeft}, {0x26, kScanUp},
    {0x27, kScanRight}, {0x28, kScanDown}, {0x2D, kScanIns}, {0x2E, kScanDel},
};
constexpr uint16_t kVirtualTab = 0x09;

int ScanOf(uint16_t virtualKey) {
  for (const auto& [vk, scan] : kVirtualKeys)
    if (vk == virtualKey) return scan;
  return -1;
}

}  // namespace

void ConsoleKeyTranslator::Translate(const ConsoleKeyEvent& key, std::deque<int>& out) {
  std::deque<int> one;
  int scan = ScanOf(key.virtualKey);
  if (key.virtualKey == kVirtualTab && key.shift) scan = kScanShiftTab;
  if (scan >= 0) {
    // Modifiers are not keys of their own: Ctrl-F1 is F1, as a terminal's "ESC [ 1 ; 5 P" is.
    highSurrogate_ = 0;
    one = {0, scan};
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
    // No character (a lone Shift, Ctrl-Space's NUL): nothing, since a 0 would announce a scan code.
    if (cp == 0) return;
    // Alt is no key of the door's: what Alt (or AltGr, which is Ctrl-Alt) typed is typed.
    if (cp < 0x80)
      one = {cp == 0x7F ? 8 : static_cast<int>(cp)};  // Ctrl-Backspace sends DEL, as most terminals' Backspace
    else
      one = {UnicodeToCp437(cp)};
  }
  const int times = key.repeat < 1 ? 1 : key.repeat > kMaxRepeat ? kMaxRepeat : key.repeat;
  for (int i = 0; i < times; ++i) out.insert(out.end(), one.begin(), one.end());
}

}  // namespace lnr
