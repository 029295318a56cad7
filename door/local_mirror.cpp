// A plain teletype over the local grid; it stands in until the local console lands.
#include "door/local_mirror.h"

#include <algorithm>
#include <string>

#include "door/door_config.h"

namespace lnr {

namespace {

struct Mirror {
  Screen screen;
  uint8_t attr = 0x07;
};

// Built on first use and shared by the functions here, so colour and cursor carry over from one
// call to the next.
Mirror& M() {
  static Mirror m;
  return m;
}

// Scrolling stops above the status row, which keeps its text. From the row just above it, or from
// the status row itself, the cursor row stays and the rows above scroll up.
void NewLine() {
  Screen& s = M().screen;
  s.cursorCol = 1;
  if (s.cursorRow >= kStatusRow - 1) {
    s.ScrollUp(1, kStatusRow - 1, M().attr);
  } else {
    ++s.cursorRow;
  }
}

void PutChar(uint8_t ch) {
  Screen& s = M().screen;
  switch (ch) {
    case '\r': s.cursorCol = 1; return;
    // A bare line feed keeps its column, while NewLine returns to column 1, so the column is saved
    // around it.
    case '\n': {
      int col = s.cursorCol;
      NewLine();
      s.cursorCol = col;
      return;
    }
    case '\b':
      if (s.cursorCol > 1) --s.cursorCol;
      return;
    case 7: return;
    default: break;
  }
  s.At(s.cursorRow, s.cursorCol) = Cell{ch, M().attr};
  // Filling the last column wraps at once, with no pending wrap.
  if (s.cursorCol >= kScreenCols) {
    NewLine();
  } else {
    ++s.cursorCol;
  }
}

}  // namespace

Screen& MirrorScreen() { return M().screen; }

void MirrorPlain(std::string_view text) {
  for (char c : text) PutChar(static_cast<uint8_t>(c));
}

void MirrorAnsi(std::string_view text) { MirrorPlain(text); }

void MirrorNewLine() {
  M().screen.cursorCol = 1;
  NewLine();
}

// Stops at the last column rather than wrapping.
void MirrorAdvance(int columns) {
  Screen& s = M().screen;
  s.cursorCol = std::min(kScreenCols, s.cursorCol + columns);
}

// Values from 16 up set the blink bit: 20 on black gives 0x84. The background bits stay, and a
// value out of range changes nothing.
void MirrorSetFore(int fore) {
  if (fore < 0 || fore > 31) return;
  uint8_t& a = M().attr;
  a = static_cast<uint8_t>((a & 0x70) | (fore & 15) | (fore > 15 ? 0x80 : 0));
}

void MirrorSetBack(int back) {
  if (back < 0 || back > 7) return;
  uint8_t& a = M().attr;
  // The mask keeps foreground and blink: back 1 turns 0x84 into 0x94.
  a = static_cast<uint8_t>((a & 0x8F) | (back << 4));
}

void MirrorSetStatusColours() { M().attr = MakeAttr(Config().StatusFore, Config().StatusBack); }

void MirrorClearScreen() {
  Screen& s = M().screen;
  for (int r = 1; r < kStatusRow; ++r) s.ClearRow(r, 1, M().attr);
  s.cursorRow = 1;
  s.cursorCol = 1;
}

void MirrorClearEol() {
  Screen& s = M().screen;
  s.ClearRow(s.cursorRow, s.cursorCol, M().attr);
}

void MirrorGotoXY(int col, int row) {
  if (col < 1 || col > kScreenCols || row < 1 || row > kScreenRows) return;
  M().screen.cursorCol = col;
  M().screen.cursorRow = row;
}

void MirrorHideCursor() { M().screen.cursorVisible = false; }

void MirrorDisplayOffNotice() {
  const std::string title = "LaNeRoLLeR/v1.01";
  Screen& s = M().screen;
  auto put = [&](int row, int col, const std::string& text) {
    for (size_t i = 0; i < text.size() && col + static_cast<int>(i) <= kScreenCols; ++i)
      s.At(row, col + static_cast<int>(i)) = Cell{static_cast<uint8_t>(text[i]), M().attr};
  };
  put(10, (80 - static_cast<int>(title.size())) / 2, title);
  put(12, 26, "Local screen mode turned off.");
  s.cursorRow = 1;
  s.cursorCol = 1;
}

void MirrorPresent() {}

}  // namespace lnr
