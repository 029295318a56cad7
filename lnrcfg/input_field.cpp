/*
 * Reads keys from the toolkit and edits text or a choice in place on the console. The three field
 * readers share one editing loop, which redraws the field and places the cursor before it waits
 * for each key; they differ only in start text, upper-casing and masking. Plain line input echoes
 * at the cursor instead, and the pick list moves a highlight over fixed positions. The loops block
 * until a closing key arrives, and the field editor and the pick list put back the cursor
 * visibility they found.
 */
#include "lnrcfg/input_field.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "door/control_syntax.h"
#include "door/local/ascii.h"
#include "lnrcfg/toolkit.h"

namespace lnr {

namespace {

// Cells past the end of the text get the toolkit's fill character, so a shortened text leaves
// nothing behind. Columns outside the screen are skipped.
void DrawField(int x, int y, int width, const std::string& text, bool masked = false) {
  Screen& s = ToolkitConsole().screen;
  for (int i = 0; i < width; ++i) {
    uint8_t g = i < static_cast<int>(text.size())
                    ? (masked ? uint8_t{'*'} : static_cast<uint8_t>(text[static_cast<size_t>(i)]))
                    : UtilityToolkit().fieldFill;
    if (x + i >= 1 && x + i <= kScreenCols) s.At(y, x + i) = Cell{g, kFieldAttr};
  }
}

// Keeps 0 <= pos <= length <= width for a positive width. The start text is cut to the width, and
// Esc returns that cut text, not the longer original. start is a view read again on Esc, so its
// characters must outlive the call.
std::string EditField(int x, int y, int width, std::string_view start, bool upper, bool masked = false) {
  Console& con = ToolkitConsole();
  bool wasVisible = con.screen.cursorVisible;
  CursorShape oldShape = con.cursorShape;
  std::string text(start.substr(0, static_cast<size_t>(std::max(width, 0))));
  int pos = static_cast<int>(text.size());
  bool insert = false;
  for (;;) {
    DrawField(x, y, width, text, masked);
    con.screen.cursorRow = y;
    // In a full field pos can equal width, one past the last cell, so the cursor is held on the
    // last cell: with width 5 and pos 5 it stands at x + 4.
    con.screen.cursorCol = std::clamp(x + std::min(pos, width - 1), 1, kScreenCols);
    ConsoleSetCursor(con, insert ? CursorShape::Block : CursorShape::Underline);
    int k = WaitKey();
    int len = static_cast<int>(text.size());
    if (k == kKeyEnter) break;
    if (k == kKeyEsc) {
      text = std::string(start.substr(0, static_cast<size_t>(std::max(width, 0))));
      break;
    }
    if (k >= 32 && k < 128 && k != 127) {
      char c = static_cast<char>(k);
      if (upper) c = UpperAscii(c);
      // Insert mode pushes the tail right and needs a free cell, even in mid-text. Overtype
      // replaces the character under pos, or appends at the end while there is room. Whatever is
      // left has no room and rings the bell.
      if (insert && len < width) {
        text.insert(static_cast<size_t>(pos), 1, c);
        ++pos;
      } else if (!insert && pos < len) {
        text[static_cast<size_t>(pos++)] = c;
      } else if (!insert && len < width) {
        text.push_back(c);
        ++pos;
      } else {
        Bell();
      }
      continue;
    }
    switch (k) {
      case kKeyBackspace:
        if (pos > 0) text.erase(static_cast<size_t>(--pos), 1);
        break;
      case kKeyDel:
        if (pos < len) text.erase(static_cast<size_t>(pos), 1);
        break;
      case kKeyLeft:
        if (pos > 0) --pos;
        break;
      case kKeyRight:
        // Right stops on the last cell of a full field, while End may go one past it; in a field
        // of 5 that is pos 4 against pos 5.
        if (pos < len && pos < width - 1) ++pos;
        break;
      case kKeyHome: pos = 0; break;
      case kKeyEnd: pos = len; break;
      case kKeyIns: insert = !insert; break;
      default:
        if (k >= 128) Bell();  // other control characters are ignored quietly
        break;
    }
  }
  DrawField(x, y, width, text, masked);
  if (wasVisible)
    ConsoleSetCursor(con, oldShape);
  else
    ConsoleSetCursor(con, CursorShape::Hidden);
  con.cursorShape = oldShape;
  return text;
}

}  // namespace

std::string ReadField(int x, int y, int width, std::string_view text) { return EditField(x, y, width, text, false); }
std::string ReadFieldUpper(int x, int y, int width, std::string_view text) {
  return EditField(x, y, width, text, true);
}

std::string ReadSecretField(int x, int y, int width) { return EditField(x, y, width, "", false, true); }

// Esc and other control keys are ignored, so only Enter ends the line. Characters beyond maxLength
// are dropped without echo, which keeps the screen and the text the same length.
std::string ReadTextLine(int maxLength) {
  Console& con = ToolkitConsole();
  bool wasVisible = con.screen.cursorVisible;
  ConsoleSetCursor(con, CursorShape::Underline);
  std::string text;
  for (;;) {
    int k = WaitKey();
    if (k == kKeyEnter) break;
    if (k == kKeyBackspace) {
      if (!text.empty()) {
        text.pop_back();
        // Steps back, blanks the character and steps back again, since a backspace alone only
        // moves the cursor.
        WriteText("\b \b");
      }
      continue;
    }
    if (k >= 32 && k < 127) {
      if (static_cast<int>(text.size()) >= maxLength) continue;
      text.push_back(static_cast<char>(k));
      WriteText(std::string(1, static_cast<char>(k)));
    }
  }
  if (!wasVisible) ConsoleSetCursor(con, CursorShape::Hidden);
  return text;
}

// Esc returns the highlighted word just as Enter does, so a caller cannot tell them apart. 0 means
// that the list held no words; a choice outside 1 to n starts at the first word.
int PickItem(int x, int y, std::string_view prompt, std::string_view list, int choice) {
  bool vertical = !list.empty() && list.front() == '^';
  if (vertical) list.remove_prefix(1);
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos < list.size()) {
    while (pos < list.size() && list[pos] == ' ') ++pos;
    // Trailing blanks end the list here instead of adding an empty word.
    if (pos >= list.size()) break;
    size_t end = list.find(' ', pos);
    if (end == std::string_view::npos) end = list.size();
    words.emplace_back(list.substr(pos, end - pos));
    pos = end;
  }
  if (words.empty()) return 0;
  int n = static_cast<int>(words.size());
  int current = choice >= 1 && choice <= n ? choice : 1;

  Console& con = ToolkitConsole();
  int saveCol = con.screen.cursorCol, saveRow = con.screen.cursorRow;
  bool saveVisible = con.screen.cursorVisible;

  std::vector<int> cols(static_cast<size_t>(n)), rows(static_cast<size_t>(n));
  size_t widest = 0;
  for (auto& w : words) widest = std::max(widest, w.size());
  int col = x;
  if (!vertical && !prompt.empty()) {
    PutAt(x, y, kPickOtherAttr & 15, kPickOtherAttr >> 4, prompt);
    col += static_cast<int>(prompt.size()) + 1;
  } else if (vertical && !prompt.empty()) {
    PutAt(x, y, kPickOtherAttr & 15, kPickOtherAttr >> 4, prompt);
    ++y;
  }
  // Word positions are fixed once, before the key loop. With x 10, the prompt "Save?" and the
  // words "Yes No", the words start at columns 16 and 20.
  for (int i = 0; i < n; ++i) {
    cols[static_cast<size_t>(i)] = vertical ? x : col;
    rows[static_cast<size_t>(i)] = vertical ? y + i : y;
    if (!vertical) col += static_cast<int>(words[static_cast<size_t>(i)].size()) + 1;
  }
  HideCursor();
  for (;;) {
    for (int i = 0; i < n; ++i) {
      std::string w = words[static_cast<size_t>(i)];
      // Padding to the longest word gives the highlight bar one width on all rows.
      if (vertical) w.resize(widest, ' ');
      int attr = i + 1 == current ? kPickCurrentAttr : kPickOtherAttr;
      PutAt(cols[static_cast<size_t>(i)], rows[static_cast<size_t>(i)], attr & 15, attr >> 4, w);
    }
    int k = WaitKey();
    if (k == kKeyEnter || k == kKeyEsc) break;
    // Both directions wrap: of three words, 3 % 3 + 1 leads from the last to the first, and going
    // back from 1 leads to 3.
    if (k == kKeyTab || k == ' ' || k == kKeyRight || k == kKeyDown)
      current = current % n + 1;
    else if (k == kKeyShiftTab || k == kKeyLeft || k == kKeyUp)
      current = current == 1 ? n : current - 1;
  }
  con.screen.cursorCol = saveCol;
  con.screen.cursorRow = saveRow;
  con.screen.cursorVisible = saveVisible;
  return current;
}

// Empty text gives false, so a caller that needs a number must test for an empty field separately.
bool HasNonDigit(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c < '0' || c > '9'; });
}

long FieldNumber(std::string_view text) { return ReadDecimal(text); }

}  // namespace lnr
