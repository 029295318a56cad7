/*
 * Draws framed, shadowed panels, stored screens and text into the cells of one console, and reads
 * keys for it. Drawing changes only the cell buffer; WaitKey, ReadByte and Pause hand it to the
 * presenter, which paints it. Panels form a stack: opening one saves the cells beneath it, and
 * ClosePanel puts the latest back. One static Toolkit holds all this state, so AttachToolkit
 * belongs before the first drawing; without it ToolkitConsole falls back to a console and keyboard
 * kept here.
 */
#include "lnrcfg/toolkit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "door/clock.h"
#include "door/platform/key_wait.h"

namespace lnr {

namespace {

Toolkit toolkit;
Console fallbackConsole;
QueueKeyboard fallbackKeyboard;

struct FrameChars {
  uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};
// The glyphs are code page 437 line-drawing characters; the second set has double horizontals and
// single sides.
constexpr FrameChars kSingleFrame{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr FrameChars kDoubleTopFrame{0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3};

// A style other than kPanelDoubleTop gets the single frame.
const FrameChars& FrameFor(int style) { return style == kPanelDoubleTop ? kDoubleTopFrame : kSingleFrame; }

// Drops cells outside the screen, so a frame or shadow may run over the edge without the callers
// clipping it.
void SetCell(int col, int row, uint8_t glyph, uint8_t attr) {
  if (col < 1 || col > kScreenCols || row < 1 || row > kScreenRows) return;
  ToolkitConsole().screen.At(row, col) = Cell{glyph, attr};
}

// Fills the inside with blanks as well as drawing the border, so nothing beneath shows through.
// Corners are tested before edges because a corner cell is also on two edges.
void DrawFrame(int x1, int y1, int x2, int y2, int fg, int bg, int style) {
  const FrameChars& f = FrameFor(style);
  uint8_t attr = MakeAttr(fg, bg);
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      uint8_t g = ' ';
      bool top = y == y1, bottom = y == y2, left = x == x1, right = x == x2;
      if (top && left)
        g = f.topLeft;
      else if (top && right)
        g = f.topRight;
      else if (bottom && left)
        g = f.bottomLeft;
      else if (bottom && right)
        g = f.bottomRight;
      else if (top || bottom)
        g = f.horizontal;
      else if (left || right)
        g = f.vertical;
      SetCell(x, y, g, attr);
    }
  }
}

// The shadow falls to the lower left: a panel (12,8)-(68,12) darkens column 11 in rows 9 to 13 and
// row 13 in columns 12 to 66.
void DrawShadow(int x1, int y1, int x2, int y2) {
  for (int y = y1 + 1; y <= y2 + 1; ++y) SetCell(x1 - 1, y, 219, kShadowAttr);
  for (int x = x1; x <= x2 - 2; ++x) SetCell(x, y2 + 1, 219, kShadowAttr);
}

// Must run before the panel is drawn, as it copies the cells to be covered. The rectangle takes in
// one column left and one row below for the shadow, clamped to the screen. Cells are stored row by
// row, the order in which ClosePanel reads them back.
void SavePanel(int x1, int y1, int x2, int y2) {
  const Screen& s = ToolkitConsole().screen;
  OpenPanelRecord p;
  p.left = std::max(x1 - 1, 1);
  p.top = std::max(y1, 1);
  p.right = std::min(x2, kScreenCols);
  p.bottom = std::min(y2 + 1, kScreenRows);
  for (int y = p.top; y <= p.bottom; ++y)
    for (int x = p.left; x <= p.right; ++x) p.saved.push_back(s.At(y, x));
  p.cursorCol = s.cursorCol;
  p.cursorRow = s.cursorRow;
  p.cursorVisible = s.cursorVisible;
  p.shape = ToolkitConsole().cursorShape;
  if (static_cast<int>(toolkit.panels.size()) >= kMaxPanels) {
    toolkit.error = kTkTooManyPanels;
    return;
  }
  toolkit.panels.push_back(std::move(p));
}

bool SlotUsable(int slot) {
  if (slot < 1 || slot > kMaxSlots) {
    toolkit.error = kTkBadSlot;
    return false;
  }
  return true;
}

void Present() {
  if (toolkit.presenter) toolkit.presenter->Present(ToolkitConsole());
}

// Paints on each pass while no key is there, and tests KeyWaiting again after each wait, so a wait
// that ends without a key does no harm.
int ReadByte() {
  while (!toolkit.keyboard->KeyWaiting()) {
    Present();
    const WaitHandle input = toolkit.keyboard->InputHandle();
    const bool none = input == kNoWaitHandle;
    // A refill that returns true goes back to the KeyWaiting test; otherwise there is nothing to
    // wait on and the program has to end.
    if (none && toolkit.keysRanOut && toolkit.keysRanOut()) continue;
    if (none && toolkit.keyboardGone) toolkit.keyboardGone();
    if (none) {
      // Only a test keyboard has no descriptor; running dry means the script was too short.
      std::fprintf(stderr, "lnrcfg: waiting for a key that will never come\n");
      std::abort();
    }
    WaitEntry wait{input};
    KeyWait(&wait, 1, 50);
  }
  return toolkit.keyboard->ReadKey();
}

}  // namespace

Toolkit& UtilityToolkit() { return toolkit; }

void AttachToolkit(Console& con, LocalKeyboard& keyboard, ConsolePresenter* presenter) {
  // Resets the hooks and growStepMs too, so set those after attaching. Only pointers to the
  // console, keyboard and presenter are kept: they must outlive their use here.
  toolkit = Toolkit{};
  toolkit.con = &con;
  toolkit.keyboard = &keyboard;
  toolkit.presenter = presenter;
  ConsoleSetWindow(con, 1, kScreenRows);
}

// Sets the fallback keyboard along with the console, which is why the key functions call this
// first and ignore the result: toolkit.keyboard is null until then.
Console& ToolkitConsole() {
  if (!toolkit.con) {
    toolkit.con = &fallbackConsole;
    toolkit.keyboard = &fallbackKeyboard;
  }
  return *toolkit.con;
}

void SetTextColour(int fore) { ConsoleSetColour(ToolkitConsole(), fore); }
void SetTextBackground(int back) { ConsoleSetBackground(ToolkitConsole(), back); }
void ClearScreen() { ConsoleClearScreen(ToolkitConsole()); }
void GotoXY(int col, int row) { ConsoleGotoXY(ToolkitConsole(), col, row); }
void WriteText(std::string_view text) { ConsolePutText(ToolkitConsole(), text); }

// Shades columns 1 to 79 of rows 1 to 24; cells beyond keep the black of the clear. The text
// background stays black afterwards.
void FillBackdrop() {
  SetTextBackground(0);
  ClearScreen();
  std::string shade(79, static_cast<char>(177));
  for (int row = 1; row <= 24; ++row) ConsolePutAt(ToolkitConsole(), 1, row, shade, MakeAttr(0, 7));
}

void OpenPanel(int x1, int y1, int x2, int y2, int fg, int bg, int style) {
  SavePanel(x1, y1, x2, y2);
  DrawFrame(x1, y1, x2, y2, fg, bg, style);
  DrawShadow(x1, y1, x2, y2);
}

// Saves the full final area before the first small frame, so a single ClosePanel undoes the whole
// growth.
void OpenPanelGrowing(int x1, int y1, int x2, int y2, int fg, int bg, int style) {
  SavePanel(x1, y1, x2, y2);
  int midX = (x1 + x2) / 2, midY = (y1 + y2) / 2;
  // For (12,8)-(68,15) the first frame is (39,10)-(41,12). Each step adds two columns a side but
  // one row, and the clamps stop every side at its target: the left edge goes from 13 to 12, not
  // 11. That panel takes 15 frames.
  int l = midX - 1, r = midX + 1, t = midY - 1, b = midY + 1;
  l = std::max(l, x1), r = std::min(r, x2), t = std::max(t, y1), b = std::min(b, y2);
  for (;;) {
    DrawFrame(l, t, r, b, fg, bg, style);
    if (l == x1 && r == x2 && t == y1 && b == y2) break;
    Pause(toolkit.growStepMs);
    t = std::max(t - 1, y1);
    b = std::min(b + 1, y2);
    l = std::max(l - 2, x1);
    r = std::min(r + 2, x2);
  }
  DrawShadow(x1, y1, x2, y2);
}

void ClosePanel() {
  if (toolkit.panels.empty()) return;
  OpenPanelRecord p = std::move(toolkit.panels.back());
  toolkit.panels.pop_back();
  Console& con = ToolkitConsole();
  size_t i = 0;
  for (int y = p.top; y <= p.bottom; ++y)
    for (int x = p.left; x <= p.right; ++x) con.screen.At(y, x) = p.saved[i++];
  con.screen.cursorCol = p.cursorCol;
  con.screen.cursorRow = p.cursorRow;
  con.screen.cursorVisible = p.cursorVisible;
  con.cursorShape = p.shape;
  // A wrap still pending belonged to the cursor position just replaced.
  con.wrapPending = false;
}

int OpenPanelCount() { return static_cast<int>(toolkit.panels.size()); }

void StoreScreen(int slot) {
  if (!SlotUsable(slot)) return;
  // Slot numbers index the array directly, so element 0 stays unused.
  toolkit.slots[static_cast<size_t>(slot)] = StoredScreen{ToolkitConsole().screen, ToolkitConsole().cursorShape};
}

namespace {

// The pointer leads into the slot itself and holds only until that slot is stored again or
// dropped. Null means a bad or empty slot, with the error code set.
const StoredScreen* Stored(int slot) {
  if (!SlotUsable(slot)) return nullptr;
  const auto& s = toolkit.slots[static_cast<size_t>(slot)];
  if (!s) {
    toolkit.error = kTkEmptySlot;
    return nullptr;
  }
  return &*s;
}

void RestoreCursorFrom(const StoredScreen& s) {
  Console& con = ToolkitConsole();
  con.screen.cursorCol = s.copy.cursorCol;
  con.screen.cursorRow = s.copy.cursorRow;
  con.screen.cursorVisible = s.copy.cursorVisible;
  con.cursorShape = s.shape;
  con.wrapPending = false;
}

}  // namespace

void RecallScreen(int slot) {
  const StoredScreen* s = Stored(slot);
  if (!s) return;
  ToolkitConsole().screen = s->copy;
  RestoreCursorFrom(*s);
}

void SlideInScreen(int slot, int direction) {
  const StoredScreen* s = Stored(slot);
  if (!s) return;
  Screen& screen = ToolkitConsole().screen;
  for (int step = 1; step <= kScreenRows; ++step) {
    for (int i = 1; i <= step; ++i) {
      // Sliding down, step 1 shows the last stored row on row 1, and step 3 the last three on rows
      // 1 to 3. Sliding up, step 1 shows the first stored row at the bottom. Rows not yet reached
      // keep their old contents.
      int from = direction == kSlideDown ? kScreenRows - step + i : i;
      int to = direction == kSlideDown ? i : kScreenRows - step + i;
      for (int col = 1; col <= kScreenCols; ++col) screen.At(to, col) = s->copy.At(from, col);
    }
    Pause(50);
  }
  RestoreCursorFrom(*s);
}

void DropScreen(int slot) {
  if (!SlotUsable(slot)) return;
  toolkit.slots[static_cast<size_t>(slot)].reset();
}

void PutAt(int x, int y, int fg, int bg, std::string_view text) {
  // DOS text colours above 15 mean blinking, passed on as a separate flag.
  ConsolePutAt(ToolkitConsole(), x, y, text.substr(0, 80), MakeAttr(fg, bg, fg > 15));
}

void PutCentred(int row, int fg, int bg, std::string_view text) {
  // A text of 13 characters starts at column 34 and ends at 46.
  PutAt(40 - static_cast<int>(text.size()) / 2, row, fg, bg, text);
}

void PutBetween(int x1, int x2, int row, int fg, int bg, std::string_view text) {
  int w = x2 - x1 + 1;
  int len = static_cast<int>(text.size());
  // Between 15 and 65 there are 51 columns, so 17 characters start at 15 + 34 / 2 = 32. A text as
  // wide as the span or wider starts at x1 and may run past x2.
  PutAt(len < w ? x1 + (w - len) / 2 : x1, row, fg, bg, text);
}

void ClearArea(int x1, int y1, int x2, int y2, int fg, int bg) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) SetCell(x, y, ' ', MakeAttr(fg, bg));
}

void HideCursor() { ConsoleSetCursor(ToolkitConsole(), CursorShape::Hidden); }
void NormalCursor() { ConsoleSetCursor(ToolkitConsole(), CursorShape::Underline); }
void BlockCursor() { ConsoleSetCursor(ToolkitConsole(), CursorShape::Block); }

int WaitKey() {
  ToolkitConsole();
  // ReadByte paints only when no key is waiting; this shows the screen even when one is already
  // queued.
  Present();
  int k = ReadByte();
  // A zero byte announces an extended key whose scan code follows: 0 then 72 gives 200, kKeyUp.
  if (k == 0) return 128 + ReadByte();
  return k;
}

bool KeyPressed() {
  ToolkitConsole();
  return toolkit.keyboard->KeyWaiting();
}

void FlushKeyboard() {
  ToolkitConsole();
  while (toolkit.keyboard->KeyWaiting()) toolkit.keyboard->ReadKey();
}

void Bell() { ++ToolkitConsole().bells; }

void Pause(int ms) {
  // Painting comes first so that the picture just drawn is what stands during the sleep.
  Present();
  DoorClock().SleepMs(ms);
}

}  // namespace lnr
