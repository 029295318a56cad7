// Code page 437: every byte is a glyph on the PC screen (0x00-0x1F the PC's little pictures,
// 0x7F the house, 0x80-0xFF letters, box drawing and blocks), and its Unicode form.
#pragma once

#include <cstdint>
#include <string>

namespace lnr {

// The Unicode code point of the glyph a byte shows in a screen cell (0x00 and 0xFF are blanks).
char32_t Cp437ToUnicode(uint8_t byte);

// The CP437 byte for a code point, or '.' when the code page has no such glyph.  Code points
// below 0x80 are themselves (controls included); the pictures of 0x01-0x1F are not mapped back,
// so text typed in UTF-8 never turns into a control byte.
uint8_t UnicodeToCp437(char32_t cp);

// The byte whose cell shows this glyph, the pictures of 0x01-0x1F included (what a screen
// reader needs); '.' when no cell shows it.
uint8_t GlyphToCp437(char32_t cp);

// Appends the UTF-8 form of a code point (invalid ones as U+FFFD).
void AppendUtf8(std::string& out, char32_t cp);
// A CP437 text as UTF-8, every byte drawn as its glyph.
std::string Cp437ToUtf8(const std::string& text);

}  // namespace lnr
