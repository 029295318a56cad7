// The scorecard and the player panel: marks and totals where and when they belong, the
// full redraw from the game record, the minutes left and the panel's figures.
#include <gtest/gtest.h>

#include <vector>

#include "door/supervision.h"
#include "game/scorecard.h"
#include "game/scoring.h"
#include "screen_fixture.h"

namespace lnr::testing {
namespace {

// Sets up every test on a freshly drawn game screen with a different colour for marks, totals and
// figures, so a cell's foreground alone tells which of the three was written there. Tests bowl
// through Bowl and then read the card back cell by cell.
class Scorecard : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    Config().Colour1 = 1;   // marks
    Config().Colour2 = 4;   // totals
    Config().Colour3 = 13;  // figures
    Caller().MinutesLeft = 30;
    Caller().FirstName = "Ada";
    DrawTemplate(TemplateId::GameScreen);
  }

  // Plays balls the way the game driver does: rack, pins, scoring, drawing, next cell; the
  // game is left where the driver leaves it (at the next approach, or over).
  void Bowl(std::vector<int> pins) {
    // ScoreBall works on the pins and the frame and ball position held here, so both have to be
    // set before each call. A second ball's count must fit the pins still standing, or the pin
    // numbers below run past 10.
    GameState& g = Game();
    for (int p : pins) {
      ASSERT_FALSE(g.GameOver);
      // Ball 0 stands for a game whose first ball has not been approached yet.
      if (g.Ball == 0) g.Ball = 1;
      if (g.Ball == 1) {
        g.PinHit = {};
        g.PinDown = {};
        for (int i = 1; i <= p; ++i) g.PinHit[i] = true;
      } else {
        // The first ball's pins move to PinDown before PinHit is emptied for the second; the other
        // way round they would be lost.
        g.PinDown = g.PinHit;
        g.PinHit = {};
        // The second ball takes the next pins in number order: after a 7, a 3 fells pins 8, 9 and
        // 10, never one that is already down.
        for (int i = g.FirstBall[g.Frame] + 1; i <= g.FirstBall[g.Frame] + p; ++i) g.PinHit[i] = true;
        for (int i = 1; i <= 10; ++i) g.PinDown[i] = g.PinDown[i] || g.PinHit[i];
      }
      BallScore score = ScoreBall(g, CurrentPlayer(), Flags());
      DrawBallResult(score);
      if (g.Ball == 1) {
        g.Ball = 2;
        // This branch does not end the game itself, so a last ball that is the first in its cell,
        // such as the third strike from the tenth on, relies on GameOver being set by the calls
        // above.
        if (g.GameOver) return;
        if (g.Strike[g.Frame]) {
          ++g.Frame;
          g.Ball = 1;
        }
      } else {
        ++g.Frame;
        // Frame has already moved on here. 11 therefore means the tenth was just finished, which
        // ends the game if it was open, and 12 means the second ball of cell 11 was thrown after a
        // strike in the tenth. A spare in the tenth goes on to one more ball.
        if ((!g.Strike[10] && !g.Spare[10] && g.Frame == 11) || (g.Strike[10] && !g.Strike[11] && g.Frame == 12))
          g.GameOver = true;
        if (g.GameOver) return;
        g.Ball = 1;
      }
    }
  }
  // `ball` picks the box, not the throw: a strike is a first ball but its X stands in box 2.
  std::string Mark(int cell, int ball) {
    return TextAt(3, ball == 1 ? FirstBallColumn(cell) : SecondBallColumn(cell), 1);
  }
};

// frameDown is the pin count of both balls together, so 7 and then 9 down gives a second mark of
// 2. The strike row leaves it at 0 and still expects X, which ties the first mark to the first
// ball alone.
TEST(ScorecardMarks, EveryKindOfBall) {
  struct Case {
    const char* name;
    int first, frameDown, ball;
    const char* mark;
  };
  const Case cases[] = {
      {"strike", 10, 0, 1, "X"},
      {"gutter first ball", 0, 0, 1, "-"},
      {"seven", 7, 7, 1, "7"},
      {"spare", 7, 10, 2, "/"},
      {"nothing more", 7, 7, 2, "-"},
      {"two more", 7, 9, 2, "2"},
      {"all ten with the second", 0, 10, 2, "/"},
  };
  for (const auto& c : cases) {
    GameState g;
    g.FirstBall[4] = static_cast<int16_t>(c.first);
    g.FrameDown[4] = static_cast<int16_t>(c.frameDown);
    EXPECT_EQ(BallMark(g, 4, c.ball), c.mark) << c.name;
  }
  // Totals sit four columns apart per frame; the third digit is gained on the left, so the last
  // digit stays in column 51.
  EXPECT_EQ(TotalColumn(7, 99), 50);
  EXPECT_EQ(TotalColumn(7, 100), 49);
}

TEST_F(Scorecard, MarksGoToTheirBoxesInColour1) {
  Bowl({10, 0, 7, 3, 7});
  EXPECT_EQ(Mark(1, 2), "X");
  EXPECT_EQ(Mark(1, 1), " ");
  EXPECT_EQ(Mark(2, 1), "-");
  EXPECT_EQ(Mark(2, 2), "7");
  EXPECT_EQ(Mark(3, 1), "3");
  EXPECT_EQ(Mark(3, 2), "/");
  EXPECT_EQ(ForeAt(3, SecondBallColumn(1)), 1);
  EXPECT_EQ(BackAt(3, SecondBallColumn(1)), 7);
  // Frame 1 (17) and frame 2 (24) are settled, frame 3's spare waits for one more ball.
  EXPECT_EQ(TextAt(5, 26, 2), "17");
  EXPECT_EQ(TextAt(5, 30, 2), "24");
  EXPECT_EQ(ForeAt(5, 26), 4);
  EXPECT_EQ(TextAt(5, 34, 2), "  ");
  // The 4 completes the spare: 10 + 4 = 14 on top of 24.
  Bowl({4});
  EXPECT_EQ(TextAt(5, 34, 2), "38");
}

TEST_F(Scorecard, ThreeDigitTotalsStartOneColumnLeft) {
  // Seven strikes, then 2 and 0 in frame 8, then a strike in 9 and 10 and 5, 4 in the bonus:
  // frame 7 totals 184 (columns 49 to 51), frame 8 totals 186.
  Bowl({10, 10, 10, 10, 10, 10, 10, 2, 0});
  EXPECT_EQ(TextAt(5, 49, 3), "184");
  EXPECT_EQ(TextAt(5, 53, 3), "186");
  // The dividing line left of frame 7's box must survive the wider total.
  EXPECT_EQ(TextAt(5, 48, 1), "\xB3");
  // Frame 9 adds 10 + 10 + 5 for 211, frame 10 adds 10 + 5 + 4 for 230.
  Bowl({10, 10, 5, 4});
  EXPECT_TRUE(Game().GameOver);
  EXPECT_EQ(TextAt(5, 57, 3), "211");
  EXPECT_EQ(TextAt(5, 61, 3), "230");
  EXPECT_EQ(Mark(11, 1), "5");
  EXPECT_EQ(Mark(11, 2), "4");
  EXPECT_EQ(TextAt(5, FirstBallColumn(11), 3), "   ") << "no total under a bonus cell";
}

TEST_F(Scorecard, TotalsSettledByOneBallAreWrittenTogether) {
  // Strike, strike, then 3 and 4: the 4 settles frame 2 and frame 3 at once.
  Bowl({10, 10, 3});
  EXPECT_EQ(TextAt(5, 26, 2), "23");
  EXPECT_EQ(TextAt(5, 30, 2), "  ");
  // Frame 2 becomes 23 + 17 = 40 and frame 3 adds its own 7 for 47.
  Bowl({4});
  EXPECT_EQ(TextAt(5, 30, 2), "40");
  EXPECT_EQ(TextAt(5, 34, 2), "47");
  // One ball settling 92 and two three-digit totals: each starts where its width says.
  Game().Total[8] = 92;
  Game().Total[9] = 111;
  Game().Total[10] = 120;
  DrawFrameTotals(8, 10);
  EXPECT_EQ(TextAt(5, 54, 2), "92");
  EXPECT_EQ(TextAt(5, 57, 3), "111");
  EXPECT_EQ(TextAt(5, 61, 3), "120");
}

TEST_F(Scorecard, StrikesAndSparesRaiseThePanelCounters) {
  // One spare, then strikes in frames 2 to 10 and in both bonus cells: 9 + 2 = 11.
  Bowl({9, 1, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
  EXPECT_EQ(TextAt(21, 70, 1), "1");
  EXPECT_EQ(ForeAt(21, 70), 13);
  EXPECT_EQ(TextAt(20, 70, 2), "11") << "the bonus-cell strikes count too";
  EXPECT_TRUE(Game().GameOver);
}

TEST_F(Scorecard, BallsThrownFromWhereTheGameStands) {
  struct Case {
    const char* name;
    std::vector<int> pins;
    std::vector<int> thrownPerCell;  // cells 1..12
    int settled;
  };
  // Eighteen balls that fell nothing fill frames 1 to 9, so each tail starts in the tenth.
  const std::vector<int> open9 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  auto with = [&](std::vector<int> tail) {
    std::vector<int> v = open9;
    v.insert(v.end(), tail.begin(), tail.end());
    return v;
  };
  const Case cases[] = {
      {"nothing thrown", {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"second ball due", {4}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"after a strike", {10}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"open tenth ends the game", with({3, 4}), {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0}, 10},
      {"spare in the tenth, one bonus ball", with({5, 5, 7}), {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 0}, 10},
      {"strike then open bonus cell", with({10, 3, 4}), {2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 0}, 10},
      {"three strikes in the tenth", with({10, 10, 0}), {2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1}, 10},
      {"tenth strike waiting for its bonus", with({10, 10}), {2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 0}, 9},
  };
  for (const auto& c : cases) {
    Game() = GameState{};
    Game().Ball = 0;
    Bowl(c.pins);
    std::vector<int> thrown;
    for (int cell = 1; cell <= 12; ++cell) thrown.push_back(BallsThrownInCell(Game(), cell));
    EXPECT_EQ(thrown, c.thrownPerCell) << c.name;
    EXPECT_EQ(SettledFrames(Game()), c.settled) << c.name;
  }
}

TEST_F(Scorecard, RedrawShowsMarksAndSettledTotalsIncludingZeros) {
  Bowl({0, 0, 0, 0, 3, 4, 10});
  // The template is drawn over what Bowl put on the card, so the checks below test the redraw and
  // not leftovers.
  DrawTemplate(TemplateId::GameScreen);
  RedrawScorecard();
  EXPECT_EQ(Mark(1, 1) + Mark(1, 2) + Mark(2, 1) + Mark(2, 2) + Mark(3, 1) + Mark(3, 2), "----34");
  EXPECT_EQ(Mark(4, 1) + Mark(4, 2), " X");
  // A settled total of 0 has to be written, so a zero cannot be taken to mean "not settled yet".
  EXPECT_EQ(TextAt(5, 26, 1) + TextAt(5, 30, 1) + TextAt(5, 34, 1), "007");
  EXPECT_EQ(TextAt(5, 38, 2), "  ");
  EXPECT_EQ(ForeAt(5, 26), 4);
  EXPECT_EQ(Mark(5, 1) + Mark(5, 2), "  ");
}

TEST_F(Scorecard, RedrawAfterTheGameLeavesTheUnusedBonusCellEmpty) {
  // Strikes in frames 9 and 10, then an open bonus cell whose first ball fells nothing.
  Bowl({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 10, 0, 3});
  ASSERT_TRUE(Game().GameOver);
  DrawTemplate(TemplateId::GameScreen);
  RedrawScorecard();
  EXPECT_EQ(TextAt(5, 58, 2), "20");
  EXPECT_EQ(TextAt(5, 62, 2), "33");
  EXPECT_EQ(Mark(11, 1) + Mark(11, 2), "-3");
  EXPECT_EQ(Mark(12, 1) + Mark(12, 2), "  ");
  EXPECT_EQ(TextAt(5, 65, 7), "   \xB3   ");
}

TEST_F(Scorecard, MinutesLeftBlinkRedAtFiveOrFewer) {
  struct Case {
    int minutes;
    uint8_t attr;
  };
  // 6 and 5 are the two sides of the limit.
  for (const Case& c : {Case{6, MakeAttr(13, 7)}, Case{5, MakeAttr(4, 7, true)}, Case{1, MakeAttr(4, 7, true)}}) {
    Caller().MinutesLeft = static_cast<int16_t>(c.minutes);
    ShowMinutesLeft();
    EXPECT_EQ(TextAt(17, 70, 4), std::to_string(c.minutes) + "   ") << c.minutes;
    EXPECT_EQ(CellAt(17, 70).attr, c.attr) << c.minutes;
  }
  EXPECT_EQ(LocalConsole().attr, MakeAttr(0, 0)) << "the colour is left black on black";
  EXPECT_EQ(Session().CurrentFore, 0);
  Caller().MinutesLeft = 100;
  ShowMinutesLeft();
  Caller().MinutesLeft = 9;
  ShowMinutesLeft();
  EXPECT_EQ(TextAt(17, 70, 6), "9     ") << "a shorter figure wipes the longer one";
}

TEST_F(Scorecard, PlayerPanelShowsThePlayersFigures) {
  // The screen is not redrawn between the passes, so "[5]" needs its two trailing blanks to cover
  // the longer "[4-6]" of the first.
  for (bool straight : {false, true}) {
    Config().StraightAllowed = straight;
    CurrentPlayer().HighGame = 187;
    CurrentPlayer().Average = 142;
    Flags().GameStrikeCount = 3;
    Flags().GameSpareCount = 2;
    // The cursor is parked here because the panel must put it back, as checked at the end.
    DoorGotoXY({.row = 22, .col = 12});
    ShowPlayerPanel();
    EXPECT_EQ(TextAt(15, 26, 5), straight ? "[5]  " : "[4-6]");
    EXPECT_EQ(TextAt(21, 26, 22), "[O]   - Bowlers Banter");
    EXPECT_EQ(ForeAt(21, 27), 4);
    EXPECT_EQ(ForeAt(21, 32), 14);
    EXPECT_EQ(ForeAt(21, 34), 0);
    EXPECT_EQ(TextAt(16, 59, 3), "Ada");
    EXPECT_EQ(TextAt(17, 53, 21), "Time Remaining : 30  ");
    EXPECT_EQ(TextAt(18, 70, 3), "187");
    EXPECT_EQ(TextAt(19, 70, 3), "142");
    EXPECT_EQ(TextAt(20, 70, 1), "3");
    EXPECT_EQ(TextAt(21, 70, 1), "2");
    // Row 16 holds the name, which starts at column 59; the figures below it start at column 70.
    for (int row = 16; row <= 21; ++row) EXPECT_EQ(ForeAt(row, 70 - (row == 16 ? 11 : 0)), 13) << row;
    EXPECT_EQ(LocalScreen().cursorRow, 22);
    EXPECT_EQ(LocalScreen().cursorCol, 12);
    EXPECT_EQ(LocalConsole().attr, MakeAttr(0, 6));
  }
}

}  // namespace
}  // namespace lnr::testing
