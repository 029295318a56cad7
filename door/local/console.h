// The sysop's local text console: the 80x25 grid plus what a PC text screen keeps beside it,
// the current text attribute, the output window (rows 1-24, row 25 the status row), the
// cursor and its shape.  Writing plain text here behaves like the PC's teletype output: CR,
// LF, backspace and bell are handled, other bytes are glyphs; text wraps and scrolls inside
// the window.  The door mirrors the caller's screen into the process-wide console through
// the Local* procedures below; a renderer (terminal_renderer.h) may paint it on a terminal.
#pragma once

#include <cstdint>
#include <string_view>

#include "door/local/screen.h"

namespace lnr {

enum class CursorShape : uint8_t {
  Hidden,
  Underline,  // the normal shape: the two bottom scan lines of the cell
  Block,      // used by the utility's fields in insert mode
};

inline constexpr uint8_t kStatusAttr = MakeAttr(0, 7);  // black on light grey

struct Console {
  Screen screen;
  uint8_t attr = 0x07;  // current text attribute: blink<<7 | background<<4 | foreground
  uint8_t statusAttr = kStatusAttr;
  int windowTop = 1;
  int windowBottom = kStatusRow - 1;
  CursorShape cursorShape = CursorShape::Underline;
  bool wrapPending = false;  // the last glyph went to column 80; the next one starts a new line
  uint32_t bells = 0;        // bells rung so far (a renderer sounds the new ones)
};

// Procedures on any console (tests use their own).
void ConsolePutText(Console& con, std::string_view text);
void ConsolePutChar(Console& con, uint8_t ch);
void ConsoleSetColour(Console& con, int fore);       // 0-15, 16-31 blinking; other values ignored
void ConsoleSetBackground(Console& con, int back);   // 0-7; other values ignored
void ConsoleClearScreen(Console& con);               // the window, in the current attribute; cursor to its top left
void ConsoleClearEol(Console& con);                  // from the cursor to column 80
void ConsoleGotoXY(Console& con, int col, int row);  // ignored outside the screen or the window
void ConsoleSetWindow(Console& con, int top, int bottom);
// Writes text straight into the cells from (col,row), cut at column 80; the cursor stays.
void ConsolePutAt(Console& con, int col, int row, std::string_view text, uint8_t attr);
void ConsoleClearRow(Console& con, int row, int fromCol, uint8_t attr);
void ConsoleSetCursor(Console& con, CursorShape shape);

// The process-wide console and the door's small API over it.  (The door's LocalScreen() is
// LocalConsole().screen.)
Console& LocalConsole();
void LocalPutText(std::string_view text);
void LocalSetTextColour(int fore);      // 0-31: 16-31 blink
void LocalSetTextBackground(int back);  // 0-7
void LocalSetTextAttr(uint8_t attr);
uint8_t LocalTextAttr();
void LocalClearScreen();
void LocalClearEol();
void LocalGotoXY(int col, int row);
int LocalWhereX();
int LocalWhereY();
void LocalSetWindow(int top, int bottom);  // LocalSetWindow(1, 25) for the whole screen
// The status row (25), written without touching the window's cursor or attribute.
void LocalWriteStatus(int col, std::string_view text, uint8_t attr);
void LocalClearStatus(uint8_t attr);
void LocalPutAt(int col, int row, std::string_view text, uint8_t attr);
void LocalSetStatusColours(int fore, int back);
void LocalHideCursor();
void LocalShowCursor();
void LocalSetCursorShape(CursorShape shape);

// Paints the local console on the sysop's terminal, when one is attached (the door calls it
// on every flush).  Headless, it does nothing.
class ConsolePresenter {
 public:
  virtual ~ConsolePresenter() = default;
  virtual void Present(const Console& con) = 0;
};
void SetLocalPresenter(ConsolePresenter* presenter);  // nullptr: headless
ConsolePresenter* LocalPresenter();
void LocalPresent();

}  // namespace lnr
