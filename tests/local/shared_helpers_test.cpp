// The small helpers every layer shares: letter case, the DOS/ANSI colour swap, decimal digits,
// UTF-8.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "door/local/ascii.h"
#include "door/local/decimal.h"
#include "door/local/dos_colour.h"
#include "door/local/utf8.h"

namespace lnr {
namespace {

TEST(AsciiCase, OnlyTheAsciiLettersChange) {
  struct Case {
    const char* name;
    std::string in, upper;
  };
  // The edges row takes the neighbours of each range: 0x60 and 0x7B lie just outside a-z, 0x40 and
  // 0x5B just outside A-Z. A bound off by one would change one of them.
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
  // The sum is 353, whose low byte is 'a', so narrowing to a byte before the letter test would
  // change it.
  EXPECT_EQ(UpperAsciiKey(256 + 'a'), 256 + 'a');  // a scan code, not a letter
  EXPECT_EQ(UpperAsciiKey(-1), -1);
}

TEST(DosColour, TheSwapIsItsOwnInverse) {
  const int ansiOfDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // black blue green cyan red magenta brown grey
  // The swap exchanges bits 0 and 2, so 1 (001) and 4 (100) trade places while 2 and 5 stay.
  // Running to 15 shows that the bright bit is dropped: 12 is taken as 4, becomes 1, and comes
  // back as 4, not 12.
  for (int dos = 0; dos < 16; ++dos) {
    EXPECT_EQ(AnsiOfDos(dos), ansiOfDos[dos & 7]) << dos;
    EXPECT_EQ(DosOfAnsi(AnsiOfDos(dos)), dos & 7) << dos;
  }
}

// The leading 0 clears whatever was set before, so bold or blink from an earlier colour can't
// linger. Colours go in as DOS numbers: foreground 14 without its bright bit is 6, which is ANSI
// 3, hence 33; background 1 is ANSI 4, hence 44. The 1 and 5 follow the two flags.
TEST(DosColour, WholeColourSgrResetsThenSetsEverything) {
  EXPECT_EQ(WholeColourSgr(false, false, 7, 0), "\x1B[0;37;40m");
  EXPECT_EQ(WholeColourSgr(true, false, 14, 1), "\x1B[0;1;33;44m");
  EXPECT_EQ(WholeColourSgr(true, true, 12, 4), "\x1B[0;1;5;31;41m");
  EXPECT_EQ(WholeColourSgr(false, true, 3, 6), "\x1B[0;5;36;43m");
}

TEST(DecimalDigits, DigitsOnlyAndWithinTheirCount) {
  struct Case {
    const char* name;
    std::string_view text;
    // Leading zeros count towards this limit; npos sets none, so only the value's size matters
    // then.
    size_t maxDigits;
    // Empty means refused. 18446744073709551616 is 2^64, which would wrap to 0 in a uint64_t, so
    // overflow has to be refused.
    std::optional<uint64_t> value;
  };
  const Case cases[] = {
      {"a number", "42", 9, 42},
      {"leading zeros", "0007", 4, 7},
      {"leading zeros count as digits", "00007", 4, std::nullopt},
      {"empty", "", 9, std::nullopt},
      {"a leading blank", " 5", 9, std::nullopt},
      {"a trailing blank", "5 ", 9, std::nullopt},
      {"a plus sign", "+5", 9, std::nullopt},
      {"a minus sign", "-5", 9, std::nullopt},
      {"trailing junk", "4x", 9, std::nullopt},
      {"hexadecimal", "0x1F", 9, std::nullopt},
      {"the largest uint64_t", "18446744073709551615", std::string_view::npos, UINT64_MAX},
      {"beyond uint64_t", "18446744073709551616", std::string_view::npos, std::nullopt},
      {"any count of digits", "000000000000000000000000001", std::string_view::npos, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(DecimalDigits(c.text, c.maxDigits), c.value) << c.name;
}

// Every byte of the input fed in turn; what came out, kBroken as "B" and kInvalid as "I".
std::vector<std::string> Decoded(std::string_view bytes) {
  Utf8Decoder d;
  std::vector<std::string> out;
  for (char b : bytes) {
    // Room for two, since one byte can settle two things: in E2 96 41 the A ends the unfinished
    // sequence (B) and is also a character itself.
    char32_t got[2];
    const int n = d.Feed(static_cast<uint8_t>(b), got);
    for (int k = 0; k < n; ++k) {
      char text[16];
      if (got[k] == Utf8Decoder::kBroken)
        out.emplace_back("B");
      else if (got[k] == Utf8Decoder::kInvalid)
        out.emplace_back("I");
      else
        out.emplace_back(text, static_cast<size_t>(
                                   std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(got[k]))));
    }
  }
  if (d.Pending()) out.emplace_back("pending");
  return out;
}

TEST(Utf8Decoder, OneRuleForWhatIsACharacter) {
  using V = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string_view bytes;
    V out;
  };
  const Case cases[] = {
      {"ASCII", "A\x7F", V{"U+0041", "U+007F"}},
      {"two bytes", "\xC2\xA2", V{"U+00A2"}},
      {"three bytes", "\xE2\x96\x91", V{"U+2591"}},
      {"four bytes", "\xF0\x9F\x8E\xB3", V{"U+1F3B3"}},
      {"the largest code point", "\xF4\x8F\xBF\xBF", V{"U+10FFFF"}},
      {"overlong NUL", std::string_view("\xC0\x80", 2), V{"I"}},
      {"overlong ESC", "\xC0\x9B", V{"I"}},
      {"overlong U+00A2 in three bytes", "\xE0\x82\xA2", V{"I"}},
      {"overlong U+2591 in four bytes", "\xF0\x82\x96\x91", V{"I"}},
      {"the smallest three-byte form", "\xE0\xA0\x80", V{"U+0800"}},
      {"a surrogate", "\xED\xA0\x80", V{"I"}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", V{"I"}},
      {"a continuation byte alone",
       "\x80"
       "A",
       V{"B", "U+0041"}},
      {"no UTF-8 byte at all", "\xFF\xF8", V{"B", "B"}},
      {"cut short by ASCII, which still counts",
       "\xE2\x96"
       "A",
       V{"B", "U+0041"}},
      {"cut short by a new sequence", "\xE2\xC2\xA2", V{"B", "U+00A2"}},
      {"unfinished", "\xE2\x96", V{"pending"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decoded(c.bytes), c.out) << c.name;
}

TEST(Utf8Decoder, NextUtf8TakesOneWholeCharacterOrNothing) {
  struct Case {
    const char* name;
    std::string_view text;
    bool ok;
    char32_t cp;
    size_t next;
  };
  const Case cases[] = {
      {"ASCII", "ab", true, 'a', 1},
      {"two bytes", "\xC2\xA2x", true, 0xA2, 2},
      {"overlong", "\xE0\x82\xA2", false, 0, 0},
      {"the text ends inside", "\xE2\x96", false, 0, 0},
      {"broken",
       "\xE2"
       "ab",
       false, 0, 0},
      {"stray continuation", "\xA2", false, 0, 0},
  };
  for (const Case& c : cases) {
    size_t i = 0;
    char32_t cp = 0;
    EXPECT_EQ(NextUtf8(c.text, i, cp), c.ok) << c.name;
    // On a refusal i must stay where it was: next is 0 in those rows.
    EXPECT_EQ(i, c.next) << c.name;
    if (c.ok) {
      EXPECT_EQ(cp, c.cp) << c.name;
    }
  }
}

// NextUtf8 decodes in place for speed; it must say what a fresh decoder fed the same bytes
// says, on every sequence built from the bytes where the rules change.
TEST(Utf8Decoder, NextUtf8AgreesWithTheDecoder) {
  auto byDecoder = [](std::string_view s, size_t& i, char32_t& out) {
    Utf8Decoder decoder;
    char32_t got[2];
    for (size_t k = i; k < s.size(); ++k) {
      const int n = decoder.Feed(static_cast<uint8_t>(s[k]), got);
      if (n == 0) continue;
      // Two results from one byte mean a sequence was cut short, which is a refusal even if the
      // second is a character. i and out are still untouched here.
      if (n != 1 || !Utf8Decoder::IsCharacter(got[0])) return false;
      out = got[0];
      i = k + 1;
      return true;
    }
    return false;
  };
  // The second byte's range depends on the lead: from A0 after E0, up to 9F after ED, from 90
  // after F0, up to 8F after F4. Both sides of those limits are here, with C0, C1 and F5, which
  // can't start a valid character.
  const uint8_t edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
                           0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xF8, 0xFF};
  int mismatches = 0;
  std::string text;
  auto check = [&](size_t from) {
    size_t i = from, j = from;
    char32_t a = 0, b = 0;
    const bool fast = NextUtf8(text, i, a), slow = byDecoder(text, j, b);
    if (fast != slow || i != j || (fast && a != b)) {
      // 21 bytes in four places, four lengths and three starts make 2,333,772 checks, so the first
      // five mismatches are reported and the rest only counted.
      if (++mismatches <= 5) ADD_FAILURE() << "bytes of length " << text.size() << " from " << from;
    }
  };
  for (uint8_t b0 : edges) {
    for (uint8_t b1 : edges) {
      for (uint8_t b2 : edges) {
        for (uint8_t b3 : edges) {
          const char bytes[] = {static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2),
                                static_cast<char>(b3)};
          for (size_t len = 1; len <= 4; ++len) {
            text.assign(bytes, len);
            check(0);
            check(len - 1);
            check(len);  // at the end: nothing to take
          }
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace lnr
