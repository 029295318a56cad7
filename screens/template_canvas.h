// The notation the template art is written in, and its encoding into ANSI blocks.
//
// A template is a list of paints: a row, a column, a text written in UTF-8 (so the box
// drawing reads as it looks; every character must exist in CP437) and a colour string of
// palette letters, one per character, or a single letter for the whole text.  Later paints
// cover earlier ones.  The palette letter '.' leaves a cell untouched.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lnr {

struct TemplatePaint {
  int row;
  int col;
  std::string_view text;
  std::string_view colours;
};

// Palette letter -> DOS attribute (foreground 0-15, background 0-7).
struct PaletteEntry {
  char letter;
  uint8_t fore;
  uint8_t back;
};
std::span<const PaletteEntry> TemplatePalette();
std::optional<uint8_t> PaletteAttr(char letter);

// Code page 437 byte of one Unicode character (ASCII maps to itself).
std::optional<uint8_t> Cp437FromUnicode(char32_t ch);

struct CanvasCell {
  bool painted = false;
  uint8_t glyph = ' ';
  uint8_t attr = 0x07;
};

struct TemplateCanvas {
  std::array<CanvasCell, 25 * 80> cells{};
  CanvasCell& At(int row, int col) { return cells[(row - 1) * 80 + (col - 1)]; }
  const CanvasCell& At(int row, int col) const { return cells[(row - 1) * 80 + (col - 1)]; }
};

// Paints onto the canvas; every fault in the art (a character outside CP437, a colour
// string of the wrong length, an unknown letter, a cell off the screen) is reported.
void PaintCanvas(TemplateCanvas& canvas, std::span<const TemplatePaint> paints, std::vector<std::string>& errors);

// Replaces the glyph of every pin cell ("o" in the pin colours) by another character.
void SetPinGlyph(TemplateCanvas& canvas, uint8_t glyph);

// ANSI blocks of at most kTemplateBlockLimit characters that draw the painted cells row by
// row; a full screen starts with a clear to black.  Escape sequences are never split.
inline constexpr size_t kTemplateBlockLimit = 255;
std::vector<std::string> EncodeCanvas(const TemplateCanvas& canvas, bool clearScreen);

// The SGR sequence that sets a DOS attribute: attribute 0 or 1, foreground 30-37,
// background 40-47.
std::string SgrForAttr(uint8_t attr);

}  // namespace lnr
