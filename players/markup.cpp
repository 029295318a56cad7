/*
 * Splits backtick-coded text into coloured runs in one pass, with CodeColour deciding what each
 * code character means.
 */
#include "players/markup.h"

namespace lnr {

int CodeColour(char code, bool blackCode) {
  switch (code) {
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': return code - '0';
    case '0': return 10;
    case '!': return 11;
    case '@': return 12;
    case '#': return 13;
    case '$': return 14;
    case '%': return 15;
    case '^': return blackCode ? 0 : -1;
    default: return -1;
  }
}

std::vector<CodedRun> ScanCodedText(std::string_view text, bool blackCode) {
  // The first run carries no colour: it takes text before any code and keeps runs.back() valid.
  std::vector<CodedRun> runs(1);
  size_t i = 0;
  while (i < text.size()) {
    size_t p = text.find('`', i);
    if (p == std::string_view::npos) {
      runs.back().text.append(text.substr(i));
      break;
    }
    runs.back().text.append(text.substr(i, p - i));
    if (p + 1 < text.size()) {
      int colour = CodeColour(text[p + 1], blackCode);
      if (colour >= 0) runs.push_back(CodedRun{colour, {}});
    }
    // Steps over the backtick and its code character; after a trailing backtick i becomes size +
    // 1, which ends the loop.
    i = p + 2;
  }
  return runs;
}

}  // namespace lnr
