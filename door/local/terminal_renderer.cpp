/*
 * Turns the difference between the painted screen and the wanted one into terminal escape
 * sequences. Paint walks the grid, and a cell that differs goes through MoveTo, SetAttr and
 * PutGlyph in that order, which append to one string. The members holding the cursor, attribute,
 * shape and bell count mirror what the terminal has been told, so each must change together with
 * the bytes that change it; one out of step corrupts later paints.
 */
#include "door/local/terminal_renderer.h"

#include <charconv>
#include <cstring>
#include <utility>

#include "door/local/cp437.h"
#include "door/local/dos_colour.h"

namespace lnr {

namespace {

// A CP437 terminal cannot draw the control bytes; these stand in for them.
constexpr char kControlStandIns[33] = " ooo*+*.oOo**!!*><|!PS_|^v><L-^v";

void AppendNumber(std::string& out, int n) {
  char digits[16];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

}  // namespace

TerminalRenderer::TerminalRenderer(Sink sink, RendererOptions options) : sink_(std::move(sink)), options_(options) {}

void TerminalRenderer::Present(const Console& con) {
  if (stopped_) return;
  std::string out = Paint(con);
  if (!out.empty()) sink_(out);
}

// Picks the shorter way to the cell: from row 5, column 10, column 12 takes ESC[2C, while column
// 20 takes ESC[5;20H. The relative move needs a known column, and a column of 1 is left out
// because the terminal assumes it.
void TerminalRenderer::MoveTo(std::string& out, int row, int col) {
  if (row == row_ && col == col_) return;
  if (row == row_ && col_ > 0 && col > col_ && col - col_ <= 3) {
    out += "\x1b[";
    if (col - col_ > 1) AppendNumber(out, col - col_);
    out += 'C';
  } else {
    out += "\x1b[";
    AppendNumber(out, row);
    if (col > 1) {
      out += ';';
      AppendNumber(out, col);
    }
    out += 'H';
  }
  row_ = row;
  col_ = col;
}

// Sends just the parts that differ: from 0x07 to 0x1F gives 97;44, or 1;44 with brightAsBold. The
// three fields cover all eight bits, so once the attributes differ the list cannot be empty, which
// a terminal would read as a full reset.
void TerminalRenderer::SetAttr(std::string& out, uint8_t attr) {
  if (attr == attr_) return;
  int fore = attr & 15, back = (attr >> 4) & 7;
  int oldFore = attr_ & 15, oldBack = (attr_ >> 4) & 7;
  bool blink = attr & 0x80, oldBlink = attr_ & 0x80;
  std::string p;
  auto add = [&p](std::string_view s) {
    if (!p.empty()) p += ';';
    p += s;
  };
  if (options_.brightAsBold) {
    bool bold = fore > 7, oldBold = oldFore > 7;
    if (bold != oldBold) add(bold ? "1" : "22");
    if ((fore & 7) != (oldFore & 7)) {
      add("3");
      p += static_cast<char>('0' + AnsiOfDos(fore & 7));
    }
  } else if (fore != oldFore) {
    add(fore > 7 ? "9" : "3");
    p += static_cast<char>('0' + AnsiOfDos(fore & 7));
  }
  if (back != oldBack) {
    add("4");
    p += static_cast<char>('0' + AnsiOfDos(back));
  }
  if (blink != oldBlink) add(blink ? "5" : "25");
  out += "\x1b[";
  out += p;
  out += 'm';
  attr_ = attr;
}

void TerminalRenderer::PutGlyph(std::string& out, uint8_t glyph) {
  if (options_.cp437) {
    if (glyph < 0x20)
      out.push_back(kControlStandIns[glyph]);
    else if (glyph == 0x7F)
      out.push_back('^');
    else
      out.push_back(static_cast<char>(glyph));
  } else {
    AppendUtf8(out, Cp437ToUnicode(glyph));
  }
}

std::string TerminalRenderer::Paint(const Console& con) {
  std::string out;
  const Screen& want = con.screen;
  // After an invalidation every cell is sent, in explicit colours: the terminal's own
  // default colours (a light theme, say) must not show through as "black".
  bool everyCell = !valid_;
  // The tracked state is set to what these bytes leave behind, so a first cell in grey on black
  // needs neither a move nor a colour.
  if (!valid_) {
    out += "\x1b[0;37;40m\x1b[?25l\x1b[H\x1b[2J";
    attr_ = 0x07;
    row_ = col_ = 1;
    cursorShown_ = false;
    valid_ = true;
  }
  bool hidDuringPaint = false;
  for (int r = 1; r <= kScreenRows; ++r) {
    // A row as painted is passed over whole: most presents (one per key read) change nothing.
    if (!everyCell && std::memcmp(&want.At(r, 1), &painted_.At(r, 1), sizeof(Cell) * kScreenCols) == 0) continue;
    for (int c = 1; c <= kScreenCols; ++c) {
      const Cell& cell = want.At(r, c);
      if (!everyCell && cell == painted_.At(r, c)) continue;
      if (cursorShown_ && !hidDuringPaint) {
        out += "\x1b[?25l";
        hidDuringPaint = true;
        cursorShown_ = false;
      }
      MoveTo(out, r, c);
      SetAttr(out, cell.attr);
      PutGlyph(out, cell.glyph);
      painted_.At(r, c) = cell;
      // After column 80 the terminal holds a pending wrap; its position is then unknown.
      if (c < kScreenCols)
        ++col_;
      else
        row_ = col_ = 0;
    }
  }
  if (want.cursorVisible) {
    // Visibility comes from cursorVisible alone, so a Hidden shape here falls back to the
    // underline.
    CursorShape shape = con.cursorShape == CursorShape::Hidden ? CursorShape::Underline : con.cursorShape;
    if (shape != shape_) {
      out += shape == CursorShape::Block ? "\x1b[1 q" : "\x1b[3 q";  // blinking, as the PC cursor
      shape_ = shape;
    }
    MoveTo(out, want.cursorRow, want.cursorCol);
    if (!cursorShown_) {
      out += "\x1b[?25h";
      cursorShown_ = true;
    }
  } else if (cursorShown_) {
    out += "\x1b[?25l";
    cursorShown_ = false;
  }
  // Bells are compared, not counted off: three since the last paint still ring once.
  if (con.bells != bells_) {
    out += '\a';
    bells_ = con.bells;
  }
  return out;
}

}  // namespace lnr
