// The Windows console's key events in the PC key form, through the terminal's key decoder as the
// sysop's keyboard reads them.
#include "door/local/console_keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "door/local/key_decoder.h"

namespace lnr {
namespace {

// One translator takes all the events in turn, so what it holds from one event, such as the first
// half of a surrogate pair, is still there for the next. The same utf8 flag goes to the translator
// and the decoder, because the bytes between them must be written and read in one encoding.
std::vector<int> Keys(std::initializer_list<ConsoleKeyEvent> events, bool utf8 = true) {
  ConsoleKeyTranslator t(utf8);
  KeyDecoder decoder(utf8);
  std::string bytes;  // the events of one read of the console, as the keyboard takes them
  for (const ConsoleKeyEvent& e : events) t.Translate(e, bytes);
  decoder.Feed(bytes, 0);
  decoder.Tick(kEscTimeoutMs);  // a lone ESC is a key once its moment has passed
  // A key with no character comes out as two ints, 0 and then its scan code: Vk(0x79), F10, gives
  // 0, 68. Reading until nothing waits makes an extra key show up as a mismatch.
  std::vector<int> keys;
  while (decoder.KeyWaiting()) keys.push_back(decoder.ReadKey());
  return keys;
}

ConsoleKeyEvent Vk(uint16_t vk, char16_t unit = 0) { return {.virtualKey = vk, .unit = unit}; }
// The virtual key is 0x41 whatever the unit, so Typed(u'D') giving 'D' shows that the unit decides
// the character, not the key code.
ConsoleKeyEvent Typed(char16_t unit) { return {.virtualKey = 0x41, .unit = unit}; }

struct Case {
  const char* name;
  std::initializer_list<ConsoleKeyEvent> events;
  std::vector<int> keys;
};

TEST(ConsoleKeys, EventsBecomePcKeys) {
  const Case cases[] = {
      {"F1 and F10, the sysop keys", {Vk(0x70), Vk(0x79)}, {0, 59, 0, 68}},
      {"F11 and F12", {Vk(0x7A), Vk(0x7B)}, {0, 133, 0, 134}},
      {"arrows", {Vk(0x26), Vk(0x28), Vk(0x25), Vk(0x27)}, {0, 72, 0, 80, 0, 75, 0, 77}},
      {"Home End PgUp PgDn Ins Del",
       {Vk(0x24), Vk(0x23), Vk(0x21), Vk(0x22), Vk(0x2D), Vk(0x2E)},
       {0, 71, 0, 79, 0, 73, 0, 81, 0, 82, 0, 83}},
      {"a key with a scan code types no character with it", {Vk(0x2E, u'.')}, {0, 83}},
      {"Tab and Shift-Tab", {Vk(0x09, u'\t'), {.virtualKey = 0x09, .unit = u'\t', .shift = true}}, {9, 0, 15}},
      {"Ctrl-F1 is F1", {{.virtualKey = 0x70, .ctrl = true}}, {0, 59}},
      {"letters, Enter, Esc, Backspace", {Typed(u'a'), Vk(0x0D, u'\r'), Vk(0x1B, 27), Vk(0x08, 8)}, {'a', 13, 27, 8}},
      {"Ctrl-C and Ctrl-Z are keys", {Typed(3), Typed(26)}, {3, 26}},
      {"Ctrl-Backspace's DEL is Backspace", {Typed(0x7F)}, {8}},
      {"a lone Shift or Ctrl types nothing", {Vk(0x10), Vk(0x11)}, {}},
      {"Ctrl-Space's NUL is dropped, so the next key stays itself", {Typed(0), Typed(u'D')}, {'D'}},
      {"a terminal's sequence handed on as typed characters (Wine on a terminal)",
       {Typed(27), Typed(u'['), Typed(u'2'), Typed(u'1'), Typed(u'~')},
       {0, 68}},
      {"letters and box lines in CP437", {Typed(u'é'), Typed(u'─'), Typed(u'╔')}, {0x82, 0xC4, 0xC9}},
      {"no CP437 glyph", {Typed(u'€')}, {'.'}},
      {"AltGr's character is typed", {{.virtualKey = 0x51, .unit = u'@', .ctrl = true, .alt = true}}, {'@'}},
      {"beyond the BMP: one key from two halves", {Typed(0xD83D), Typed(0xDE00)}, {'.'}},
      {"half a pair alone types nothing", {Typed(0xDE00), Typed(u'x')}, {'x'}},
      {"a held key repeats", {{.virtualKey = 0x28, .repeat = 3}}, {0, 80, 0, 80, 0, 80}},
  };
  // Each case gets a fresh translator and decoder from Keys, so half a pair or an unfinished
  // sequence in one row can't reach the next.
  for (const Case& c : cases) EXPECT_EQ(Keys(c.events), c.keys) << c.name;
}

TEST(ConsoleKeys, CharactersAsCp437ForADecoderThatReadsCp437) {
  EXPECT_EQ(Keys({Typed(u'é'), Typed(u'─'), Vk(0x70)}, false), (std::vector<int>{0x82, 0xC4, 0, 59}));
}

TEST(ConsoleKeys, ARepeatCountIsBounded) {
  ConsoleKeyTranslator t;
  std::string bytes;
  // 65535 is the largest 16-bit count. The exact comparison below holds both ends: the event isn't
  // dropped, and it types kMaxRepeat characters, no more.
  t.Translate({.virtualKey = 0x41, .unit = u'x', .repeat = 65535}, bytes);
  EXPECT_EQ(bytes, std::string(ConsoleKeyTranslator::kMaxRepeat, 'x'));
}

}  // namespace
}  // namespace lnr
