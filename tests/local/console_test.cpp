/*
 * Writes text and control characters straight to the console and checks the cells, the attributes
 * and the cursor. Flowing text wraps and scrolls within the window, rows 1 to 24 by default, while
 * ConsolePutAt writes outside it too and leaves the cursor alone, which is how row 25 can hold a
 * status line.
 */
#include "door/local/console.h"

#include <gtest/gtest.h>

#include <string>

namespace lnr {
namespace {

std::string Trimmed(const Screen& s, int row) {
  std::string t = s.RowText(row);
  return t.substr(0, t.find_last_not_of(' ') + 1);
}

TEST(Console, TeletypeControlsAndColour) {
  Console con;
  ConsoleSetColour(con, 14);
  ConsoleSetBackground(con, 1);
  ConsolePutText(con, "abc\bX\r\nline2\a");
  EXPECT_EQ(Trimmed(con.screen, 1), "abX");
  EXPECT_EQ(Trimmed(con.screen, 2), "line2");
  // Two hex digits a cell, background first: 1E is yellow on blue, and the fourth cell was never
  // written and keeps 07.
  EXPECT_EQ(con.screen.AttrText(1).substr(0, 8), "1E1E1E07");
  EXPECT_EQ(con.screen.cursorRow, 2);
  EXPECT_EQ(con.screen.cursorCol, 6);
  EXPECT_EQ(con.bells, 1u);
  ConsolePutText(con, "\b\b\b\b\b\b\b");  // backspace stops at column 1
  EXPECT_EQ(con.screen.cursorCol, 1);
  ConsoleSetColour(con, 20);  // 16-31 blink
  EXPECT_EQ(con.attr, MakeAttr(4, 1, true));
  ConsoleSetColour(con, 32);  // out of range: ignored
  ConsoleSetBackground(con, 8);
  EXPECT_EQ(con.attr, MakeAttr(4, 1, true));
}

TEST(Console, WrapsAtColumn80WithoutScrollingAFullBottomRow) {
  Console con;
  ConsoleGotoXY(con, 1, 24);
  ConsolePutText(con, std::string(80, '='));
  EXPECT_EQ(Trimmed(con.screen, 24), std::string(80, '='));
  // The wrap waits for the next character: the cursor stays at column 80, and moving away drops
  // the wrap that would have scrolled row 24.
  EXPECT_EQ(con.screen.cursorCol, 80);
  ConsoleGotoXY(con, 1, 1);
  EXPECT_EQ(Trimmed(con.screen, 24), std::string(80, '='));  // no scroll happened

  ConsoleGotoXY(con, 79, 3);
  ConsolePutText(con, "xyz");
  EXPECT_EQ(con.screen.At(3, 80).glyph, 'y');
  EXPECT_EQ(Trimmed(con.screen, 4), "z");
  EXPECT_EQ(con.screen.cursorCol, 2);
}

TEST(Console, ScrollsInsideTheWindowAndKeepsTheStatusRow) {
  Console con;
  ConsolePutAt(con, 1, kStatusRow, "STATUS", kStatusAttr);
  ConsolePutText(con, "top");
  ConsoleGotoXY(con, 1, 24);
  ConsolePutText(con, "bottom\r\n");
  EXPECT_EQ(Trimmed(con.screen, 23), "bottom");
  EXPECT_EQ(Trimmed(con.screen, 1), "");
  EXPECT_EQ(Trimmed(con.screen, 24), "");
  EXPECT_EQ(Trimmed(con.screen, 25), "STATUS");
  EXPECT_EQ(con.screen.cursorRow, 24);

  ConsoleClearScreen(con);
  EXPECT_EQ(Trimmed(con.screen, 23), "");
  EXPECT_EQ(Trimmed(con.screen, 25), "STATUS");
  ConsoleGotoXY(con, 5, 25);  // outside the window: ignored
  EXPECT_EQ(con.screen.cursorRow, 1);
  // Only with the window widened to row 25 can the cursor get there, and clearing from column 5
  // leaves STAT.
  ConsoleSetWindow(con, 1, 25);
  ConsoleGotoXY(con, 5, 25);
  ConsoleClearEol(con);
  EXPECT_EQ(Trimmed(con.screen, 25), "STAT");
}

TEST(Console, PutAtCutsAtColumn80AndLeavesTheCursor) {
  Console con;
  ConsoleGotoXY(con, 10, 5);
  ConsolePutAt(con, 75, 25, "0123456789", kStatusAttr);
  // Columns 75 to 80 have room for six of the ten characters.
  EXPECT_EQ(con.screen.RowText(25).substr(74), "012345");
  EXPECT_EQ(con.screen.At(25, 80).attr, kStatusAttr);
  EXPECT_EQ(con.screen.cursorRow, 5);
  EXPECT_EQ(con.screen.cursorCol, 10);
}

}  // namespace
}  // namespace lnr
