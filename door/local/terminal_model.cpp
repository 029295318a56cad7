/*
 * Interprets a terminal's output bytes and keeps the resulting picture in screen_, so what was
 * sent can be read back as cells. Feed is a three-state parser: plain bytes go to Put, an ESC
 * waits for '[', and what follows collects in params_ until a final byte hands it to Csi, which
 * passes colours on to Sgr. Parser state, colours and the pending wrap live in the object, so a
 * sequence may be split between Feed calls.
 */
#include "door/local/terminal_model.h"

#include <algorithm>
#include <vector>

#include "door/local/cp437.h"
#include "door/local/dos_colour.h"

namespace lnr {

// Colours are held in ANSI order and swapped to DOS order only here. After "ESC [ 1 ; 31 m", fore_
// 1 becomes DOS 4, bold adds 8, and on black the attribute is 0x0C.
uint8_t TerminalModel::Attr() const {
  int fore = DosOfAnsi(fore_) + ((bright_ || bold_) ? 8 : 0);
  return MakeAttr(fore, DosOfAnsi(back_), blink_);
}

void TerminalModel::Put(uint8_t glyph) {
  Screen& s = screen_;
  // A glyph in column 80 leaves the cursor there and only marks the wrap; the next glyph carries
  // it out. So filling the last cell of row 25 does not scroll the screen by itself.
  if (wrapPending_) {
    wrapPending_ = false;
    s.cursorCol = 1;
    if (s.cursorRow < kScreenRows)
      ++s.cursorRow;
    else
      s.ScrollUp(1, kScreenRows, Attr());
  }
  s.At(s.cursorRow, s.cursorCol) = Cell{glyph, Attr()};
  if (s.cursorCol < kScreenCols)
    ++s.cursorCol;
  else
    wrapPending_ = true;
}

void TerminalModel::Sgr() {
  std::vector<int> ps;
  int v = 0;
  bool any = false;
  for (char c : params_) {
    if (c >= '0' && c <= '9') {
      // Digits stop counting once v reaches 100000, so it never exceeds 999999 and cannot
      // overflow.
      if (v < 100000) v = v * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      ps.push_back(any ? v : 0);
      v = 0;
      any = false;
    }
  }
  // The last parameter has no ';' after it. With no parameters at all this pushes a single 0, so
  // "ESC [ m" resets.
  ps.push_back(any ? v : 0);
  for (int p : ps) {
    if (p == 0) {
      fore_ = 7;
      back_ = 0;
      bright_ = bold_ = blink_ = false;
    } else if (p == 1) {
      bold_ = true;
    } else if (p == 22) {
      bold_ = false;
    } else if (p == 5) {
      blink_ = true;
    } else if (p == 25) {
      blink_ = false;
    } else if (p >= 30 && p <= 37) {
      fore_ = p - 30;
      // Only the brightness from 90-97 ends here; bold_ is separate and survives a colour change.
      bright_ = false;
    } else if (p == 39) {
      fore_ = 7;
      bright_ = false;
    } else if (p >= 90 && p <= 97) {
      fore_ = p - 90;
      bright_ = true;
    } else if (p >= 40 && p <= 47) {
      back_ = p - 40;
    } else if (p == 49) {
      back_ = 0;
    }
  }
}

void TerminalModel::Csi(char final) {
  Screen& s = screen_;
  bool priv = !params_.empty() && params_[0] == '?';
  bool space = params_.find(' ') != std::string::npos;
  int a = 0, b = 0;
  bool second = false;
  for (char c : params_) {
    if (c >= '0' && c <= '9') {
      int& v = second ? b : a;
      if (v < 100000) v = v * 10 + (c - '0');
    } else if (c == ';') {
      second = true;
    }
  }
  if (priv) {
    if (a == 25) s.cursorVisible = final == 'h';
    if (a == 1049) alternateScreen = final == 'h';
    return;
  }
  if (space && final == 'q') {
    shape = (a == 1 || a == 2) ? CursorShape::Block : CursorShape::Underline;
    return;
  }
  wrapPending_ = false;
  switch (final) {
    case 'H':
    case 'f':
      s.cursorRow = std::clamp(a ? a : 1, 1, kScreenRows);
      s.cursorCol = std::clamp(b ? b : 1, 1, kScreenCols);
      break;
    case 'A': s.cursorRow = std::max(1, s.cursorRow - std::max(a, 1)); break;
    case 'B': s.cursorRow = std::min(kScreenRows, s.cursorRow + std::max(a, 1)); break;
    case 'C': s.cursorCol = std::min(kScreenCols, s.cursorCol + std::max(a, 1)); break;
    case 'D': s.cursorCol = std::max(1, s.cursorCol - std::max(a, 1)); break;
    case 'J':
      // Blanks take the current background but plain foreground 7, without bold or blink; the
      // cursor stays put.
      if (a == 2)
        for (int r = 1; r <= kScreenRows; ++r) s.ClearRow(r, 1, MakeAttr(7, DosOfAnsi(back_)));
      break;
    case 'K': s.ClearRow(s.cursorRow, s.cursorCol, MakeAttr(7, DosOfAnsi(back_))); break;
    case 'm': Sgr(); break;
    default: break;
  }
}

void TerminalModel::Feed(std::string_view bytes) {
  for (char ch : bytes) {
    uint8_t c = static_cast<uint8_t>(ch);
    if (state_ == 1) {
      state_ = c == '[' ? 2 : 0;
      params_.clear();
      continue;
    }
    if (state_ == 2) {
      if (c >= 0x40 && c <= 0x7E) {
        Csi(static_cast<char>(c));
        // Excess parameter bytes are dropped, yet the sequence still runs to its final byte, so
        // none of it is drawn as text.
        state_ = 0;
      } else if (params_.size() < 32) {
        params_.push_back(static_cast<char>(c));
      }
      continue;
    }
    if (c == 27) {
      state_ = 1;
    } else if (c == '\r') {
      wrapPending_ = false;
      screen_.cursorCol = 1;
    } else if (c == '\n') {
      if (screen_.cursorRow < kScreenRows) ++screen_.cursorRow;
    } else if (c == '\b') {
      wrapPending_ = false;
      if (screen_.cursorCol > 1) --screen_.cursorCol;
    } else if (c == '\a') {
      ++bells;
    } else if (!utf8_) {
      Put(c);
    } else {
      // A stray or cut-short sequence draws nothing; a whole one that is no character draws
      // what a terminal draws for U+FFFD.
      char32_t got[2];
      const int n = utf8Decoder_.Feed(c, got);
      for (int k = 0; k < n; ++k) {
        if (got[k] == Utf8Decoder::kBroken) continue;
        Put(got[k] < 0x80 ? static_cast<uint8_t>(got[k])
                          : GlyphToCp437(Utf8Decoder::IsCharacter(got[k]) ? got[k] : 0xFFFD));
      }
    }
  }
}

}  // namespace lnr
