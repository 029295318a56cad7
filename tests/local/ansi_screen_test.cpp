/*
 * Pushes byte strings through the ANSI interpreter and checks the cursor, glyphs and colours they
 * leave on a console. The parser state is kept apart from the console and survives between writes,
 * so a sequence may arrive in pieces. The tests run from well-formed sequences to broken, overlong
 * and random bytes, after which the stored sequence text and the cursor must still be within
 * bounds.
 */
#include "door/local/ansi_screen.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace lnr {
namespace {

std::string Trimmed(const Screen& s, int row) {
  std::string t = s.RowText(row);
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is empty.
  return t.substr(0, t.find_last_not_of(' ') + 1);
}

struct Term {
  Console con;
  AnsiState st;
  void Push(std::string_view bytes) { AnsiWrite(st, con, bytes); }
  int Row() const { return con.screen.cursorRow; }
  int Col() const { return con.screen.cursorCol; }
};

struct CursorCase {
  const char* name;
  const char* bytes;
  int row, col;
};

TEST(AnsiScreen, CursorMoves) {
  // A move that would leave the screen is dropped whole, not cut at the edge: from column 75, six
  // to the right stays at 75 while five reaches 80. Numbers keep two digits, so 123 is read as 12,
  // and a tab goes to the next multiple of 8.
  const CursorCase cases[] = {
      {"row;col", "\x1b[5;10H", 5, 10},
      {"home", "\x1b[5;10H\x1b[H", 1, 1},
      {"empty row", "\x1b[;7H", 1, 7},
      {"row only, f final", "\x1b[12f", 12, 1},
      {"up past row 1 does nothing", "\x1b[2;4H\x1b[3A", 2, 4},
      {"up", "\x1b[9;4H\x1b[3A", 6, 4},
      {"down default 1", "\x1b[9;4H\x1b[B", 10, 4},
      {"right past 80 does nothing", "\x1b[1;75H\x1b[6C", 1, 75},
      {"right", "\x1b[1;75H\x1b[5C", 1, 80},
      {"left past 1 does nothing", "\x1b[1;3H\x1b[3D", 1, 3},
      {"left two digits", "\x1b[1;40H\x1b[12D", 1, 28},
      {"three digits are not read", "\x1b[1;123H", 1, 12},
      {"save and restore", "\x1b[4;9H\x1b[sabc\r\n\x1b[u", 4, 9},
      {"tab at column 1", "\t", 1, 8},
      {"tab at column 8", "\x1b[1;8H\t", 1, 16},
      {"split over two writes", "\x1b[7", 7, 3},
  };
  for (const auto& c : cases) {
    Term t;
    t.Push(c.bytes);
    if (std::string(c.name) == "split over two writes") t.Push(";3H");
    EXPECT_EQ(t.Row(), c.row) << c.name;
    EXPECT_EQ(t.Col(), c.col) << c.name;
  }
}

struct ColourCase {
  const char* name;
  const char* bytes;
  uint8_t attr;
};

TEST(AnsiScreen, Colours) {
  // ANSI numbers the colours differently from the PC attribute: 31 is red, which is 4 here. Bold
  // adds 8 whether it comes before or after the colour, so 36 with bold is 3 + 8 = 11. A 0 clears
  // what was set before it, and an unknown number is skipped without losing the rest of its
  // sequence.
  const ColourCase cases[] = {
      {"bright white on blue", "\x1b[1;37;44m", MakeAttr(15, 1)},
      {"then reset", "\x1b[1;37;44m\x1b[0m", MakeAttr(7, 0)},
      {"normal red", "\x1b[31m", MakeAttr(4, 0)},
      {"reset then colour: background black", "\x1b[44m\x1b[0;33m", MakeAttr(6, 0)},
      {"reset with background only: grey fore", "\x1b[1;31m\x1b[0;42m", MakeAttr(7, 2)},
      {"bold alone brightens the colour", "\x1b[0;36m\x1b[1m", MakeAttr(11, 0)},
      {"blink", "\x1b[5;32m", MakeAttr(2, 0, true)},
      {"blink bright", "\x1b[1;5;34m", MakeAttr(9, 0, true)},
      {"blink added after colour", "\x1b[0;35m\x1b[5m", MakeAttr(5, 0, true)},
      {"reset keeps bold set after it", "\x1b[0;1m", MakeAttr(15, 0)},
      {"colour under bold stays bold", "\x1b[1m\x1b[32m", MakeAttr(10, 0)},
      {"0 after bold drops it", "\x1b[1;31m\x1b[0;31m", MakeAttr(4, 0)},
      {"unknown parameter", "\x1b[0;31m\x1b[7;44m", MakeAttr(4, 1)},
  };
  for (const auto& c : cases) {
    Term t;
    t.Push(c.bytes);
    t.Push("x");
    EXPECT_EQ(t.con.screen.At(1, 1).attr, c.attr) << c.name;
    EXPECT_EQ(t.con.screen.At(1, 1).glyph, 'x') << c.name;
  }
}

// The door's colour-and-position text: ESC[attr;bgm ESC[row;colH with attr "0;3x" for the normal
// colours, "1;30" for dark grey and "1;3x" for the bright ones.  Every pair shows as asked.
TEST(AnsiScreen, DoorColourAndPositionTexts) {
  // Indexed by PC colour number. The bright colours reuse the list, so 12 takes fore[4] behind the
  // bold and becomes 1;31.
  const char* fore[8] = {"30", "34", "32", "36", "31", "35", "33", "37"};
  const char* back[8] = {"40", "44", "42", "46", "41", "45", "43", "47"};
  Term t;
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      std::string attr = fg < 8 ? std::string("0;") + fore[fg] : std::string("1;") + fore[fg - 8];
      t.Push("\x1b[" + attr + ";" + back[bg] + "m\x1b[9;34Hx");
      EXPECT_EQ(t.con.screen.At(9, 34).attr, MakeAttr(fg, bg)) << "fg " << fg << " bg " << bg;
      EXPECT_EQ(t.Row(), 9);
      EXPECT_EQ(t.Col(), 35);
    }
  }
}

TEST(AnsiScreen, ClearsScreenAndLine) {
  Term t;
  t.Push("\x1b[44mfirst line\r\nsecond line");
  // Erasing to the end of the line fills with the current background, so column 80 turns blue
  // though no text was written there.
  t.Push("\x1b[1;6H\x1b[K");
  EXPECT_EQ(Trimmed(t.con.screen, 1), "first");
  EXPECT_EQ(t.con.screen.At(1, 80).attr, MakeAttr(7, 1));
  t.Push("\x1b[40m\x1b[2J");
  EXPECT_EQ(Trimmed(t.con.screen, 2), "");
  EXPECT_EQ(t.Row(), 1);
  EXPECT_EQ(t.Col(), 1);
  t.Push("abc\x0c");  // form feed clears too
  EXPECT_EQ(Trimmed(t.con.screen, 1), "");
}

TEST(AnsiScreen, EscNotFollowedByBracketShowsEsc) {
  Term t;
  t.Push("a\x1bxb");
  // The byte after ESC, here x, is swallowed. The literal is split because \x1b followed directly
  // by b would be read as one longer hex number.
  EXPECT_EQ(Trimmed(t.con.screen, 1),
            "a\x1b"
            "b");
  // A CR ends an unfinished sequence (and is swallowed by it); the text after it is shown.
  t.Push("\x1b[12\rok");
  EXPECT_EQ(Trimmed(t.con.screen, 1),
            "a\x1b"
            "bok");
}

TEST(AnsiScreen, HostileInputStaysBounded) {
  Term t;
  std::string junk = "\x1b[";
  junk += std::string(100000, '9');
  t.Push(junk);
  EXPECT_LE(t.st.SequenceText.size(), kMaxSequence);
  t.Push("m\x1b[3;3Hz");  // the overlong sequence is dropped, the next one works
  EXPECT_EQ(t.con.screen.At(3, 3).glyph, 'z');
  // Every byte value inside and outside sequences.
  std::string all;
  // The byte comes twice: if the first one ends the sequence, the second arrives as plain text.
  for (int i = 0; i < 256; ++i) all += {'\x1b', '[', static_cast<char>(i), static_cast<char>(i)};
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  t.Push(all);
  EXPECT_GE(t.Row(), 1);
  EXPECT_LE(t.Row(), 25);
  // Random bytes, ESC and "[" and digits made common.
  std::minstd_rand rnd(7);
  std::string noise;
  // About half the noise is drawn from these, so that whole sequences form often; the fixed seed
  // makes each run the same.
  const char common[] = "\x1b[;0123456789mHJKABCDsu\t\r\n\b";
  for (int i = 0; i < 200000; ++i)
    noise.push_back(rnd() % 2 ? common[rnd() % (sizeof common - 1)] : static_cast<char>(rnd() % 256));
  t.Push(noise);
  EXPECT_LE(t.st.SequenceText.size(), kMaxSequence);
  EXPECT_TRUE(t.Row() >= 1 && t.Row() <= 24 && t.Col() >= 1 && t.Col() <= 80);
}

TEST(AnsiScreen, ResetClearsEscapeAndAttributes) {
  Term t;
  t.Push("\x1b[1;5m\x1b[3");
  // Drops both the half-read ESC[3 and the bold and blink, so H prints as a letter and the later
  // green is plain 2.
  AnsiReset(t.st);
  t.Push("Hx\x1b[32m");
  EXPECT_EQ(Trimmed(t.con.screen, 1), "Hx");
  t.Push("y");
  EXPECT_EQ(t.con.screen.At(1, 3).attr, MakeAttr(2, 0));
}

TEST(AnsiScreen, DisplayOffNotice) {
  Console con;
  ConsoleClearScreen(con);
  // Has to leave the cursor at 1, 1, where the clear put it.
  ShowDisplayOffNotice(con);
  EXPECT_EQ(Trimmed(con.screen, 10), std::string(31, ' ') + "LaNeRoLLeR/v1.01");
  EXPECT_EQ(Trimmed(con.screen, 12), std::string(25, ' ') + "Local screen mode turned off.");
  EXPECT_EQ(con.screen.At(12, 26).attr, kStatusAttr);
  EXPECT_EQ(con.screen.cursorRow, 1);
  EXPECT_EQ(con.screen.cursorCol, 1);
}

}  // namespace
}  // namespace lnr
