// The sysop's local screen: an 80x25 grid of CP437 cells with DOS attributes.
// Rows 1-24 are the door's window, row 25 the status row.  Rows and columns count from 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace lnr {

struct Cell {
  uint8_t glyph = ' ';
  uint8_t attr = 0x07;  // DOS attribute: blink<<7 | background<<4 | foreground (0-15)
  friend bool operator==(const Cell&, const Cell&) = default;
};
static_assert(sizeof(Cell) == 2, "a cell is a glyph byte and an attribute byte");

inline constexpr int kScreenCols = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kStatusRow = 25;

inline constexpr uint8_t MakeAttr(int fore, int back, bool blink = false) {
  return static_cast<uint8_t>((blink ? 0x80 : 0) | ((back & 7) << 4) | (fore & 15));
}

class Screen {
 public:
  Screen() { Clear(); }

  Cell& At(int row, int col) { return cells_[Index(row, col)]; }
  const Cell& At(int row, int col) const { return cells_[Index(row, col)]; }

  // Fills every cell of rows 1-25 with blanks in the given attribute.
  void Clear(uint8_t attr = 0x07) {
    cells_.fill(Cell{' ', attr});
    cursorRow = 1;
    cursorCol = 1;
  }
  void ClearRow(int row, int fromCol, uint8_t attr) {
    for (int c = fromCol; c <= kScreenCols; ++c) At(row, c) = Cell{' ', attr};
  }
  // Scrolls rows top..bottom up by one line, blanking the bottom row.
  void ScrollUp(int top, int bottom, uint8_t attr) {
    for (int r = top; r < bottom; ++r)
      for (int c = 1; c <= kScreenCols; ++c) At(r, c) = At(r + 1, c);
    ClearRow(bottom, 1, attr);
  }

  // Text of one row (CP437 bytes), and of the whole screen joined with '\n'; what tests read.
  std::string RowText(int row) const {
    std::string s;
    for (int c = 1; c <= kScreenCols; ++c) s.push_back(static_cast<char>(At(row, c).glyph));
    return s;
  }
  // Attributes of one row, two hex digits a cell ("07" light grey on black, "1F" white on blue).
  std::string AttrText(int row) const {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string s;
    for (int c = 1; c <= kScreenCols; ++c) {
      s.push_back(kHex[At(row, c).attr >> 4]);
      s.push_back(kHex[At(row, c).attr & 15]);
    }
    return s;
  }
  std::string Text() const {
    std::string s;
    for (int r = 1; r <= kScreenRows; ++r) {
      s += RowText(r);
      if (r < kScreenRows) s.push_back('\n');
    }
    return s;
  }

  int cursorRow = 1;
  int cursorCol = 1;
  bool cursorVisible = true;

  friend bool operator==(const Screen& a, const Screen& b) { return a.cells_ == b.cells_; }

 private:
  static int Index(int row, int col) {
    if (row < 1) row = 1;
    if (row > kScreenRows) row = kScreenRows;
    if (col < 1) col = 1;
    if (col > kScreenCols) col = kScreenCols;
    return (row - 1) * kScreenCols + (col - 1);
  }
  std::array<Cell, kScreenRows * kScreenCols> cells_{};
};

}  // namespace lnr
