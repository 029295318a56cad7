// The small helpers every layer shares: letter case, the DOS/ANSI colour swap.
#include <gtest/gtest.h>

#include <string>

#include "door/local/ascii.h"
#include "door/local/dos_colour.h"

namespace lnr {
namespace {

TEST(AsciiCase, OnlyTheAsciiLettersChange) {
  struct Case {
    const char* name;
    std::string in, upper;
  };
  const Case cases[] = {
      {"letters", "Abc xyZ", "ABC XYZ"},
      {"edges of the alphabet", "`az{@AZ[", "`AZ{@AZ["},
      {"digits and punctuation", "node1.sys", "NODE1.SYS"},
      {"CP437 glyphs stay", "\x84\xA0\xE1\xFF", "\x84\xA0\xE1\xFF"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UpperAscii(c.in), c.upper) << c.name;
  EXPECT_EQ(LowerAscii('Q'), 'q');
  EXPECT_EQ(LowerAscii('\x8E'), '\x8E');
}

TEST(AsciiCase, KeysAboveTheByteRangeAreLeftAlone) {
  EXPECT_EQ(UpperAsciiKey('q'), 'Q');
  EXPECT_EQ(UpperAsciiKey(uint8_t{'z'}), uint8_t{'Z'});
  EXPECT_EQ(UpperAsciiKey(uint8_t{0xE0}), uint8_t{0xE0});
  EXPECT_EQ(UpperAsciiKey(256 + 'a'), 256 + 'a');  // a scan code, not a letter
  EXPECT_EQ(UpperAsciiKey(-1), -1);
}

TEST(DosColour, TheSwapIsItsOwnInverse) {
  const int ansiOfDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // black blue green cyan red magenta brown grey
  for (int dos = 0; dos < 16; ++dos) {
    EXPECT_EQ(AnsiOfDos(dos), ansiOfDos[dos & 7]) << dos;
    EXPECT_EQ(DosOfAnsi(AnsiOfDos(dos)), dos & 7) << dos;
  }
}

TEST(DosColour, WholeColourSgrResetsThenSetsEverything) {
  EXPECT_EQ(WholeColourSgr(false, false, 7, 0), "\x1B[0;37;40m");
  EXPECT_EQ(WholeColourSgr(true, false, 14, 1), "\x1B[0;1;33;44m");
  EXPECT_EQ(WholeColourSgr(true, true, 12, 4), "\x1B[0;1;5;31;41m");
  EXPECT_EQ(WholeColourSgr(false, true, 3, 6), "\x1B[0;5;36;43m");
}

}  // namespace
}  // namespace lnr
