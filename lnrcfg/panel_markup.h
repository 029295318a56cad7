// The utility's two printers of backtick colour markup (the scanner is players/markup.h):
// the text printer knows no black, the panel printer takes "^" for black.
#pragma once

#include <string_view>

namespace lnr {

// Through the text output at the cursor, in the current text colours.
void PutMarkup(std::string_view text);
void PutMarkupAt(int x, int y, std::string_view text);
// Straight onto the screen at the cursor, in the markup foreground on PanelBackground; the
// cursor then stands after the text.  Cut to 80 characters.
void PutPanelMarkup(std::string_view text);
void PutPanelMarkupAt(int x, int y, std::string_view text);

}  // namespace lnr
