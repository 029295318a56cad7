#include "screens/template_canvas.h"

#include <algorithm>

#include "door/local/cp437.h"
#include "door/local/dos_colour.h"
#include "door/local/utf8.h"

namespace lnr {

namespace {

// DOS colour numbers used by the art: 0 black, 1 blue, 4 red, 6 brown, 7 light grey,
// 8 dark grey, 9 light blue, 12 light red, 14 yellow, 15 white.
constexpr PaletteEntry kPalette[] = {
    {'k', 0, 7},   // frames and plain text: black on light grey
    {'K', 8, 7},   // dark grey on light grey
    {'y', 14, 7},  // key letters, frame numbers: yellow on light grey
    {'n', 6, 7},   // brown accent
    {'r', 4, 7},   // red accent
    {'R', 12, 7},  // light red accent
    {'b', 1, 7},   // blue titles
    {'B', 9, 7},   // light blue accent
    {'w', 15, 7},  // white on light grey
    {'L', 0, 6},   // the lane: black on brown
    {'P', 15, 6},  // pins: white on brown
    {'x', 0, 0},   // gutters and shadows: black
    {'W', 15, 1},  // white on blue
    {'U', 1, 1},   // blue patch
};

std::string Where(const TemplatePaint& p) {
  return "row " + std::to_string(p.row) + " col " + std::to_string(p.col) + ": ";
}

}  // namespace

std::span<const PaletteEntry> TemplatePalette() { return kPalette; }

std::optional<uint8_t> PaletteAttr(char letter) {
  for (const auto& e : kPalette)
    if (e.letter == letter) return static_cast<uint8_t>((e.back << 4) | e.fore);
  return std::nullopt;
}

std::optional<uint8_t> Cp437FromUnicode(char32_t ch) {
  if (ch < 0x20 || ch == 0x7F) return std::nullopt;  // no control bytes in the art
  uint8_t b = UnicodeToCp437(ch);
  if (b == '.' && ch != U'.') return std::nullopt;
  return b;
}

void PaintCanvas(TemplateCanvas& canvas, std::span<const TemplatePaint> paints, std::vector<std::string>& errors) {
  for (const auto& p : paints) {
    std::vector<uint8_t> glyphs;
    size_t i = 0;
    bool ok = true;
    while (i < p.text.size()) {
      char32_t ch = 0;
      if (!NextUtf8(p.text, i, ch)) {
        errors.push_back(Where(p) + "malformed UTF-8");
        ok = false;
        break;
      }
      auto g = Cp437FromUnicode(ch);
      if (!g) {
        errors.push_back(Where(p) + "character U+" + std::to_string(static_cast<uint32_t>(ch)) + " is not in CP437");
        ok = false;
        break;
      }
      glyphs.push_back(*g);
    }
    if (!ok) continue;
    if (p.colours.size() != 1 && p.colours.size() != glyphs.size()) {
      errors.push_back(Where(p) + "colour string has " + std::to_string(p.colours.size()) + " letters for " +
                       std::to_string(glyphs.size()) + " characters");
      continue;
    }
    if (p.row < 1 || p.row > 24 || p.col < 1 || p.col + static_cast<int>(glyphs.size()) - 1 > 80) {
      errors.push_back(Where(p) + "text leaves the screen");
      continue;
    }
    for (size_t k = 0; k < glyphs.size(); ++k) {
      char letter = p.colours.size() == 1 ? p.colours[0] : p.colours[k];
      if (letter == '.') continue;
      auto attr = PaletteAttr(letter);
      if (!attr) {
        errors.push_back(Where(p) + "unknown colour letter '" + std::string(1, letter) + "'");
        break;
      }
      CanvasCell& cell = canvas.At(p.row, p.col + static_cast<int>(k));
      cell.painted = true;
      cell.glyph = glyphs[k];
      cell.attr = *attr;
    }
  }
}

void SetPinGlyph(TemplateCanvas& canvas, uint8_t glyph) {
  const uint8_t pinAttr = *PaletteAttr('P');
  for (auto& cell : canvas.cells)
    if (cell.painted && cell.attr == pinAttr && cell.glyph == 'o') cell.glyph = glyph;
}

std::string SgrForAttr(uint8_t attr) {
  int fore = attr & 15;
  int back = (attr >> 4) & 7;
  return "\x1B[" + std::string(fore >= 8 ? "1;" : "0;") + std::to_string(30 + AnsiOfDos(fore & 7)) + ";" +
         std::to_string(40 + AnsiOfDos(back)) + "m";
}

std::vector<std::string> EncodeCanvas(const TemplateCanvas& canvas, bool clearScreen) {
  std::vector<std::string> blocks(1);
  auto put = [&](std::string_view piece) {
    if (blocks.back().size() + piece.size() > kTemplateBlockLimit) blocks.emplace_back();
    blocks.back() += piece;
  };
  int currentAttr = -1;
  if (clearScreen) {
    put(SgrForAttr(0x07));
    put("\x1B[2J");
    currentAttr = 0x07;
  }
  for (int row = 1; row <= 24; ++row) {
    int nextCol = -1;  // column the cursor stands on after the last glyph of this row
    for (int col = 1; col <= 80; ++col) {
      const CanvasCell& cell = canvas.At(row, col);
      if (!cell.painted) continue;
      if (col != nextCol) {
        std::string jump = "\x1B[" + std::to_string(row) + ";" + std::to_string(col) + "H";
        int gap = col - nextCol;
        std::string skip = "\x1B[" + std::to_string(gap) + "C";
        put(nextCol > 0 && gap <= 99 && skip.size() < jump.size() ? skip : jump);
      }
      // A blank shows only its background, so a foreground change can wait.
      bool needs = currentAttr < 0 ||
                   (cell.glyph == ' ' ? ((currentAttr >> 4) & 7) != ((cell.attr >> 4) & 7) : currentAttr != cell.attr);
      if (needs) {
        put(SgrForAttr(cell.attr));
        currentAttr = cell.attr;
      }
      put(std::string_view(reinterpret_cast<const char*>(&cell.glyph), 1));
      nextCol = col + 1;
    }
  }
  if (blocks.back().empty()) blocks.pop_back();
  return blocks;
}

}  // namespace lnr
