/*
 * Drives the utility's screen toolkit without a terminal: drawing lands in the fixture's Console,
 * whose cells, colours, cursor and bell count are then compared. Keys are queued before the call
 * that reads them, and a call that found too few would have nothing to end it. Sleeps go to a fake
 * clock, so an animation is judged by the time it asks for and by the screen seen between its
 * steps.
 */
#include <gtest/gtest.h>

#include "lnrcfg/file_picker.h"
#include "lnrcfg/input_field.h"
#include "lnrcfg/panel_markup.h"
#include "toolkit_fixture.h"

namespace lnr {
namespace {

TEST_F(ToolkitTest, BackdropFillsColumns1To79OfRows1To24) {
  FillBackdrop();
  EXPECT_EQ(Glyph(1, 1), 177);
  EXPECT_EQ(Attr(79, 24), MakeAttr(0, 7));
  EXPECT_EQ(Glyph(80, 1), ' ');
  EXPECT_EQ(Attr(80, 1), MakeAttr(7, 0));
  EXPECT_EQ(Glyph(1, 25), ' ');
}

TEST_F(ToolkitTest, PanelDrawsFrameAndShadowAndCloseRestoresEverything) {
  FillBackdrop();
  GotoXY(5, 5);
  // The copy holds the cursor as well as the cells, so closing the panels has to bring back both.
  Screen before = con.screen;
  OpenPanel(10, 5, 20, 8, 15, 1, kPanelSingle);
  EXPECT_EQ(Span(5, 10, 20), "\xDA" + std::string(9, '\xC4') + "\xBF");
  EXPECT_EQ(Span(6, 10, 20), "\xB3" + std::string(9, ' ') + "\xB3");
  EXPECT_EQ(Span(8, 10, 20), "\xC0" + std::string(9, '\xC4') + "\xD9");
  EXPECT_EQ(Attr(15, 6), MakeAttr(15, 1));
  // Shadow: column x1-1 from row y1+1 to y2+1, and row y2+1 from x1 to x2-2.
  EXPECT_EQ(Glyph(9, 5), 177);
  // At takes the row first, while Glyph and Attr take the column first.
  for (int y = 6; y <= 9; ++y) EXPECT_EQ(con.screen.At(y, 9), (Cell{219, MakeAttr(8, 0)})) << y;
  EXPECT_EQ(Span(9, 10, 18), std::string(9, '\xDB'));
  EXPECT_EQ(Glyph(19, 9), 177);

  OpenPanel(12, 6, 30, 10, 15, 4, kPanelDoubleTop);
  EXPECT_EQ(Span(6, 12, 14), "\xD5\xCD\xCD");
  EXPECT_EQ(Glyph(30, 10), 0xBE);
  ClosePanel();
  ClosePanel();
  EXPECT_EQ(con.screen, before);
  EXPECT_EQ(con.screen.cursorCol, 5);
  ClosePanel();  // nothing open: nothing happens
  EXPECT_EQ(con.screen, before);
}

TEST_F(ToolkitTest, AnEleventhPanelIsDrawnButNotRecorded) {
  // Panel number eleven has i = 10, so its top left corner is at (12,12), where the last check
  // finds it drawn.
  for (int i = 0; i < 11; ++i) OpenPanel(2 + i, 2 + i, 40 + i, 6 + i, 15, 7, kPanelSingle);
  EXPECT_EQ(OpenPanelCount(), 10);
  EXPECT_EQ(UtilityToolkit().error, kTkTooManyPanels);
  EXPECT_EQ(Glyph(12, 12), 0xDA);
}

TEST_F(ToolkitTest, GrowingPanelEndsLikeAPlainOne) {
  FillBackdrop();
  OpenPanel(13, 8, 68, 14, 15, 7, kPanelSingle);
  Screen plain = con.screen;
  ClosePanel();
  OpenPanelGrowing(13, 8, 68, 14, 15, 7, kPanelSingle);
  EXPECT_EQ(con.screen, plain);
  // More than one sleep shows that the panel grew in steps and was not drawn at once.
  EXPECT_GT(clock.sleeps, 1);
  ClosePanel();
}

TEST_F(ToolkitTest, SlideInScreenBothWaysEndsWithTheStoredScreen) {
  for (int dir : {kSlideDown, kSlideUp}) {
    for (int r = 1; r <= 25; ++r) PutAt(1, r, 7, 0, "stored row " + std::to_string(r));
    GotoXY(3, 4);
    StoreScreen(1);
    Screen stored = con.screen;
    FillBackdrop();
    // Set to zero in each round, so the total below covers one slide: 25 steps of 50 ms, 1250 ms.
    clock.ms = 0;
    SlideInScreen(1, dir);
    EXPECT_EQ(con.screen, stored);
    EXPECT_EQ(con.screen.cursorCol, 3);
    EXPECT_EQ(clock.ms, 25 * 50);
  }
}

TEST_F(ToolkitTest, SlideDownShowsTheLastRowsAtTheTop) {
  for (int r = 1; r <= 25; ++r) PutAt(1, r, 7, 0, "row " + std::to_string(r) + "   ");
  StoreScreen(3);
  ClearArea(1, 1, 80, 25, 7, 0);
  // Stop after two steps by peeking through a clock that records the screen.
  test::FakeClock peek;
  int steps = 0;
  Screen seen;
  // The slide sleeps once after each step, so the screen at the second sleep shows exactly two
  // rows moved in. Sliding down brings rows 24 and 25 to the top; sliding up brings rows 1 and 2
  // to the bottom.
  peek.onSleep = [&](int64_t) {
    if (++steps == 2) seen = ToolkitConsole().screen;
  };
  SetDoorClock(&peek);
  SlideInScreen(3, kSlideDown);
  EXPECT_EQ(seen.RowText(1).substr(0, 7), "row 24 ");
  EXPECT_EQ(seen.RowText(2).substr(0, 7), "row 25 ");
  EXPECT_EQ(seen.RowText(3).substr(0, 7), "       ");
  // The counter starts again so that the hook takes its picture in the second slide too.
  steps = 0;
  ClearArea(1, 1, 80, 25, 7, 0);
  SlideInScreen(3, kSlideUp);
  EXPECT_EQ(seen.RowText(24).substr(0, 7), "row 1  ");
  EXPECT_EQ(seen.RowText(25).substr(0, 7), "row 2  ");
}

TEST_F(ToolkitTest, SlotErrorsDoNothing) {
  Screen before = con.screen;
  RecallScreen(4);
  EXPECT_EQ(UtilityToolkit().error, kTkEmptySlot);
  StoreScreen(11);
  EXPECT_EQ(UtilityToolkit().error, kTkBadSlot);
  // A slot that was filled and then dropped must act like one never used: recalling it leaves the
  // screen alone.
  StoreScreen(2);
  DropScreen(2);
  RecallScreen(2);
  EXPECT_EQ(con.screen, before);
}

TEST_F(ToolkitTest, PutCentredAndBetween) {
  // Text of 46 starts at column 17, which leaves 16 blank columns on the left and 18 on the right.
  PutCentred(9, 15, 1, std::string(46, 'x'));
  EXPECT_EQ(Glyph(16, 9), ' ');
  EXPECT_EQ(Glyph(17, 9), 'x');
  // Of the 31 spare columns 15 go to the left, so the text starts at 15 + 15 = 30.
  PutBetween(15, 65, 8, 15, 4, "[ Incorrect Input! ]");  // 20 wide in 51 columns
  EXPECT_EQ(Span(8, 30, 49), "[ Incorrect Input! ]");
  PutBetween(10, 14, 3, 7, 0, "abcde");  // as wide as the range
  EXPECT_EQ(Span(3, 10, 14), "abcde");
  // Text wider than its range starts at the left edge and runs over the right one.
  PutBetween(10, 12, 4, 7, 0, "abcde");  // wider
  EXPECT_EQ(Span(4, 10, 14), "abcde");
  PutAt(78, 5, 7, 0, "abcdef");  // cut at the right edge
  EXPECT_EQ(Span(5, 78, 80), "abc");
  EXPECT_EQ(Span(6, 1, 3), "   ");
}

TEST_F(ToolkitTest, WaitKeyGivesExtendedKeysAs128PlusScanCode) {
  // Press queues a 0 and then 71 for this key; WaitKey joins the two into 128 + 71 = 199.
  Press(kKeyHome);
  Type("a");
  Press(kKeyShiftTab);
  EXPECT_EQ(WaitKey(), 199);
  EXPECT_EQ(WaitKey(), 'a');
  EXPECT_EQ(WaitKey(), 143);
  Type("xyz");
  FlushKeyboard();
  EXPECT_FALSE(KeyPressed());
}

TEST_F(ToolkitTest, PanelMarkupColoursAndCarriesTheForeground) {
  // A backtick and the character after it set the colour and take no column. The 22 visible
  // characters fill columns 26 to 47, so the cursor ends at 48.
  PutPanelMarkupAt(26, 9, "`^[`4E`^] `1Edit existing node");
  EXPECT_EQ(Span(9, 26, 47), "[E] Edit existing node");
  EXPECT_EQ(Attr(26, 9), MakeAttr(0, 7));
  EXPECT_EQ(Attr(27, 9), MakeAttr(4, 7));
  EXPECT_EQ(Attr(28, 9), MakeAttr(0, 7));
  EXPECT_EQ(Attr(30, 9), MakeAttr(1, 7));
  EXPECT_EQ(Attr(47, 9), MakeAttr(1, 7));
  EXPECT_EQ(con.screen.cursorCol, 48);
  PutPanelMarkupAt(1, 2, "no code, x`");  // keeps blue; the trailing backtick is dropped
  EXPECT_EQ(Span(2, 1, 12), "no code, x  ");
  EXPECT_EQ(Attr(1, 2), MakeAttr(1, 7));
}

TEST_F(ToolkitTest, TextMarkupIgnoresTheBlackCode) {
  SetTextColour(14);
  SetTextBackground(1);
  // Here the code for black is swallowed and 14 stays in force, `% changes to 15, and the unknown
  // `z and the doubled backtick vanish without effect.
  PutMarkupAt(5, 5, "a`^b`%c`zd``e");
  EXPECT_EQ(Span(5, 5, 9), "abcde");
  EXPECT_EQ(Attr(5, 5), MakeAttr(14, 1));
  EXPECT_EQ(Attr(6, 5), MakeAttr(14, 1));
  EXPECT_EQ(Attr(7, 5), MakeAttr(15, 1));
  EXPECT_EQ(Attr(9, 5), MakeAttr(15, 1));
  EXPECT_EQ(con.screen.cursorCol, 10);
}

// Keys are given in order and must end with Enter or Esc, so that a case leaves none for the next.
// The text is the expected result in a field of four columns.
struct FieldCase {
  const char* name;
  const char* start;
  std::vector<int> keys;
  const char* result;
  int bells;
};

TEST_F(ToolkitTest, ReadFieldEditing) {
  const FieldCase cases[] = {
      {"typing appends", "", {'1', '2', kKeyEnter}, "12", 0},
      {"overtype replaces at the cursor", "abc", {kKeyHome, 'X', kKeyEnter}, "Xbc", 0},
      {"insert mode shifts right", "abc", {kKeyHome, kKeyIns, 'X', kKeyEnter}, "Xabc", 0},
      {"full field refuses with a bell", "abcd", {'e', kKeyEnter}, "abcd", 1},
      {"insert into a full field refuses", "abcd", {kKeyHome, kKeyIns, 'e', kKeyEnter}, "abcd", 1},
      {"backspace and del", "abcd", {kKeyBackspace, kKeyHome, kKeyDel, kKeyEnter}, "bc", 0},
      {"left and right", "abc", {kKeyLeft, kKeyLeft, 'Z', kKeyRight, kKeyEnter}, "aZc", 0},
      {"end after home", "ab", {kKeyHome, kKeyEnd, 'c', kKeyEnter}, "abc", 0},
      {"esc keeps the old text", "ab", {'c', kKeyEsc}, "ab", 0},
      {"other extended keys ring", "", {kKeyPgUp, 1, 'x', kKeyEnter}, "x", 1},
  };
  for (const FieldCase& c : cases) {
    for (int k : c.keys) Press(k);
    // The console's count runs on through all cases, so each one is measured by the difference.
    // Insert mode does not carry over: "left and right" overtypes although earlier cases switched
    // it on.
    uint32_t bells = con.bells;
    EXPECT_EQ(ReadField(10, 3, 4, c.start), c.result) << c.name;
    EXPECT_EQ(static_cast<int>(con.bells - bells), c.bells) << c.name;
  }
}

TEST_F(ToolkitTest, FieldShowsFillCellsAndUpperCases) {
  Type("a3e8");
  Press(kKeyEnter);
  EXPECT_EQ(ReadFieldUpper(19, 18, 4, ""), "A3E8");
  Press(kKeyEnter);
  // The two unused columns of the field show the fill character.
  ReadField(5, 2, 4, "ab");
  EXPECT_EQ(Span(2, 5, 8), "ab\xB2\xB2");
  EXPECT_EQ(Attr(7, 2), MakeAttr(0, 7));
}

TEST_F(ToolkitTest, PickItemWrapsBothWays) {
  // The list with a leading ^ is stacked one item per row, and the ^ itself is not shown; "a b c"
  // below lies on a single row.
  const char* speeds = "^0 2400 4800 7200 9600 16800 19200 38400 57600 115200";
  Press(kKeyUp);
  Press(kKeyEnter);
  // Items count from 1, so moving up past the first gives 10. Shorter items are padded to the six
  // columns of the longest.
  EXPECT_EQ(PickItem(50, 4, "", speeds, 0), 10);
  for (int r = 0; r < 10; ++r) EXPECT_NE(Glyph(50, 4 + r), ' ') << r;
  EXPECT_EQ(Span(4, 50, 55), "0     ");
  EXPECT_EQ(Span(13, 50, 55), "115200");
  EXPECT_EQ(Attr(50, 13), kPickCurrentAttr);
  EXPECT_EQ(Attr(50, 4), kPickOtherAttr);
  Press(kKeyDown);
  Press(kKeyEnter);
  EXPECT_EQ(PickItem(50, 4, "", speeds, 10), 1);
  Type("  \t");
  Press(kKeyShiftTab);
  Press(kKeyEsc);
  // A start number of 99 lies beyond the three items, yet the result is still one of them.
  EXPECT_EQ(PickItem(1, 1, "", "a b c", 99), 3);
  EXPECT_EQ(Span(1, 1, 5), "a b c");
}

}  // namespace
}  // namespace lnr
