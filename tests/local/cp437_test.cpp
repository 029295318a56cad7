/*
 * Checks the mapping of CP437 bytes to Unicode and back, and the UTF-8 made from it. There are two
 * ways back: UnicodeToCp437 turns the pictures of the control bytes into a dot, while GlyphToCp437
 * returns the byte itself.
 */
#include "door/local/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace lnr {
namespace {

std::string Bytes(int from, int to) {
  std::string s;
  for (int b = from; b <= to; ++b) s.push_back(static_cast<char>(b));
  return s;
}

TEST(Cp437, GlyphsAsUtf8) {
  EXPECT_EQ(Cp437ToUtf8(Bytes(0x01, 0x1F)), "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼");
  EXPECT_EQ(Cp437ToUtf8(Bytes(0x7F, 0x9F)), "⌂ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ");
  EXPECT_EQ(Cp437ToUtf8(Bytes(0xA0, 0xAF)), "áíóúñÑªº¿⌐¬½¼¡«»");
  EXPECT_EQ(Cp437ToUtf8(Bytes(0xB0, 0xDF)), "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀");
  EXPECT_EQ(Cp437ToUtf8(Bytes(0xE0, 0xFE)), "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■");
  // The length is needed for the leading NUL, which shows as a space; 0xFF becomes a no-break
  // space.
  EXPECT_EQ(Cp437ToUtf8(std::string("\0 A~\xFF", 5)), "  A~\u00A0");
}

TEST(Cp437, ReverseMap) {
  // Bytes below 0x20 are left out since their pictures do not map back here.
  for (int b = 0x20; b <= 0xFF; ++b)
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(b))), b) << "byte " << b;
  for (int c = 0; c < 0x20; ++c) EXPECT_EQ(UnicodeToCp437(static_cast<char32_t>(c)), c);
  EXPECT_EQ(UnicodeToCp437(U'☺'), '.');  // pictures never become control bytes
  EXPECT_EQ(UnicodeToCp437(U'β'), 0xE1);
  EXPECT_EQ(UnicodeToCp437(U'€'), '.');
  EXPECT_EQ(UnicodeToCp437(U'\U0001F600'), '.');
}

TEST(Cp437, Utf8Encoding) {
  std::string s;
  AppendUtf8(s, U'A');
  AppendUtf8(s, U'é');
  AppendUtf8(s, U'─');
  AppendUtf8(s, U'\U0001F600');
  AppendUtf8(s, 0xD800);  // a lone surrogate is replaced
  EXPECT_EQ(s, "Aé─\U0001F600\uFFFD");
}

}  // namespace
}  // namespace lnr

namespace lnr {
namespace {
TEST(Cp437, EveryCellGlyphReadsBack) {
  // Starts at 1 because byte 0 shows as a space and would read back as 0x20.
  for (int b = 1; b <= 0xFF; ++b) EXPECT_EQ(GlyphToCp437(Cp437ToUnicode(static_cast<uint8_t>(b))), b) << "byte " << b;
  EXPECT_EQ(GlyphToCp437(U'€'), '.');
}
}  // namespace
}  // namespace lnr
