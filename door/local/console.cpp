/*
 * Keeps a text screen in memory: the procedures change the cells, cursor and attribute of the
 * Console they are given, and the Local* functions apply them to one shared console. Teletype
 * output moves the cursor, wraps and scrolls within the window, while the PutAt and ClearRow
 * procedures address rows directly and ignore the window. Nothing is painted until LocalPresent
 * hands the console to the presenter.
 */
#include "door/local/console.h"

#include <algorithm>

namespace lnr {

namespace {

void LineFeed(Console& con) {
  Screen& s = con.screen;
  // Only the window's rows scroll, so with the default window the status row stays put.
  if (s.cursorRow == con.windowBottom) {
    s.ScrollUp(con.windowTop, con.windowBottom, con.attr);
  } else if (s.cursorRow < kScreenRows) {
    ++s.cursorRow;
  }
}

// Borrowed, never deleted here: it must outlive its use or be replaced with nullptr first.
ConsolePresenter* presenter = nullptr;

}  // namespace

void ConsolePutChar(Console& con, uint8_t ch) {
  Screen& s = con.screen;
  switch (ch) {
    // A bell returns before the wrap is touched, so one rung after column 80 does not lose the
    // pending line break.
    case 7: ++con.bells; return;
    case 8:
      con.wrapPending = false;
      if (s.cursorCol > 1) --s.cursorCol;
      return;
    case 10:
      con.wrapPending = false;
      LineFeed(con);
      return;
    case 13:
      con.wrapPending = false;
      s.cursorCol = 1;
      return;
    default: break;
  }
  // The wrap happens only when another glyph comes: 80 glyphs from column 1 leave the cursor at
  // column 80, and the 81st lands in column 1 of the next row.
  if (con.wrapPending) {
    con.wrapPending = false;
    s.cursorCol = 1;
    LineFeed(con);
  }
  s.At(s.cursorRow, s.cursorCol) = Cell{ch, con.attr};
  // Column 80 keeps the cursor with a pending wrap, as the caller's terminal does, so a
  // full-width row at the bottom of the window does not scroll it.
  if (s.cursorCol < kScreenCols)
    ++s.cursorCol;
  else
    con.wrapPending = true;
}

void ConsolePutText(Console& con, std::string_view text) {
  for (char c : text) ConsolePutChar(con, static_cast<uint8_t>(c));
}

void ConsoleSetColour(Console& con, int fore) {
  if (fore < 0 || fore > 31) return;
  // With attribute 0x17, colour 20 gives 0x94: background 1 is kept, the colour is 4 and the blink
  // bit is set.
  con.attr = static_cast<uint8_t>((con.attr & 0x70) | (fore & 15) | (fore > 15 ? 0x80 : 0));
}

void ConsoleSetBackground(Console& con, int back) {
  if (back < 0 || back > 7) return;
  con.attr = static_cast<uint8_t>((con.attr & 0x8F) | (back << 4));
}

void ConsoleClearScreen(Console& con) {
  for (int r = con.windowTop; r <= con.windowBottom; ++r) con.screen.ClearRow(r, 1, con.attr);
  con.screen.cursorRow = con.windowTop;
  con.screen.cursorCol = 1;
  con.wrapPending = false;
}

void ConsoleClearEol(Console& con) { con.screen.ClearRow(con.screen.cursorRow, con.screen.cursorCol, con.attr); }

void ConsoleGotoXY(Console& con, int col, int row) {
  // A bad target leaves the cursor and any pending wrap as they were. Under the default window,
  // row 25 is refused too.
  if (col < 1 || col > kScreenCols || row < con.windowTop || row > con.windowBottom) return;
  con.screen.cursorCol = col;
  con.screen.cursorRow = row;
  con.wrapPending = false;
}

void ConsoleSetWindow(Console& con, int top, int bottom) {
  top = std::clamp(top, 1, kScreenRows);
  // Uses the clamped top as its lower limit, so the window has at least one row: 30 and 5 become
  // 25 and 25.
  bottom = std::clamp(bottom, top, kScreenRows);
  con.windowTop = top;
  con.windowBottom = bottom;
  Screen& s = con.screen;
  // LineFeed scrolls only on the exact bottom row, so the cursor must be brought inside the new
  // window.
  s.cursorRow = std::clamp(s.cursorRow, top, bottom);
}

void ConsolePutAt(Console& con, int col, int row, std::string_view text, uint8_t attr) {
  if (row < 1 || row > kScreenRows || col > kScreenCols) return;
  for (char c : text) {
    if (col > kScreenCols) break;
    // Characters left of column 1 are skipped but still counted: text placed at column -1 shows
    // from its third character.
    if (col >= 1) con.screen.At(row, col) = Cell{static_cast<uint8_t>(c), attr};
    ++col;
  }
}

void ConsoleClearRow(Console& con, int row, int fromCol, uint8_t attr) {
  if (row < 1 || row > kScreenRows) return;
  con.screen.ClearRow(row, std::max(fromCol, 1), attr);
}

void ConsoleSetCursor(Console& con, CursorShape shape) {
  if (shape == CursorShape::Hidden) {
    // The shape is kept while hidden, so LocalShowCursor brings back the earlier one.
    con.screen.cursorVisible = false;
  } else {
    con.cursorShape = shape;
    con.screen.cursorVisible = true;
  }
}

Console& LocalConsole() {
  // Built on first use, so it is ready even for a caller that runs during static initialisation.
  static Console console;
  return console;
}

void LocalPutText(std::string_view text) { ConsolePutText(LocalConsole(), text); }
void LocalSetTextColour(int fore) { ConsoleSetColour(LocalConsole(), fore); }
void LocalSetTextBackground(int back) { ConsoleSetBackground(LocalConsole(), back); }
void LocalSetTextAttr(uint8_t attr) { LocalConsole().attr = attr; }
uint8_t LocalTextAttr() { return LocalConsole().attr; }
void LocalClearScreen() { ConsoleClearScreen(LocalConsole()); }
void LocalClearEol() { ConsoleClearEol(LocalConsole()); }
void LocalGotoXY(int col, int row) { ConsoleGotoXY(LocalConsole(), col, row); }
int LocalWhereX() { return LocalConsole().screen.cursorCol; }
int LocalWhereY() { return LocalConsole().screen.cursorRow; }
void LocalSetWindow(int top, int bottom) { ConsoleSetWindow(LocalConsole(), top, bottom); }
void LocalWriteStatus(int col, std::string_view text, uint8_t attr) {
  ConsolePutAt(LocalConsole(), col, kStatusRow, text, attr);
}
void LocalClearStatus(uint8_t attr) { ConsoleClearRow(LocalConsole(), kStatusRow, 1, attr); }
void LocalPutAt(int col, int row, std::string_view text, uint8_t attr) {
  ConsolePutAt(LocalConsole(), col, row, text, attr);
}
void LocalSetStatusColours(int fore, int back) { LocalConsole().statusAttr = MakeAttr(fore, back); }
void LocalHideCursor() { LocalConsole().screen.cursorVisible = false; }
void LocalShowCursor() { LocalConsole().screen.cursorVisible = true; }
void LocalSetCursorShape(CursorShape shape) { ConsoleSetCursor(LocalConsole(), shape); }

void SetLocalPresenter(ConsolePresenter* p) { presenter = p; }
ConsolePresenter* LocalPresenter() { return presenter; }
void LocalPresent() {
  if (presenter) presenter->Present(LocalConsole());
}

}  // namespace lnr
