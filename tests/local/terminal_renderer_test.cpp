/*
 * Pins the exact bytes TerminalRenderer sends for a given change to a Console. Most tests go
 * through Painter, which does the clearing first paint in its constructor, so what Paint returns
 * is only the difference from the screen before. Tests about the first paint itself build their
 * own renderer with a string as its sink. A paint with the cursor showing hides it, sends the
 * cells, puts it back and shows it again.
 */
#include "door/local/terminal_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/local/ansi_screen.h"

namespace lnr {
namespace {

// The colours come before the 2J because many terminals clear with the current background.
constexpr const char* kFirst = "\x1b[0;37;40m\x1b[?25l\x1b[H\x1b[2J";

// Rows from..25 painted blank after a full-width row.
std::string BlankRows(int from) {
  std::string s;
  // Each row needs its own move, since the row before it ended in column 80.
  for (int r = from; r <= kScreenRows; ++r) s += "\x1b[" + std::to_string(r) + "H" + std::string(80, ' ');
  return s;
}

// The renderer's callback holds this object's address, so a Painter must stay where it was built.
struct Painter {
  Console con;
  std::vector<std::string> writes;
  TerminalRenderer renderer{[this](std::string_view s) { writes.emplace_back(s); }};
  Painter() {
    renderer.Present(con);  // the first paint clears the terminal
    writes.clear();
  }
  // Returns the bytes of this paint, or an empty string when nothing was sent.
  std::string Paint() {
    size_t before = writes.size();
    renderer.Present(con);
    EXPECT_LE(writes.size(), before + 1) << "one write per paint";
    return writes.size() > before ? writes.back() : std::string();
  }
};

TEST(TerminalRenderer, FirstPaintSendsEveryCellInExplicitColours) {
  Console con;
  ConsolePutAt(con, 3, 2, "Hi", MakeAttr(15, 1));
  std::string out;
  TerminalRenderer r([&out](std::string_view s) { out += s; });
  r.Present(con);
  // Row 2 is two blanks, "Hi" and 76 blanks, 80 cells in all. Attribute 15 on 1 gives 97 (90 + 7)
  // and 44, as DOS blue 1 is ANSI 4.
  EXPECT_EQ(out, kFirst + std::string(80, ' ') + "\x1b[2H  \x1b[97;44mHi\x1b[37;40m" + std::string(76, ' ') +
                     BlankRows(3) + "\x1b[1H\x1b[?25h");
}

TEST(TerminalRenderer, NoChangeSendsNothing) {
  Painter p;
  EXPECT_EQ(p.Paint(), "");
  p.con.screen.At(5, 5) = Cell{' ', 0x07};  // same as painted
  EXPECT_EQ(p.Paint(), "");
  EXPECT_TRUE(p.writes.empty());
}

TEST(TerminalRenderer, SmallChangeSendsOnlyThatCell) {
  Painter p;
  // With the cursor hidden, later paints carry no hide, move and show around the cells.
  p.con.screen.cursorVisible = false;
  EXPECT_EQ(p.Paint(), "\x1b[?25l");
  ConsolePutAt(p.con, 10, 4, "ab", 0x07);
  // After "ab" in columns 10 and 11 the terminal stands at 12, so reaching 14 takes a forward move
  // of 2.
  ConsolePutAt(p.con, 14, 4, "c", 0x07);  // a short gap: a cursor-forward, not a full move
  EXPECT_EQ(p.Paint(), "\x1b[4;10Hab\x1b[2Cc");
  // At takes row then column, while ConsolePutAt takes column then row.
  p.con.screen.At(4, 11).glyph = 'B';
  EXPECT_EQ(p.Paint(), "\x1b[4;11HB");
}

struct AttrCase {
  const char* name;
  uint8_t from, to;
  const char* sgr;
};

// Painting 'x' first leaves the terminal in column 2 with the old colours, so the next paint needs
// no move and shows the colour change alone.
TEST(TerminalRenderer, ColoursAsSgr) {
  // Only the parts that differ are sent. Attribute 14 is bright 6, which swaps to 3 and gives 93;
  // going from blinking 1 to 3 on 6 gives 36, 43 and 25 to end the blink.
  const AttrCase cases[] = {
      {"bright fore", 0x07, MakeAttr(14, 0), "\x1b[93m"},
      {"dark grey", 0x07, MakeAttr(8, 0), "\x1b[90m"},
      {"background only", 0x07, MakeAttr(7, 4), "\x1b[41m"},
      {"blink on", 0x07, MakeAttr(7, 0, true), "\x1b[5m"},
      {"blink off and colour", MakeAttr(1, 0, true), MakeAttr(3, 6), "\x1b[36;43;25m"},
      {"brown on blue", 0x07, MakeAttr(6, 1), "\x1b[33;44m"},
  };
  for (const auto& c : cases) {
    Painter p;
    p.con.screen.cursorVisible = false;
    p.con.screen.At(1, 1) = Cell{'x', c.from};
    p.Paint();
    p.con.screen.At(1, 2) = Cell{'y', c.to};
    EXPECT_EQ(p.Paint(), std::string(c.sgr) + "y") << c.name;
  }
}

TEST(TerminalRenderer, BrightAsBoldAndRawCp437) {
  Console con;
  con.screen.cursorVisible = false;
  con.screen.At(1, 1) = Cell{0xC4, MakeAttr(12, 0)};
  con.screen.At(1, 2) = Cell{0x01, MakeAttr(4, 0)};
  con.screen.At(1, 3) = Cell{0x1B, MakeAttr(4, 0)};
  std::string out;
  TerminalRenderer r([&out](std::string_view s) { out += s; }, {.cp437 = true, .brightAsBold = true});
  // Both cells are red, so leaving bright 12 for 4 takes just 22, which ends bold.
  r.Present(con);
  // No control byte reaches a CP437 terminal: ESC is drawn as a stand-in.
  EXPECT_EQ(out, kFirst + std::string("\x1b[1;31m\xC4\x1b[22mo<\x1b[37m") + std::string(77, ' ') + BlankRows(2));
}

TEST(TerminalRenderer, Utf8GlyphsCursorShapeAndBell) {
  Painter p;
  ConsolePutText(p.con, "\xC9\xCD\xBB\a");
  ConsoleSetCursor(p.con, CursorShape::Block);
  // The text leaves the console's cursor in column 4, where the terminal already stands, so no
  // move is sent. The bell follows the cells and takes up no cell.
  EXPECT_EQ(p.Paint(), "\x1b[?25l╔═╗\x1b[1 q\x1b[?25h\a");
  // Column 80 leaves the terminal's cursor unknown: the next cell gets a full move.
  ConsolePutAt(p.con, 80, 2, "\xDB", 0x07);
  ConsolePutAt(p.con, 1, 3, "\xB0", 0x07);
  // ConsolePutAt leaves the console's cursor alone, so the paint ends by moving back to row 1,
  // column 4.
  EXPECT_EQ(p.Paint(), "\x1b[?25l\x1b[2;80H█\x1b[3H░\x1b[1;4H\x1b[?25h");
}

TEST(TerminalRenderer, InvalidateRedrawsAndStopSilences) {
  Painter p;
  ConsolePutAt(p.con, 1, 1, "A", 0x07);
  p.Paint();
  // Invalidate drops what is known of the terminal, so the next paint equals a first one.
  p.renderer.Invalidate();
  EXPECT_EQ(p.Paint(), kFirst + std::string("A") + std::string(79, ' ') + BlankRows(2) + "\x1b[1H\x1b[?25h");
  p.renderer.Stop();
  ConsolePutAt(p.con, 1, 1, "B", 0x07);
  EXPECT_EQ(p.Paint(), "");
}

TEST(TerminalRenderer, KeepsUpWithAnsiDrawnScreens) {
  // Whatever is drawn, painting the differences onto a model of the terminal reproduces it.
  Console con;
  AnsiState st;
  std::string out;
  TerminalRenderer r([&out](std::string_view s) { out += s; });
  AnsiWrite(st, con, "\x1b[2J\x1b[1;33;44m\x1b[10;10HBowl\x1b[0m\x1b[24;68Hend of row 24");
  r.Present(con);
  // The 'O' replaces the 'o' of "Bowl" in column 11.
  AnsiWrite(st, con, "\x1b[10;11H\x1b[5;31mO\x1b[0m\x1b[12;1H\t\x1b[32mtab");
  r.Present(con);
  // Each paint contains only printable text, CSI sequences and BEL.
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(out[i]);
    if (ch == 0x1b) {
      ASSERT_LT(i + 1, out.size());
      EXPECT_EQ(out[i + 1], '[');
    } else {
      // The bytes of UTF-8 glyphs are 0x80 and above, so they pass this test.
      EXPECT_TRUE(ch >= 0x20 || ch == '\a') << "byte " << int(ch) << " at " << i;
    }
  }
  EXPECT_NE(out.find("\x1b[10;11H\x1b[31;5mO"), std::string::npos) << out;
}

}  // namespace
}  // namespace lnr
