/*
 * Plays random edits on a Console and checks that the bytes painted for them rebuild the same
 * screen. TerminalRenderer compares the console with what it last sent and hands the difference to
 * a callback, which feeds it straight into a TerminalModel. All three live through the whole run
 * of one option set, so an error in one paint stays and shows up later. The two screens are
 * comparable only right after Present, since edits made in between have not been sent.
 */
#include "door/local/terminal_model.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "door/local/ansi_screen.h"
#include "door/local/terminal_renderer.h"

namespace lnr {
namespace {

// A hidden cursor's position is not compared, as nobody can see where it stands. The ASSERTs leave
// this helper only; the calling test goes on.
void ExpectSame(const Console& con, const TerminalModel& model, const std::string& where) {
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenCols; ++c) {
      Cell want = con.screen.At(r, c);
      if (want.glyph == 0) want.glyph = ' ';  // byte 0 shows as a blank
      ASSERT_EQ(model.screen().At(r, c), want) << where << " at row " << r << " col " << c;
    }
  ASSERT_EQ(model.screen().cursorVisible, con.screen.cursorVisible) << where;
  if (con.screen.cursorVisible) {
    ASSERT_EQ(model.screen().cursorRow, con.screen.cursorRow) << where;
    ASSERT_EQ(model.screen().cursorCol, con.screen.cursorCol) << where;
  }
}

// Whatever the door draws, the terminal ends up showing exactly the console after each paint,
// in every renderer mode.
TEST(TerminalModel, RendererReproducesTheConsole) {
  for (RendererOptions opts :
       {RendererOptions{}, RendererOptions{.cp437 = true}, RendererOptions{.brightAsBold = true}}) {
    // The fixed seed makes a failing step number repeatable.
    std::minstd_rand rnd(12345);
    auto pick = [&rnd](int n) { return static_cast<int>(rnd() % static_cast<unsigned>(n)); };
    Console con;
    AnsiState st;
    // The model must read the same encoding the renderer writes, hence the negated flag.
    TerminalModel model(!opts.cp437);
    TerminalRenderer renderer([&model](std::string_view s) { model.Feed(s); }, opts);
    for (int step = 0; step < 400; ++step) {
      // Present is one choice in seven, so several edits usually pile up before a paint.
      switch (pick(7)) {
        case 0: {
          std::string text;
          int len = pick(40);
          for (int i = 0; i < len; ++i) {
            int b = pick(256);
            // The CP437 terminal has no way to show the control pictures; keep those to UTF-8.
            if (opts.cp437 && (b < 0x20 || b == 0x7F)) b = 'a' + pick(26);
            if (b == 27 || b == 9 || b == 12) b = '#';
            text.push_back(static_cast<char>(b));
          }
          ConsolePutText(con, text);
          break;
        }
        case 1:
          ConsoleSetColour(con, pick(32));
          ConsoleSetBackground(con, pick(8));
          break;
        case 2: ConsoleGotoXY(con, 1 + pick(80), 1 + pick(24)); break;
        case 3:
          ConsolePutAt(con, 1 + pick(80), 25, "status " + std::to_string(step), MakeAttr(pick(16), pick(8)));
          break;
        case 4: AnsiWrite(st, con, pick(10) == 0 ? "\x1b[2J" : "\x1b[K\x1b[1;5;33;41mX\x1b[0m"); break;
        case 5: con.screen.cursorVisible = pick(4) != 0; break;
        case 6:
          renderer.Present(con);
          ExpectSame(con, model, "step " + std::to_string(step));
          break;
      }
    }
    // Sends the edits made since the last random Present.
    renderer.Present(con);
    ExpectSame(con, model, "end");
  }
}

}  // namespace
}  // namespace lnr
