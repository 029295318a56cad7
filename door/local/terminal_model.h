// A model of the terminal at the other end of the renderer: it reads back what
// TerminalRenderer sends (cursor moves, SGR colours, UTF-8 or CP437 glyphs, cursor and
// alternate-screen modes) into an 80x25 grid of CP437 cells.  End-to-end tests read the
// sysop's screen through it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/local/console.h"
#include "door/local/utf8.h"

namespace lnr {

class TerminalModel {
 public:
  explicit TerminalModel(bool utf8 = true) : utf8_(utf8) {}
  void Feed(std::string_view bytes);

  const Screen& screen() const { return screen_; }
  bool alternateScreen = false;
  CursorShape shape = CursorShape::Underline;
  int bells = 0;

 private:
  void Put(uint8_t glyph);
  void Csi(char final);
  void Sgr();
  uint8_t Attr() const;

  bool utf8_;
  Screen screen_;
  int state_ = 0;  // 0 text, 1 after ESC, 2 in CSI
  std::string params_;
  Utf8Decoder utf8Decoder_;
  bool wrapPending_ = false;
  int fore_ = 7, back_ = 0;  // ANSI colour indexes
  bool bright_ = false, bold_ = false, blink_ = false;
};

}  // namespace lnr
