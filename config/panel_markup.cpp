/*
 * Writes colour-coded text to the utility's screen, either through the current text colour or
 * straight into a panel's cells. The panel form remembers its foreground in the toolkit, so a
 * colour carries over into later calls.
 */
#include "config/panel_markup.h"

#include <algorithm>

#include "config/toolkit.h"
#include "players/markup.h"

namespace lnr {

void PutMarkup(std::string_view text) {
  for (const CodedRun& run : ScanCodedText(text, false)) {
    if (run.Fore >= 0) SetTextColour(run.Fore);
    WriteText(run.Text);
  }
}

void PutMarkupAt(int x, int y, std::string_view text) {
  GotoXY(x, y);
  PutMarkup(text);
}

void PutPanelMarkup(std::string_view text) {
  Toolkit& tk = Tk();
  Screen& s = TkConsole().screen;
  int col = s.cursorCol;
  // The cut at 80 counts the colour codes too, as it comes before the scan.
  for (const CodedRun& run : ScanCodedText(text.substr(0, 80), true)) {
    if (run.Fore >= 0) tk.MarkupFore = run.Fore;
    PutAt(col, s.cursorRow, tk.MarkupFore, tk.PanelBackground, run.Text);
    col += static_cast<int>(run.Text.size());
  }
  // A run that fills the row leaves col past the last column.
  s.cursorCol = std::clamp(col, 1, kScreenCols);
  TkConsole().wrapPending = false;
}

void PutPanelMarkupAt(int x, int y, std::string_view text) {
  Screen& s = TkConsole().screen;
  s.cursorCol = x;
  s.cursorRow = y;
  PutPanelMarkup(text);
}

}  // namespace lnr
