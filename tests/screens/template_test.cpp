// The screen templates: sound art, blocks within the limits, what the local interpreter
// shows when they are drawn, and the texts other screens rely on at their exact places.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/local/ansi_screen.h"
#include "door/local/console.h"
#include "screens/template_art.h"
#include "screens/template_canvas.h"
#include "screens/templates.h"

namespace lnr {
namespace {

// Checks the screen templates from two sides: the canvas that BuildTemplateCanvas paints says what
// should be seen, and the blocks of TemplateBlocks, run through the local ANSI interpreter by
// Render, give what is seen. The tests go from the notation and the block limits to a comparison
// cell by cell, then to fixed texts, pins and clearing. Each drawing gets a new console and
// interpreter state, so no test depends on a screen another one left. Rows and columns count from
// 1 throughout.
constexpr uint8_t kBlackOnGrey = MakeAttr(0, 7);

// The cast relies on the ids running from 0 to kTemplateCount - 1 without a gap. The two tests
// that sweep the templates take in a new one only once the count includes it.
std::vector<TemplateId> AllTemplates() {
  std::vector<TemplateId> all;
  for (int i = 0; i < kTemplateCount; ++i) all.push_back(static_cast<TemplateId>(i));
  return all;
}

// Draws a template with the local interpreter onto a screen filled with a marker.
Console Render(TemplateId id) {
  Console con;
  ConsoleSetBackground(con, 5);
  ConsoleClearScreen(con);
  // The marker, '#' in 13 on 5, stands for an untouched cell.
  // LocalScreenShowsExactlyThePaintedCells compares unpainted cells with this same value, and the
  // panel check at the end looks for its glyph, so all three places must change together.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) con.screen.At(r, c) = Cell{'#', MakeAttr(13, 5)};
  AnsiState state;
  // One state goes through all the blocks in order, so whatever the interpreter holds at the end
  // of a block is still there for the next one.
  for (const auto& block : TemplateBlocks(id)) AnsiWrite(state, con, block);
  return con;
}

// The row text is CP437, one byte to a column, so column 1 is index 0: Row(con, 9, 50, 1) on
// MainScreen gives the S of "[S]tart Game". A length past the end is cut short by substr, while a
// start past the end throws std::out_of_range.
std::string Row(const Console& con, int row, int col, size_t len) {
  return con.screen.RowText(row).substr(static_cast<size_t>(col - 1), len);
}

TEST(TemplateArt, EveryTemplateIsSoundAndFitsItsBlocks) {
  for (TemplateId id : AllTemplates()) {
    SCOPED_TRACE("template " + std::to_string(static_cast<int>(id)));
    bool clear = false;
    std::vector<std::string> errors;
    BuildTemplateCanvas(id, clear, errors);
    // Comparing with an empty list, rather than asking whether the list is empty, makes a failure
    // print the messages themselves.
    EXPECT_EQ(errors, std::vector<std::string>{});
    const auto& blocks = TemplateBlocks(id);
    EXPECT_GE(blocks.size(), 1u);
    // A template goes out in 1 to 21 blocks. A block of exactly kTemplateBlockLimit bytes still
    // passes; an empty one does not.
    EXPECT_LE(blocks.size(), 21u);
    for (const auto& b : blocks) {
      EXPECT_LE(b.size(), kTemplateBlockLimit);
      EXPECT_FALSE(b.empty());
    }
  }
}

// Each case carries one fault and must give exactly one message, so a painter that reports the
// same fault twice fails just as a silent one does.
TEST(TemplateArt, NotationFaultsAreReported) {
  struct Case {
    const char* name;
    // Row, column, UTF-8 text and colour letters. The edge cases lie just over the limits: three
    // characters from column 79 would reach column 81 of 80, and row 25 is already too low to
    // paint. In the UTF-8 cases the literal is split before "b", because b is a hex digit and the
    // \x escape would otherwise swallow it.
    TemplatePaint paint;
  };
  // clang-format off
  const Case cases[] = {
      {"not in CP437", {1, 1, "a€b", "k"}},
      {"colour string too short", {1, 1, "abc", "kk"}},
      {"unknown colour letter", {1, 1, "ab", "kZ"}},
      {"off the right edge", {1, 79, "abc", "k"}},
      {"off the bottom", {25, 1, "a", "k"}},
      {"control byte", {1, 1, "a\tb", "k"}},
      {"overlong UTF-8 (U+00A2 in three bytes)", {1, 1, "a\xE0\x82\xA2" "b", "k"}},
      {"UTF-8 surrogate", {1, 1, "a\xED\xA0\x80" "b", "k"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    // A new canvas and error list for each case keep one fault's message out of the next count.
    TemplateCanvas canvas;
    std::vector<std::string> errors;
    PaintCanvas(canvas, std::span(&c.paint, 1), errors);
    EXPECT_EQ(errors.size(), 1u) << c.name;
  }
}

// The interpreter shows exactly the painted cells: every glyph in its colour (a blank only
// needs its background), and nothing else is touched unless the template clears the screen.
TEST(TemplateDrawing, LocalScreenShowsExactlyThePaintedCells) {
  for (TemplateId id : AllTemplates()) {
    SCOPED_TRACE("template " + std::to_string(static_cast<int>(id)));
    bool clear = false;
    std::vector<std::string> errors;
    // This also sets clear, which decides below what an unpainted cell must look like. The errors
    // are left to EveryTemplateIsSoundAndFitsItsBlocks.
    TemplateCanvas canvas = BuildTemplateCanvas(id, clear, errors);
    Console con = Render(id);
    int faults = 0;
    // Row 25 is left out because templates cannot paint it. Both loops stop after five wrong
    // cells, so a template shifted by one column gives five failures and not hundreds.
    for (int r = 1; r <= 24 && faults < 5; ++r) {
      for (int c = 1; c <= 80 && faults < 5; ++c) {
        const CanvasCell& want = canvas.At(r, c);
        const Cell& got = con.screen.At(r, c);
        // An unpainted cell must be a blank on background 0 if the template clears, and the
        // untouched marker if it does not. For a painted blank the mask 0x70 keeps only the
        // background bits, so 0x70 and 0x7F count as equal there. Any other glyph must match in
        // its whole attribute.
        bool ok;
        if (!want.painted)
          ok = clear ? (got.glyph == ' ' && (got.attr & 0x70) == 0) : got == Cell{'#', MakeAttr(13, 5)};
        else if (want.glyph == ' ')
          ok = got.glyph == ' ' && (got.attr & 0x70) == (want.attr & 0x70);
        else
          ok = got.glyph == want.glyph && got.attr == want.attr;
        if (!ok) {
          ++faults;
          // The casts to int print glyph and attribute as numbers; a byte-sized type would go to
          // the stream as a character.
          ADD_FAILURE() << "cell " << r << "," << c << ": got " << int(got.glyph) << "/" << int(got.attr) << " want "
                        << int(want.glyph) << "/" << int(want.attr);
        }
      }
    }
  }
}

struct TextCase {
  const char* name;
  TemplateId id;
  // The place of the first byte of text; the rest follows in the same row.
  int row, col;
  std::string text;  // CP437
  // The two are checked apart. The menu header has accents in several colours, so its case gives
  // -1 for the foreground and asks only for background 7.
  int fore, back;    // -1: not checked
};

// Texts and places the other screens write around, byte for byte.
TEST(TemplateDrawing, TextsStandWhereTheScreensExpectThem) {
  // Three single and two double line pieces. The menu header is therefore 5 + 16 + 5 = 26 cells,
  // columns 49 to 74, and its plain text starts at column 54.
  const std::string hh = "\xC4\xC4\xC4", dd = "\xCD\xCD";
  // Some cells are covered more than once: the scoreboard title is checked as one string from
  // column 22, then in coloured pieces at 22, 24, 25, 28, 29, 52, 53, 56 and 57. Moving such a
  // title means moving all its cases. Other cases keep variants apart: the quit line is in row 19
  // of PlayerPanel, whose row 20 must be blank, but in row 20 of PlayerPanelStraight.
  const TextCase cases[] = {
      {"menu header", TemplateId::MainScreen, 8, 49, hh + dd + " Make Selection " + dd + hh, -1, 7},
      {"menu header accent", TemplateId::MainScreen, 8, 54, " Make Selection ", 1, 7},
      {"start entry", TemplateId::MainScreen, 9, 49, "[S]tart Game", -1, 7},
      {"start key letter", TemplateId::MainScreen, 9, 50, "S", 14, 7},
      {"scores entry", TemplateId::MainScreen, 9, 64, "[H]igh Scores", -1, 7},
      {"instructions entry", TemplateId::MainScreen, 10, 49, "[I]nstructions", -1, 7},
      {"quit entry", TemplateId::MainScreen, 10, 64, "[Q]uit", -1, 7},
      {"presents line", TemplateId::MainScreen, 13, 38, "Orvanta Software Presents:", 0, 7},
      {"overlay presents", TemplateId::TitleOverlay, 13, 38, "Quilmore Software Presents:", 15, 7},
      {"overlay patch", TemplateId::TitleOverlay, 17, 70, "  ", -1, 1},
      {"overlay version", TemplateId::TitleOverlay, 20, 65, "[v1.01]", 15, 1},
      {"menu box overlay", TemplateId::MenuBox, 13, 38, "Quilmore Software Presents:", 15, 7},
      {"menu box header", TemplateId::MenuBox, 8, 49, hh + dd + " Make Selection " + dd + hh, -1, 7},
      {"frame numbers", TemplateId::GameScreen, 1, 26, "1   2   3", -1, 7},
      {"frame ten", TemplateId::GameScreen, 1, 61, "10", 14, 7},
      {"total label", TemplateId::GameScreen, 1, 73, "Total", 0, 7},
      {"scorecard only numbers", TemplateId::ScorecardOnly, 1, 58, "9", 14, 7},
      {"curve label", TemplateId::GameScreen, 7, 23, "Left \xC4 Straight \xC4 Right", -1, 7},
      {"curve bar inside", TemplateId::GameScreen, 9, 25, "\xB3" + std::string(17, ' ') + "\xB3", -1, 7},
      {"curve tick", TemplateId::GameScreen, 8, 34, "\xC2", -1, 7},
      {"approach", TemplateId::GameScreen, 22, 2, " " + std::string(17, ' ') + " ", -1, -1},
      {"back row gaps", TemplateId::GameScreen, 2, 3, "  o   o   o   o  ", -1, -1},
      {"arrows row 7", TemplateId::GameScreen, 7, 5, "^  ^  ^  ^  ^", 0, 6},
      {"arrows row 19", TemplateId::GameScreen, 19, 5, "^           ^", 0, 6},
      {"curve panel line 3", TemplateId::GameScreen, 15, 26, "[4-6] - Ball Left/Right", -1, 7},
      {"straight panel line 3", TemplateId::GameScreenStraight, 15, 26, "[5]   - Straight Ball", -1, 7},
      {"straight panel quit", TemplateId::PlayerPanelStraight, 20, 26, "[Q]   - Quit game", -1, 7},
      {"curve panel quit", TemplateId::PlayerPanel, 19, 26, "[Q]   - Quit game", -1, 7},
      {"curve panel row 20 blank", TemplateId::PlayerPanel, 20, 26, std::string(24, ' '), -1, 7},
      {"panel title", TemplateId::PlayerPanel, 14, 56, "Player Information", 1, 7},
      {"panel name label", TemplateId::PlayerPanel, 16, 53, "Name:", 0, 7},
      {"panel time label", TemplateId::PlayerPanel, 17, 53, "Time Remaining :", 0, 7},
      {"panel spares label", TemplateId::PlayerPanel, 21, 53, "Spares         :", 0, 7},
      {"help title", TemplateId::HelpScreen, 1, 30, "LaNeRoLLeR HeLP MeNu", 1, 7},
      {"help exit", TemplateId::HelpScreen, 21, 31, "[X] to Exit Help", -1, 7},
      {"help space line", TemplateId::HelpScreen, 3, 6, "[Space] - Press SPACEBAR Once to start the curve...", -1, 7},
      {"help continuation", TemplateId::HelpScreen, 4, 16, "Press SPACEBAR a SECOND TIME STOPS CURVE indicator and", -1,
       7},
      {"help hint", TemplateId::HelpScreen, 18, 8, "Hint:", -1, 7},
      {"help hint key", TemplateId::HelpScreen, 19, 8, "[?]", -1, 7},
      {"help shadow", TemplateId::HelpScreen, 22, 7, " ", -1, 0},
      {"message box corner", TemplateId::MessageBox, 6, 18, "\xDA", 0, 7},
      {"message box far corner", TemplateId::MessageBox, 12, 66, "\xD9", 0, 7},
      {"scoreboard title", TemplateId::ScoreboardFrame, 3, 22,
       "\xC4\xC4\xC4\xC4\xCD\xCD\xCD LaNeRoLLeR ScOReBOaRD \xCD\xCD\xCD\xC4\xC4\xC4\xC4\xC4", -1, 7},
      {"scoreboard title colour", TemplateId::ScoreboardFrame, 3, 29, " LaNeRoLLeR ScOReBOaRD ", 1, 7},
      {"scoreboard rack", TemplateId::ScoreboardFrame, 5, 68, "o o o o", -1, 6},
      // The accents that the standings notices write back over their titles.
      {"scoreboard accent 1", TemplateId::ScoreboardFrame, 3, 22, "\xC4\xC4", 0, 7},
      {"scoreboard accent 2", TemplateId::ScoreboardFrame, 3, 24, "\xC4", 6, 7},
      {"scoreboard accent 3", TemplateId::ScoreboardFrame, 3, 25, "\xC4\xCD\xCD", 1, 7},
      {"scoreboard accent 4", TemplateId::ScoreboardFrame, 3, 28, "\xCD", 9, 7},
      {"scoreboard accent 5", TemplateId::ScoreboardFrame, 3, 52, "\xCD", 9, 7},
      {"scoreboard accent 6", TemplateId::ScoreboardFrame, 3, 53, "\xCD\xCD\xC4", 1, 7},
      {"scoreboard accent 7", TemplateId::ScoreboardFrame, 3, 56, "\xC4", 6, 7},
      {"scoreboard accent 8", TemplateId::ScoreboardFrame, 3, 57, "\xC4\xC4\xC4", 0, 7},
      {"standings accent 1", TemplateId::StandingsMenu, 13, 32, "\xC4", 6, 7},
      {"standings accent 2", TemplateId::StandingsMenu, 13, 33, "\xC4\xCD\xCD", 1, 7},
      {"standings accent 3", TemplateId::StandingsMenu, 13, 36, "\xCD", 9, 7},
      {"standings accent 4", TemplateId::StandingsMenu, 13, 60, "\xCD", 9, 7},
      {"standings accent 5", TemplateId::StandingsMenu, 13, 61, "\xCD\xCD\xC4", 1, 7},
      {"standings accent 6", TemplateId::StandingsMenu, 13, 64, "\xC4      ", 6, 7},
      {"menu accent 1", TemplateId::MainScreen, 8, 49, "\xC4\xC4\xC4", 4, 7},
      {"menu accent 2", TemplateId::MainScreen, 8, 52, "\xCD", 6, 7},
      {"menu accent 3", TemplateId::MainScreen, 8, 53, "\xCD", 12, 7},
      {"menu accent 4", TemplateId::MainScreen, 8, 70, "\xCD", 12, 7},
      {"menu accent 5", TemplateId::MainScreen, 8, 71, "\xCD", 6, 7},
      {"menu accent 6", TemplateId::MainScreen, 8, 72, "\xC4\xC4\xC4", 4, 7},
      {"standings title", TemplateId::StandingsMenu, 13, 37, " LaNeRoLLeR ScOReBOaRD ", 0, 7},
      {"standings brackets", TemplateId::StandingsMenu, 14, 26, "[ ]", 0, 7},
      {"standings exit", TemplateId::StandingsMenu, 21, 48, "[X] to EXIT", -1, 7},
      {"stats title", TemplateId::StatisticsFrame, 13, 36, "\xC4\xCD\xCD\xCD View Your Stats \xCD\xCD\xCD\xC4", -1, 7},
      {"stats exit", TemplateId::StatisticsFrame, 21, 52, "[X] to EXIT", -1, 7},
      {"high scores title", TemplateId::HighScoreFrame, 3, 31, "LaNeRoLLeR High Scores", 1, 7},
      {"make-up heading", TemplateId::MakeUpCalendar, 12, 33, "Make-Up Days for Month of: ", -1, 7},
      {"make-up cells", TemplateId::MakeUpCalendar, 16, 26, "\xB3  \xB3  \xB3", 0, 7},
      {"make-up last cell", TemplateId::MakeUpCalendar, 20, 54, "  \xB3", 0, 7},
      {"make-up field", TemplateId::MakeUpCalendar, 19, 72, "\xB1\xB1", 15, 7},
      {"make-up bottom line", TemplateId::MakeUpCalendar, 22, 40, std::string(27, '\xC4'), 0, 7},
      {"closing slogan", TemplateId::ClosingFrame, 12, 21, "SIMPLY the BEST Bowling Game EVER!", -1, 7},
      {"closing corners", TemplateId::ClosingFrame, 2, 17, "\xC9", 0, 7},
      {"closing far corner", TemplateId::ClosingFrame, 19, 59, "\xBC", 0, 7},
  };
  for (const auto& c : cases) {
    // Drawn anew for each case, so nothing left by an earlier template can make a text match.
    Console con = Render(c.id);
    EXPECT_EQ(Row(con, c.row, c.col, c.text.size()), c.text) << c.name;
    for (size_t i = 0; i < c.text.size(); ++i) {
      const Cell& cell = con.screen.At(c.row, c.col + static_cast<int>(i));
      // A blank shows no foreground, so its colour is not compared. In "standings accent 6" only
      // the line piece at column 64 must be 6; the spaces after it need only background 7.
      if (c.fore >= 0 && cell.glyph != ' ') {
        EXPECT_EQ(cell.attr & 15, c.fore) << c.name << " at " << i;
      }
      if (c.back >= 0) {
        // The mask 7 drops the blink bit, so 0x70 and 0xF0 both count as background 7.
        EXPECT_EQ((cell.attr >> 4) & 7, c.back) << c.name << " at " << i;
      }
    }
  }
}

TEST(TemplateDrawing, PinStyleDecidesThePinCharacter) {
  // Pin p + 1 stands at rows[p], cols[p], so both lists must keep the same order and length. Pin 1
  // is at row 5, column 11, and the back row has pins 7 to 10 at columns 5, 9, 13 and 17 of row 2.
  const int rows[] = {5, 4, 4, 3, 3, 3, 2, 2, 2, 2};
  const int cols[] = {11, 9, 13, 7, 11, 15, 5, 9, 13, 17};
  struct Case {
    TemplateId id;
    uint8_t pin;
  };
  // Three pairs of templates: within a pair the pin's byte changes, while its ten places and its
  // colour, 15 on 6, stay the same.
  const Case cases[] = {{TemplateId::GameScreen, 'o'},       {TemplateId::GameScreenStraight, 'o'},
                        {TemplateId::GameScreenPinOne, 173}, {TemplateId::GameScreenStraightPinOne, 173},
                        {TemplateId::MainScreen, 'o'},       {TemplateId::MainScreenPinOne, 173}};
  for (const auto& c : cases) {
    Console con = Render(c.id);
    for (int p = 0; p < 10; ++p) {
      EXPECT_EQ(con.screen.At(rows[p], cols[p]).glyph, c.pin) << "pin " << p + 1;
      EXPECT_EQ(con.screen.At(rows[p], cols[p]).attr, MakeAttr(15, 6)) << "pin " << p + 1;
    }
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. This gutter cell is compared whole, the one on the right only by its background.
    EXPECT_EQ(con.screen.At(3, 2), (Cell{' ', MakeAttr(0, 0)})) << "left gutter";
    EXPECT_EQ(con.screen.At(12, 20).attr & 0x70, 0) << "right gutter";
  }
  // The selectors are checked without drawing: each turns the style flags into the one id that
  // combines them.
  EXPECT_EQ(GameScreenTemplate(false, false), TemplateId::GameScreen);
  EXPECT_EQ(GameScreenTemplate(true, true), TemplateId::GameScreenStraightPinOne);
  EXPECT_EQ(MainScreenTemplate(true), TemplateId::MainScreenPinOne);
  EXPECT_EQ(PlayerPanelTemplate(true), TemplateId::PlayerPanelStraight);
}

TEST(TemplateDrawing, FullScreensClearToBlackFirst) {
  // The frame's corners are at row 2, column 17 and row 19, column 59. Both cells checked here lie
  // outside it, so they show what the clearing left: blanks in 7 on 0, with no trace of the
  // marker.
  Console con = Render(TemplateId::ClosingFrame);
  EXPECT_EQ(con.screen.At(24, 1), (Cell{' ', MakeAttr(7, 0)}));
  EXPECT_EQ(con.screen.At(2, 16), (Cell{' ', MakeAttr(7, 0)}));
  // The opposite case: a panel is drawn over a standing screen, so a cell beside it must still
  // hold the marker.
  Console panel = Render(TemplateId::PlayerPanel);
  EXPECT_EQ(panel.screen.At(12, 24).glyph, '#') << "the panel leaves its surroundings alone";
}

}  // namespace
}  // namespace lnr
