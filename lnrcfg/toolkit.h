// The utility's text-mode window toolkit on the local console: backdrop, framed panels with
// shadows, stored screens with a slide-in effect, positioned text and key reading.
// Coordinates are column, row from 1; colours are DOS text colours.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/local/ansi_screen.h"
#include "door/local/console.h"
#include "door/local/keyboard.h"

namespace lnr {

// Extended keys as WaitKey returns them: 128 + the PC scan code.
enum ToolkitKey : int {
  kKeyBackspace = 8,
  kKeyTab = 9,
  kKeyEnter = 13,
  kKeyEsc = 27,
  kKeyShiftTab = 128 + 15,
  kKeyHome = 128 + 71,
  kKeyUp = 128 + 72,
  kKeyPgUp = 128 + 73,
  kKeyLeft = 128 + 75,
  kKeyRight = 128 + 77,
  kKeyEnd = 128 + 79,
  kKeyDown = 128 + 80,
  kKeyPgDn = 128 + 81,
  kKeyIns = 128 + 82,
  kKeyDel = 128 + 83,
  kKeyCtrlEnd = 128 + 117,
  kKeyCtrlHome = 128 + 119,
};

enum PanelStyle : int { kPanelSingle = 6, kPanelDoubleTop = 9 };
enum SlideDirection : int { kSlideDown = 0, kSlideUp = 1 };

inline constexpr int kMaxPanels = 10;
inline constexpr int kMaxSlots = 10;
inline constexpr uint8_t kShadowAttr = MakeAttr(8, 0);

struct OpenPanelRecord {
  int left = 0, top = 0, right = 0, bottom = 0;  // covered rectangle, shadow included
  std::vector<Cell> saved;
  int cursorCol = 1, cursorRow = 1;
  bool cursorVisible = false;
  CursorShape shape = CursorShape::Underline;
};

struct StoredScreen {
  Screen copy;
  CursorShape shape = CursorShape::Underline;
};

// Error codes the operations leave behind (never fatal; the utility does not look at them).
enum ToolkitError : int { kTkOk = 0, kTkTooManyPanels = 1, kTkBadSlot = 2, kTkEmptySlot = 3 };

struct Toolkit {
  Console* con = nullptr;
  LocalKeyboard* keyboard = nullptr;
  ConsolePresenter* presenter = nullptr;  // paints the console before each wait; may be null
  AnsiState ansi;
  std::vector<OpenPanelRecord> panels;
  std::array<std::optional<StoredScreen>, kMaxSlots + 1> slots;  // [1..10]
  int PanelBackground = 7;
  int markupFore = 0;       // current markup foreground of PutPanelMarkup
  uint8_t fieldFill = 178;  // empty cells of an input field
  int growStepMs = 12;      // pause between the steps of a growing panel
  int error = kTkOk;
  // Called when a keyboard without a descriptor runs dry; a test refills it and returns true.
  std::function<bool()> keysRanOut;
  // Called when the keyboard is gone for good (the terminal hung up); does not return.
  std::function<void()> keyboardGone;
};

// The toolkit the utility draws with.  Attach points it at a console and a keyboard (tests
// attach their own) and clears the panels, slots and interpreter state.
Toolkit& UtilityToolkit();
void AttachToolkit(Console& con, LocalKeyboard& keyboard, ConsolePresenter* presenter = nullptr);
Console& ToolkitConsole();

// Text output through the console's teletype (the "text colours" and the cursor).
void SetTextColour(int fore);
void SetTextBackground(int back);
void ClearScreen();  // in the current text background
void GotoXY(int col, int row);
void WriteText(std::string_view text);

void FillBackdrop();
void OpenPanel(int x1, int y1, int x2, int y2, int fg, int bg, int style);
void OpenPanelGrowing(int x1, int y1, int x2, int y2, int fg, int bg, int style);
void ClosePanel();
int OpenPanelCount();

void StoreScreen(int slot);
void RecallScreen(int slot);
void SlideInScreen(int slot, int direction);
void DropScreen(int slot);

void PutAt(int x, int y, int fg, int bg, std::string_view text);
void PutCentred(int row, int fg, int bg, std::string_view text);
void PutBetween(int x1, int x2, int row, int fg, int bg, std::string_view text);
void ClearArea(int x1, int y1, int x2, int y2, int fg, int bg);

void HideCursor();
void NormalCursor();
void BlockCursor();

// Paints the console (when a presenter is attached), then waits for a key.
int WaitKey();
bool KeyPressed();
void FlushKeyboard();
void Bell();         // a refused key: the renderer sounds it
void Pause(int ms);  // paints, then sleeps on the door clock

}  // namespace lnr
