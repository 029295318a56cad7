/*
 * Prints backtick-coded text run by run, as ScanCodedText cuts it. PutMarkup sets the text colour
 * and writes through the text output, while PutPanelMarkup puts cells directly on the screen. The
 * latter keeps its foreground in the toolkit, so text without a code continues in the colour left
 * before it.
 */
#include "lnrcfg/panel_markup.h"

#include <algorithm>

#include "lnrcfg/toolkit.h"
#include "players/markup.h"

namespace lnr {

void PutMarkup(std::string_view text) {
  for (const CodedRun& run : ScanCodedText(text, false)) {
    if (run.fore >= 0) SetTextColour(run.fore);
    WriteText(run.text);
  }
}

void PutMarkupAt(int x, int y, std::string_view text) {
  GotoXY(x, y);
  PutMarkup(text);
}

void PutPanelMarkup(std::string_view text) {
  Toolkit& tk = UtilityToolkit();
  Screen& s = ToolkitConsole().screen;
  int col = s.cursorCol;
  // The limit is on what is written, so the codes do not eat into a full-width line.
  int room = 80;
  for (const CodedRun& run : ScanCodedText(text, true)) {
    if (run.fore >= 0) tk.markupFore = run.fore;
    std::string_view part = std::string_view(run.text).substr(0, static_cast<size_t>(room));
    PutAt(col, s.cursorRow, tk.markupFore, tk.PanelBackground, part);
    col += static_cast<int>(part.size());
    room -= static_cast<int>(part.size());
  }
  // Text that ends in the last column leaves col one past it; the clamp brings the cursor back.
  s.cursorCol = std::clamp(col, 1, kScreenCols);
  ToolkitConsole().wrapPending = false;
}

void PutPanelMarkupAt(int x, int y, std::string_view text) {
  Screen& s = ToolkitConsole().screen;
  s.cursorCol = x;
  s.cursorRow = y;
  PutPanelMarkup(text);
}

}  // namespace lnr
