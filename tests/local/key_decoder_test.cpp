/*
 * Feeds terminal bytes with their arrival times to the decoder and reads back PC keys: one value
 * for a character, or 0 followed by a scan code for a special key. A lone ESC and the start of a
 * sequence look the same, so the decoder holds an ESC until more bytes or the timeout settle it.
 * Time comes in only through Feed and Tick, which lets the tests set it to the millisecond.
 */
#include "door/local/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace lnr {
namespace {

std::vector<int> Decode(const std::string& bytes, bool utf8 = true) {
  KeyDecoder d(utf8);
  d.Feed(bytes, 1000);
  // All bytes arrive at 1000, so an ESC or unfinished sequence still held at the end comes out
  // only through this tick.
  d.Tick(1000 + kEscTimeoutMs);
  std::vector<int> keys;
  while (d.KeyWaiting()) keys.push_back(d.ReadKey());
  return keys;
}

struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<int> keys;
};

TEST(KeyDecoder, SequencesToPcKeys) {
  // A complete but unknown sequence vanishes whole, while one that is cut short or broken comes
  // back as single keys: ESC, [, 1 and Enter give 27, '[', '1', 13. Modifiers are ignored, so
  // ctrl-F5 is 63 like F5. A broken UTF-8 character gives one dot, and a plain letter that broke
  // it is still read.
  const KeyCase cases[] = {
      {"plain text", "ab5 \r", {'a', 'b', '5', ' ', 13}},
      {"backspace as DEL", "\x7f", {8}},
      {"backspace as BS", "\x08", {8}},
      {"F1 SS3 (xterm, tmux)", "\x1bOP", {0, 59}},
      {"F4 SS3", "\x1bOS", {0, 62}},
      {"F1 VT220", "\x1b[11~", {0, 59}},
      {"F1 Linux console", "\x1b[[A", {0, 59}},
      {"F5 Linux console", "\x1b[[E", {0, 63}},
      {"F5", "\x1b[15~", {0, 63}},
      {"F6", "\x1b[17~", {0, 64}},
      {"F10", "\x1b[21~", {0, 68}},
      {"shift-F1 xterm", "\x1b[1;2P", {0, 59}},
      {"ctrl-F5", "\x1b[15;5~", {0, 63}},
      {"arrows CSI", "\x1b[A\x1b[B\x1b[C\x1b[D", {0, 72, 0, 80, 0, 77, 0, 75}},
      {"arrows SS3", "\x1bOA\x1bOD", {0, 72, 0, 75}},
      {"ctrl-up", "\x1b[1;5A", {0, 72}},
      {"home end xterm", "\x1b[H\x1b[F", {0, 71, 0, 79}},
      {"home end SS3", "\x1bOH\x1bOF", {0, 71, 0, 79}},
      {"home end VT220 (tmux)", "\x1b[1~\x1b[4~", {0, 71, 0, 79}},
      {"home end rxvt", "\x1b[7~\x1b[8~", {0, 71, 0, 79}},
      {"ins del pgup pgdn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0, 82, 0, 83, 0, 73, 0, 81}},
      {"shift-tab", "\x1b[Z", {0, 15}},
      {"unknown sequence dropped", "\x1b[99~x\x1b[200~y", {'x', 'y'}},
      {"huge number dropped", "\x1b[9999999999999~z", {'z'}},
      {"mouse and focus reports dropped", "\x1b[I\x1b[O\x1b[<0;3;4M", {}},
      {"lone ESC after the timeout", "\x1b", {27}},
      {"two ESCs", "\x1b\x1b", {27, 27}},
      {"alt-x", "\x1bx", {27, 'x'}},
      {"ESC then Enter", "\x1b\r", {27, 13}},
      {"unfinished CSI", "\x1b[1;", {27, '[', '1', ';'}},
      {"CSI broken by a control", "\x1b[1\r", {27, '[', '1', 13}},
      {"UTF-8 to CP437", "é─█½", {0x82, 0xC4, 0xDB, 0xAB}},
      {"UTF-8 without a CP437 glyph", "€😀", {'.', '.'}},
      {"UTF-8 picture never a control", "☺←", {'.', '.'}},
      {"overlong UTF-8 ESC", "\xC0\x9B", {'.'}},
      {"broken UTF-8", "\xE2\x94x\xFF", {'.', 'x', '.'}},
      // A lone NUL (Ctrl-@, Ctrl-Space) is no key: only a real function key gives 0 + scan.
      {"Ctrl-@ then D is D, not F10", std::string("\0D", 2), {'D'}},
      {"Ctrl-@ then A is A, not F7", std::string("\0A", 2), {'A'}},
      {"Ctrl-@ alone", std::string(1, '\0'), {}},
      {"Ctrl-@ before a function key", std::string("\0\x1bOP", 4), {0, 59}},
      {"Ctrl-@ after ESC", std::string("\x1b\0x", 3), {27, 'x'}},
      {"Ctrl-@ inside a UTF-8 character", std::string("\xC3\0x", 3), {'.', 'x'}},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.name;
}

// What tmux 3.3 (default-terminal tmux-256color) sent for send-keys F1 ... F12, Up, Down, Left,
// Right, Home, End, PageUp, PageDown, IC, DC, BTab, each followed by "|".
TEST(KeyDecoder, CapturedFromTmux) {
  const std::string captured =
      "\x1bOP|\x1bOQ|\x1bOR|\x1bOS|\x1b[15~|\x1b[17~|\x1b[18~|\x1b[19~|\x1b[20~|\x1b[21~|\x1b[23~|\x1b[24~|"
      "\x1b[A|\x1b[B|\x1b[D|\x1b[C|\x1b[1~|\x1b[4~|\x1b[5~|\x1b[6~|\x1b[2~|\x1b[3~|\x1b[Z|";
  std::vector<int> want;
  // In the order sent, so Left (75) comes before Right (77). The '|' after each key would go
  // missing or move if a sequence took a byte too many or too few.
  for (int scan : {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134, 72, 80, 75, 77, 71, 79, 73, 81, 82, 83, 15}) {
    want.push_back(0);
    want.push_back(scan);
    want.push_back('|');
  }
  EXPECT_EQ(Decode(captured), want);
}

TEST(KeyDecoder, RawCp437Terminal) {
  // Without UTF-8 the high bytes are keys as they stand; DEL still becomes 8.
  EXPECT_EQ(Decode("\x82\xC4\x7f", false), (std::vector<int>{0x82, 0xC4, 8}));
  EXPECT_EQ(Decode("\x1bOQ", false), (std::vector<int>{0, 60}));
  EXPECT_EQ(Decode(std::string("\0D\0", 3), false), std::vector<int>{'D'});  // NUL is no key here either
}

TEST(KeyDecoder, LoneEscWaitsForTheTimeout) {
  KeyDecoder d;
  d.Feed(27, 1000);
  EXPECT_FALSE(d.KeyWaiting());
  EXPECT_EQ(d.Deadline(), 1000 + kEscTimeoutMs);
  d.Tick(1000 + kEscTimeoutMs - 1);
  EXPECT_FALSE(d.KeyWaiting());
  d.Tick(1000 + kEscTimeoutMs);
  EXPECT_EQ(d.ReadKey(), 27);
  EXPECT_EQ(d.ReadKey(), -1);
  // With no ESC pending there is no time at which Tick would be needed, and -1 says so.
  EXPECT_EQ(d.Deadline(), -1);

  // A sequence whose bytes arrive a little apart is still one key.
  d.Feed(27, 2000);
  d.Feed('[', 2010);
  d.Feed('1', 2020);
  d.Feed('5', 2030);
  d.Feed('~', 2035);
  EXPECT_EQ(d.ReadKey(), 0);
  EXPECT_EQ(d.ReadKey(), 63);

  // ESC, a pause, then "[A" typed by hand: ESC, "[", "A".
  d.Feed(27, 3000);
  // No Tick ran in between: Feed itself sees that the timeout has passed, releases the ESC and
  // takes '[' as text, so the A does not make an Up arrow.
  d.Feed('[', 3000 + kEscTimeoutMs + 5);
  d.Feed('A', 3000 + kEscTimeoutMs + 6);
  EXPECT_EQ(d.ReadKey(), 27);
  EXPECT_EQ(d.ReadKey(), '[');
  EXPECT_EQ(d.ReadKey(), 'A');
}

TEST(KeyDecoder, HostileInputStaysBounded) {
  KeyDecoder d;
  std::string junk = "\x1b[";
  junk += std::string(10000, '1');
  d.Feed(junk, 0);
  // Must still come out whole as F3, 0 and 61, behind the unfinished junk.
  d.Feed("\x1bOR", 1);
  std::vector<int> keys;
  while (d.KeyWaiting()) keys.push_back(d.ReadKey());
  ASSERT_GE(keys.size(), 2u);
  EXPECT_EQ(keys[keys.size() - 2], 0);
  EXPECT_EQ(keys.back(), 61);
  // The junk is 10002 bytes and F3 adds two keys, so not every junk byte may come out as a key.
  EXPECT_LE(keys.size(), 10002u);

  std::minstd_rand rnd(3);
  const char common[] = "\x1b[O;0123456789~ABCDPQRSZ";
  for (int i = 0; i < 100000; ++i) {
    // Ten bytes share each millisecond, so the bytes of a sequence arrive close enough together to
    // be decoded as one key.
    d.Feed(static_cast<uint8_t>(rnd() % 2 ? common[rnd() % (sizeof common - 1)] : rnd() % 256), i / 10);
    while (d.KeyWaiting()) {
      int k = d.ReadKey();
      ASSERT_TRUE(k >= 0 && k <= 255);
      if (k == 0) {  // a 0 always comes with the scan code of a key the decoder knows
        ASSERT_TRUE(d.KeyWaiting());
        int scan = d.ReadKey();
        ASSERT_TRUE(scan == kScanShiftTab || (scan >= kScanF1 && scan <= kScanDel) || scan == kScanF11 ||
                    scan == kScanF12)
            << scan;
      }
    }
  }
}

}  // namespace
}  // namespace lnr
