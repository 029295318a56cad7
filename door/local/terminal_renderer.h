// Paints a console onto a real terminal.  It keeps the screen as painted and sends only the
// cells that differ from the screen as wanted (cursor moves and colour changes only where
// needed), CP437 as UTF-8 or as raw bytes, DOS colours as SGR, blink as SGR 5.  One paint is
// one string handed to the sink, so a terminal fd gets one write() per flush.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "door/local/console.h"

namespace lnr {

struct RendererOptions {
  bool cp437 = false;         // the terminal shows CP437 bytes itself (no UTF-8)
  bool brightAsBold = false;  // bright foregrounds as bold + 30-37 instead of 90-97
};

class TerminalRenderer final : public ConsolePresenter {
 public:
  using Sink = std::function<void(std::string_view)>;
  explicit TerminalRenderer(Sink sink, RendererOptions options = {});

  void Present(const Console& con) override;
  // The bytes that bring the terminal from the painted screen to the wanted one; the renderer
  // then counts them as sent.
  std::string Paint(const Console& con);
  // Forget what the terminal shows (after a shell or a resize): the next paint redraws all.
  void Invalidate() { valid_ = false; }
  // Stop painting for good (the terminal has been restored).
  void Stop() { stopped_ = true; }

 private:
  void MoveTo(std::string& out, int row, int col);
  void SetAttr(std::string& out, uint8_t attr);
  void PutGlyph(std::string& out, uint8_t glyph);

  Sink sink_;
  RendererOptions options_;
  Screen painted_;
  bool valid_ = false;
  bool stopped_ = false;
  int row_ = 0, col_ = 0;  // the terminal's cursor; 0 when unknown
  uint8_t attr_ = 0x07;
  bool cursorShown_ = true;
  CursorShape shape_ = CursorShape::Underline;
  uint32_t bells_ = 0;
};

// What sends a terminal back to how it was: colours reset, cursor shown in its usual shape,
// the alternate screen left.
inline constexpr std::string_view kTerminalRestoreBytes = "\x1b[0m\x1b[?25h\x1b[0 q\x1b[?1049l";
inline constexpr std::string_view kTerminalEnterBytes = "\x1b[?1049h\x1b[0m\x1b[H\x1b[2J";

}  // namespace lnr
