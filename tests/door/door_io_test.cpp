/*
 * Checks byte for byte what the door's output and input calls send to the caller, and what they
 * leave in the colour memory, the command stack and the local screen. Two table-driven suites put
 * a colour in memory, ask for another and compare the escape sequence sent; the tests of reading
 * queue bytes on the line or the keyboard before the read. Sent() takes the output away, so a call
 * whose result is dropped clears the bytes of the setup. Expected echoes rely on the state after a
 * reset: colour 7 on 0, cursor at row 1, column 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "door/door_io.h"
#include "door_fixture.h"

namespace lnr::test {
namespace {

// An empty sent string means that the call must put nothing on the line. ForegroundTest does not
// read newBack; its rows simply repeat the old background there.
struct ColourCase {
  const char* name;
  int fore, back;  // the colour memory before
  int newFore, newBack;
  const char* sent;
};
// A failing case is named in the message, not shown as its bytes.
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

// DoorFixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ForegroundTest : public DoorFixture, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ForegroundTest, SendsShortestSequence) {
  const ColourCase& c = GetParam();
  SetColours(c.fore, c.back);
  DoorSetForeground(c.newFore);
  EXPECT_EQ(Sent(), c.sent);
  // Colours 0 to 31 are remembered. Anything else must leave the old foreground in memory, just as
  // it sends nothing.
  int expectFore = (c.newFore >= 0 && c.newFore <= 31) ? c.newFore : c.fore;
  EXPECT_EQ(Session().CurrentFore, expectFore);
  EXPECT_EQ(Session().CurrentBack, c.back);
}

// Foregrounds 8 to 15 add bright (1), 16 to 23 blink (5), 24 to 31 both. An attribute can be added
// by itself, but dropping one takes a reset (0), which also loses the background: 15 to 7 on blue
// therefore sends 0;37;44, with the 44 repeated. 7 on 0 is what a reset leaves, so it needs
// nothing after the 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ForegroundTest,
    ::testing::Values(ColourCase{"BrightFromNormal", 7, 0, 15, 0, "\033[1;37m"},
                      ColourCase{"GreyOnBlackResets", 15, 0, 7, 0, "\033[0m"},
                      ColourCase{"NormalFromBrightKeepsBlue", 15, 1, 7, 1, "\033[0;37;44m"},
                      ColourCase{"BlinkFromBright", 12, 0, 20, 0, "\033[0;5;31m"},
                      ColourCase{"BlinkFromBrightKeepsBackground", 12, 2, 20, 2, "\033[0;5;31;42m"},
                      ColourCase{"SameClassOnlyCode", 1, 0, 2, 0, "\033[32m"},
                      ColourCase{"BlinkFromNormal", 2, 0, 19, 0, "\033[5;36m"},
                      ColourCase{"BlinkBrightFromNormal", 2, 3, 30, 3, "\033[1;5;33m"},
                      ColourCase{"BlinkBrightFromBright", 9, 0, 31, 0, "\033[5;37m"},
                      ColourCase{"BlinkBrightFromBlink", 16, 0, 24, 0, "\033[1;30m"},
                      ColourCase{"BrightFromBlinkResets", 17, 4, 14, 4, "\033[0;1;33;41m"},
                      ColourCase{"BlackOnBlack", 7, 0, 0, 0, "\033[30m"},
                      ColourCase{"SameColourSendsNothing", 12, 0, 12, 0, ""},
                      ColourCase{"OutOfRangeIgnored", 7, 0, 32, 0, ""}, ColourCase{"NegativeIgnored", 7, 0, -1, 0, ""}),
    [](const auto& row) { return std::string(row.param.name); });

class ColorTest : public DoorFixture, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColorTest, SendsShortestSequence) {
  const ColourCase& c = GetParam();
  SetColours(c.fore, c.back);
  // Both colours go in one call, so one sequence has to cover both changes.
  DoorSetColor(c.newFore, c.newBack);
  EXPECT_EQ(Sent(), c.sent);
}

// After a reset the background is already black, so 15 on 1 to 3 on 0 sends 0;36 without a 40,
// while 3 on 2 needs the 42. One value out of range drops the whole call: 40 on 1 sends nothing
// although background 1 is valid.
INSTANTIATE_TEST_SUITE_P(Table, ColorTest,
                         ::testing::Values(ColourCase{"Unchanged", 14, 1, 14, 1, ""},
                                           ColourCase{"BackgroundOnly", 14, 1, 14, 4, "\033[41m"},
                                           ColourCase{"BackgroundToBlackUnderGrey", 7, 1, 7, 0, "\033[0m"},
                                           ColourCase{"ForegroundOnly", 7, 1, 15, 1, "\033[1;37m"},
                                           ColourCase{"BothNoReset", 7, 0, 15, 1, "\033[1;37;44m"},
                                           ColourCase{"BothResetOntoBlack", 15, 1, 3, 0, "\033[0;36m"},
                                           ColourCase{"BothResetOntoColour", 15, 1, 3, 2, "\033[0;36;42m"},
                                           ColourCase{"GreyOnBlack", 15, 1, 7, 0, "\033[0m"},
                                           ColourCase{"ForeOutOfRange", 7, 0, 40, 1, ""},
                                           ColourCase{"BackOutOfRange", 7, 0, 15, 8, ""}),
                         [](const auto& row) { return std::string(row.param.name); });

// Repeating a background or asking for 9 is silent. Going back to black depends on the foreground:
// under 7 a plain reset gives the right pair, but under 14 it would lose the bright yellow, so 40
// is sent instead.
TEST_F(DoorFixture, BackgroundSequences) {
  DoorSetBackground(1);
  DoorSetBackground(1);
  DoorSetBackground(9);
  EXPECT_EQ(Sent(), "\033[44m");
  DoorSetBackground(0);
  EXPECT_EQ(Sent(), "\033[0m");
  SetColours(14, 0);
  DoorSetBackground(0);
  DoorSetBackground(6);
  DoorSetBackground(0);
  EXPECT_EQ(Sent(), "\033[43m\033[40m");
}

// Colour and position are sent in full whatever the memory holds: 4 on 7 gives 0;31;47 and then
// the position. The memory stays at 7 on 0, which is why the later DoorSetForeground(7) is silent.
TEST_F(DoorFixture, ColorAtLeavesMemoryAlone) {
  DoorSetColorAt(8, 0, {.row = 1, .col = 1});
  DoorSetColorAt(15, 1, {.row = 9, .col = 34});
  DoorSetColorAt(4, 7, {.row = 25, .col = 80});
  EXPECT_EQ(Sent(), "\033[1;30;40m\033[1;1H\033[1;37;44m\033[9;34H\033[0;31;47m\033[25;80H");
  EXPECT_EQ(Session().CurrentFore, 7);
  EXPECT_EQ(Session().CurrentBack, 0);
  DoorSetForeground(7);  // the remembered colour: nothing to send
  EXPECT_EQ(Sent(), "");
}

TEST_F(DoorFixture, ScreenControlSequences) {
  DoorClearScreen();
  DoorGotoXY({.row = 9, .col = 34});
  DoorClearEol();
  DoorWriteLine("Hi");
  EXPECT_EQ(Sent(), "\033[2J\033[9;34f\033[KHi\r\n");
}

// DoorDelay and DoorReadKey each flush once, hence the count of 2. The key is queued first so that
// the read has something to return.
TEST_F(DoorFixture, OutputWaitsForFlushAndLeavesBeforeEveryPause) {
  DoorWrite("frame 1");
  EXPECT_EQ(line.output, "");  // still in the line's buffer
  DoorDelay(120);
  EXPECT_EQ(line.output, "frame 1");
  EXPECT_EQ(clock.slept, 120);
  DoorWrite("x");
  line.Type("k");
  DoorReadKey();
  EXPECT_EQ(line.output, "frame 1x");
  EXPECT_EQ(line.flushes, 2);
}

TEST_F(DoorFixture, LongTextsAreNotCut) {
  std::string block(300, 'x');
  DoorWrite(block);
  DoorWriteLine(block);
  EXPECT_EQ(Sent(), block + block + "\r\n");
}

// The negative delay leaves nothing in the clock's figure, and 70000 is cut to 65535, the largest
// 16-bit unsigned value.
TEST_F(DoorFixture, DelayIsClamped) {
  DoorDelay(-5);
  DoorDelay(70000);
  EXPECT_EQ(clock.slept, 65535);
}

TEST_F(DoorFixture, LocalSessionSendsNothingAndNeverAsksForCarrier) {
  Session().LocalSession = true;
  line.carrier = false;  // a carrier check would end the program
  DoorWrite("hello");
  DoorWriteLine("there");
  DoorSendRaw("raw");
  DoorSetColor(14, 1);
  DoorSetColorAt(15, 1, {.row = 2, .col = 2});
  DoorClearScreen();
  DoorClearEol();
  DoorGotoXY({.row = 1, .col = 1});
  DoorDelay(10);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(line.flushes, 0);
  EXPECT_EQ(Session().CurrentFore, 14);  // the memory still follows
}

TEST_F(DoorFixture, WriteMirrorsOnLocalScreen) {
  DoorSetColor(14, 1);
  DoorGotoXY({.row = 3, .col = 5});
  DoorWrite("Strike");
  // Screen columns count from 1 and string positions from 0, so column 5 is offset 4. Six
  // characters from column 5 leave the cursor at 11.
  EXPECT_EQ(LocalScreen().RowText(3).substr(4, 6), "Strike");
  EXPECT_EQ(LocalScreen().At(3, 5).attr, MakeAttr(14, 1));
  EXPECT_EQ(LocalScreen().cursorCol, 11);
}

TEST_F(DoorFixture, LocalScreenInterpretsAnsiOnlyOnceStartUpIsDone) {
  Session().LocalAnsiActive = false;
  DoorWrite("\033[2;2HA");
  EXPECT_EQ(LocalScreen().At(1, 1).glyph, 27);  // shown unchanged
  Session().LocalAnsiActive = true;
  DoorWrite("\033[5;3HB");
  EXPECT_EQ(LocalScreen().At(5, 3).glyph, 'B');
}

// The cursor has to move even with nothing drawn, here from column 10 to 15, because the input
// echo takes its position from it. The caller's output is unaffected.
TEST_F(DoorFixture, DisplayOffDrawsNothingButMovesTheCursor) {
  Session().LocalDisplayOff = true;
  DoorGotoXY({.row = 4, .col = 10});
  DoorWrite("12345");
  EXPECT_EQ(LocalScreen().RowText(4), std::string(80, ' '));
  EXPECT_EQ(LocalScreen().cursorCol, 15);
  EXPECT_EQ(Sent(), "\033[4;10f12345");
  DoorClearScreen();
  EXPECT_EQ(LocalScreen().RowText(12).substr(25, 29), "Local screen mode turned off.");
}

TEST_F(DoorFixture, DisplayOffEchoesWhereTheCallersCursorIs) {
  Session().LocalDisplayOff = true;
  DoorClearScreen();
  DoorGotoXY({.row = 3, .col = 5});
  DoorSetColorAt(14, 0, {.row = 3, .col = 5});  // escape sequences move no cursor
  // Six characters from column 5 put the cursor at 11, so the two typed letters must be echoed at
  // 3;11 and 3;12.
  DoorWrite("Name: ");
  Sent();
  line.Type("ab\r");
  EXPECT_EQ(DoorReadLine(5, false), "ab");
  EXPECT_EQ(Sent(), "\033[1;37;44m\033[3;11Ha\033[1;37;44m\033[3;12Hb\r\n");
  EXPECT_EQ(LocalScreen().RowText(12).substr(25, 29), "Local screen mode turned off.");
}

TEST_F(DoorFixture, ReadKeyNeverReturnsNulCtrlAOrCtrlN) {
  // The length is given because the text holds a NUL, at which a plain C string would end. The
  // literal is split since the A would otherwise be read as another hex digit of \x00.
  line.Type(
      std::string("\x01\x0e\x00"
                  "A\x1b[",
                  6));
  EXPECT_EQ(DoorReadKey(), 'A');
  EXPECT_EQ(DoorReadKey(), 27);
  EXPECT_EQ(DoorReadKey(), '[');
}

TEST_F(DoorFixture, ReadKeyTakesLocalKeys) {
  keyboard.keys = {'q'};
  EXPECT_EQ(DoorReadKey(), 'q');
}

TEST_F(DoorFixture, KeyPressedSeesLineAndKeyboard) {
  EXPECT_FALSE(DoorKeyPressed());
  line.Type("x");
  EXPECT_TRUE(DoorKeyPressed());
  line.input.clear();
  keyboard.keys = {'y'};
  EXPECT_TRUE(DoorKeyPressed());
  keyboard.keys.clear();
  Session().LocalSession = true;
  line.Type("x");
  EXPECT_FALSE(DoorKeyPressed());  // the line is not asked in a local session
}

// The pair 0, 59 is one extended key and must go as a whole. In the local part the x on the line
// survives the purge and is read once the session is remote again.
TEST_F(DoorFixture, PurgeDropsWhatWaitsOnTheLineAndTheKeyboard) {
  line.Type("abc");
  keyboard.keys = {0, 59, 'q'};
  DoorPurgeInput();
  EXPECT_FALSE(DoorKeyPressed());
  line.Type("z");  // what comes after the purge is read as usual
  EXPECT_EQ(DoorReadKey(), 'z');

  Session().LocalSession = true;  // a local session never asks the line
  line.Type("x");
  keyboard.keys = {'y'};
  DoorPurgeInput();
  EXPECT_TRUE(keyboard.keys.empty());
  Session().LocalSession = false;
  EXPECT_EQ(DoorReadKey(), 'x');
}

// The first read takes the whole typed line, returns a and leaves the rest in CommandStack. Later
// reads are served from there without touching the line, until the stack is empty and typing
// counts again.
TEST_F(DoorFixture, ReadLineSplitsCommandStack) {
  line.Type("a;b;c\r");
  EXPECT_EQ(DoorReadLine(10, false), "a");
  Sent();
  EXPECT_EQ(DoorReadLine(10, false), "b");
  EXPECT_EQ(Sent(), "\033[1;37mb\033[0m");  // the stacked answer in bright white
  EXPECT_EQ(DoorReadLine(10, false), "c");
  EXPECT_TRUE(Session().CommandStack.empty());
  Sent();
  line.Type("dd\r");
  EXPECT_EQ(DoorReadLine(10, false), "dd");
  EXPECT_TRUE(line.input.empty());
}

TEST_F(DoorFixture, ReadLineCutsStackedElementsToLength) {
  line.Type("abcdef;ghijkl\r");
  EXPECT_EQ(DoorReadLine(20, false), "abcdef");
  EXPECT_EQ(DoorReadLine(3, false), "ghi");
}

// The empty element before the semicolon is used up but does not count as an answer: the read
// falls back to the line, and x stays for the next prompt.
TEST_F(DoorFixture, ReadLineEmptyStackElementWaitsForTyping) {
  Session().CommandStack = ";x";
  line.Type("yes\r");
  EXPECT_EQ(DoorReadLine(5, false), "yes");
  EXPECT_EQ(Session().CommandStack, "x");
}

TEST_F(DoorFixture, ReadLineIgnoresOverflowAndEmptyBackspace) {
  // Two backspaces find nothing to delete, E is refused at the limit of 4, the next backspace
  // removes D, and F takes its place: ABCF.
  line.Type("\b\bABCDE\bF\r");
  EXPECT_EQ(DoorReadLine(4, false), "ABCF");
}

TEST_F(DoorFixture, ReadLineReplacesUnprintableBytes) {
  // The literal is split before c so that it does not become part of \x0e, and the 11 counts the
  // NUL. Escape, \x1f and \xc4 turn into dots while the tab is kept.
  line.Type(
      std::string("a\x1b\x1f\xc4\tb\x00\x01\x0e"
                  "c\r",
                  11));
  EXPECT_EQ(DoorReadLine(10, false), "a...\tbc");  // NUL, Ctrl-A and Ctrl-N never arrive
}

// Most Linux telnet and SSH clients send DEL (127) for the Backspace key: it edits the line
// exactly as BS does, echo included.
TEST_F(DoorFixture, ReadLineTakesDelAsBackspace) {
  struct Case {
    const char* name;
    std::string withBs;
    std::string result;
  };
  const Case cases[] = {
      {"one character back", "bsX\bY\r", "bsY"},
      {"back past the start", "a\b\b\bz\r", "z"},
      {"on an empty line", "\bq\r", "q"},
      {"a full line made room for one more", "abc\bd\r", "abd"},
  };
  for (const Case& c : cases) {
    for (bool highlight : {false, true}) {
      std::string withDel = c.withBs;
      std::replace(withDel.begin(), withDel.end(), '\b', '\x7f');
      // The echo contains cursor positions and colours, so both runs must start from the same
      // place for their bytes to be comparable.
      const auto fresh = [this] {
        SetColours(7, 0);
        DoorGotoXY({.row = 1, .col = 1});
        Sent();
      };
      fresh();
      line.Type(c.withBs);
      EXPECT_EQ(DoorReadLine(3, highlight), c.result) << c.name;
      const std::string bsEcho = Sent();
      fresh();
      line.Type(withDel);
      EXPECT_EQ(DoorReadLine(3, highlight), c.result) << c.name;
      EXPECT_EQ(Sent(), bsEcho) << c.name << (highlight ? ", highlighted" : "");
    }
  }
}

// Each key is echoed after a colour and the current position. The backspace is sent at column 3
// and wipes column 2, where the c then goes.
TEST_F(DoorFixture, ReadLineEchoesBrightWhiteOnBlue) {
  line.Type("ab\bc\r");
  EXPECT_EQ(DoorReadLine(5, false), "ac");
  EXPECT_EQ(Sent(),
            "\033[1;37;44m\033[1;1Ha"
            "\033[1;37;44m\033[1;2Hb"
            "\033[1;37;44m\033[1;3H\b \b"
            "\033[1;37;44m\033[1;2Hc"
            "\r\n");
}

// Three blanks on blue draw the field and three backspaces return to its start. At Enter the
// cursor is two columns in, so two backspaces and "ab " redraw the full width on black before the
// reset.
TEST_F(DoorFixture, ReadLineHighlightedField) {
  line.Type("ab\r");
  EXPECT_EQ(DoorReadLine(3, true), "ab");
  EXPECT_EQ(Sent(),
            "\033[44m   \b\b\b"
            "\033[1;37;44m\033[1;1Ha"
            "\033[1;37;44m\033[1;2Hb"
            "\033[1;37;40m\b\bab "
            "\033[0m"
            "\r\n");
  EXPECT_EQ(Session().CurrentFore, 7);
  EXPECT_EQ(Session().CurrentBack, 0);
}

TEST_F(DoorFixture, ReadLineHighlightNeedsAnAnsiCaller) {
  Session().AnsiCaller = false;
  line.Type("z\r");
  EXPECT_EQ(DoorReadLine(3, true), "z");
  EXPECT_EQ(Sent(), "\033[1;37;44m\033[1;1Hz\r\n");
}

TEST_F(DoorFixture, DoorOutputReachesDoorWriteInOrder) {
  DoorWrite("[");
  DoorOutput().width(5);
  // The stream must not hold back its text: the padded number has to land between the two brackets
  // written directly.
  DoorOutput() << 300;
  DoorWrite("]");
  EXPECT_EQ(Sent(), "[  300]");
}

TEST(FileExistsTest, TrueOnlyForReadableFiles) {
  std::string path = ::testing::TempDir() + "lnr_file_exists_probe";
  // A file left by an earlier run would spoil the first check. The one created below stays empty,
  // and still counts as existing.
  std::remove(path.c_str());
  EXPECT_FALSE(FileExists(path));
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(FileExists(path));
  std::remove(path.c_str());
}

}  // namespace
}  // namespace lnr::test
