// The lane: ball paths and gutters, the roll on screen, pin fall, rack and lane cleaning.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/lane.h"
#include "game/throw_control.h"
#include "screen_fixture.h"

namespace lnr::testing {
namespace {

// Checks the lane from the planned path to the cleaned screen. PlanBallPath turns a start column
// and a curve into lane steps and, when the ball leaves columns 3 to 19, a gutter side and row.
// RollBall draws such a path and records the gutter and final column, ShowPinFall then blanks the
// pins newly marked in PinHit, and CleanLane wipes the ball and restores the markings, so the
// drawing tests call them in that order. Curve 34 is straight, lower curves hook left and higher
// ones right.
TEST(BallPath, GuttersAndEdges) {
  struct Case {
    const char* name;
    int start, curve;
    int gutter, gutterFromRow;
    int lastRow, lastColumn;  // last lane cell drawn
  };
  // A gutter ball enters the gutter one row nearer the player than its last lane cell: from the
  // middle at curve 26 the last lane cell is on row 8 and gutterFromRow is 9. A path that stays on
  // the lane has 0 in both gutter fields and ends on row 2.
  const Case cases[] = {
      {"straight from the left edge", 3, 34, 0, 0, 2, 3},
      {"straight from the right edge", 19, 34, 0, 0, 2, 19},
      {"middle, hardest left hook", 11, 26, -1, 9, 8, 3},
      {"left edge, left hook drops at once", 3, 26, -1, 19, 18, 3},
      {"middle, hardest right hook", 11, 42, 1, 8, 7, 19},
      {"middle, curve 31 reaches column 3", 11, 31, 0, 0, 2, 3},
      {"middle, curve 38 reaches column 19", 11, 38, 0, 0, 2, 19},
      {"right edge, gentlest right hook", 19, 35, 1, 9, 8, 19},
  };
  for (const auto& c : cases) {
    BallPath path = PlanBallPath(c.start, c.curve);
    EXPECT_EQ(path.gutter, c.gutter) << c.name;
    EXPECT_EQ(path.gutterFromRow, c.gutterFromRow) << c.name;
    ASSERT_FALSE(path.laneSteps.empty()) << c.name;
    EXPECT_EQ(path.laneSteps.front().row, 21) << c.name;
    EXPECT_EQ(path.laneSteps.front().column, c.start) << c.name;
    EXPECT_EQ(path.laneSteps.back().row, c.lastRow) << c.name;
    EXPECT_EQ(path.laneSteps.back().column, c.lastColumn) << c.name;
  }
}

TEST(BallPath, WhichCurvesFromTheMiddleEndInAGutter) {
  for (int curve = 26; curve <= 42; ++curve) {
    // The middle has eight columns on either side. Curve 31 bends eight and stops on column 3, so
    // 30 falls in; on the right 38 still reaches column 19 and 39 falls.
    bool gutter = curve <= 30 || curve >= 39;
    EXPECT_EQ(PlanBallPath(11, curve).gutter != 0, gutter) << "curve " << curve;
    EXPECT_EQ(PlanBallPath(3, curve).gutter != 0, curve < 34) << "from column 3, curve " << curve;
  }
}

TEST(BallPath, RightHooksStayGentleLongerThanLeftOnes) {
  // Left hooks 33/32 and right hooks 35/36 bend alike; further out the right side lags.
  for (int d = 1; d <= 8; ++d)
    for (int row = 2; row <= 21; ++row) {
      // Left offsets are negative, hence the minus sign. For d = 6 on row 2 the right hook gives
      // 10 and the left one -11, and 10 <= 11 holds.
      EXPECT_LE(PathOffset(34 + d, row), -PathOffset(34 - d, row)) << "d " << d << " row " << row;
      if (row > 2) {
        EXPECT_LE(std::abs(PathOffset(34 - d, row - 1) - PathOffset(34 - d, row)), 1);
      }
    }
  EXPECT_EQ(PathOffset(40, 2), 10);
  EXPECT_EQ(PathOffset(28, 2), -11);
  EXPECT_EQ(PathOffset(37, 7), 3);
}

class LaneDrawing : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    DrawTemplate(TemplateId::GameScreen);
  }
  // Stands in for the placement and the curve bar: start column, curve and the ball drawn on row
  // 22 must all be set before RollBall, which wipes that placed ball during its first step.
  void Throw(int start, int curve) {
    Game().StartColumn = static_cast<uint8_t>(start);
    Game().Curve = static_cast<int16_t>(curve);
    DoorWrite("\x1B[22;" + std::to_string(start) + "H\x1B[1;0;30;43mO");  // the placed ball
    RollBall();
  }
};

TEST_F(LaneDrawing, StraightBallRollsToTheBackRowWithFortyPauses) {
  Speed().BallDelay = 7;
  Throw(3, 34);
  // Twenty rows, 21 down to 2, with two pauses each: 40 pauses of 7 ms make 280.
  EXPECT_EQ(fakes.clock.ms, 40 * 7);
  EXPECT_EQ(CellAt(22, 3), (Cell{' ', MakeAttr(0, 6)})) << "the placed ball is gone";
  EXPECT_EQ(CellAt(2, 3), (Cell{'O', MakeAttr(0, 6)})) << "the ball stands on the back row";
  for (int row = 3; row <= 21; ++row) EXPECT_EQ(CellAt(row, 3).glyph, ' ') << "row " << row;
  EXPECT_EQ(Game().BallColumn, 3);
  EXPECT_FALSE(Game().LeftGutter || Game().RightGutter);
  EXPECT_EQ(CurrentPlayer().Gutters, 0);
}

TEST_F(LaneDrawing, HookIntoTheLeftGutterRollsUpItAndCounts) {
  Speed().BallDelay = 1;
  CurrentPlayer().Gutters = 4;
  Throw(11, 26);
  EXPECT_TRUE(Game().LeftGutter);
  EXPECT_FALSE(Game().RightGutter);
  EXPECT_EQ(CurrentPlayer().Gutters, 5);
  // Column 2 is the left gutter, just outside the lane's columns 3 to 19; the right gutter is
  // column 20.
  EXPECT_EQ(Game().BallColumn, 2);
  // 14 lane steps (rows 21 to 8) and 8 gutter steps (rows 9 to 2), two pauses each.
  EXPECT_EQ(fakes.clock.ms, 2 * (14 + 8));
  for (int row = 2; row <= 21; ++row) {
    EXPECT_EQ(CellAt(row, 2), (Cell{' ', MakeAttr(0, 0)})) << "gutter row " << row;
    EXPECT_NE(CellAt(row, 3).glyph, 'O') << "lane row " << row;
  }
  for (int row = 8; row <= 21; ++row)
    for (int col = 3; col <= 19; ++col) EXPECT_NE(CellAt(row, col).glyph, 'O') << row << "," << col;
}

TEST_F(LaneDrawing, RightGutterBallIsDrawnInTheGutterColumn) {
  Speed().BallDelay = 0;
  Throw(11, 42);
  EXPECT_TRUE(Game().RightGutter);
  EXPECT_EQ(CurrentPlayer().Gutters, 1);
  for (int row = 2; row <= 21; ++row) EXPECT_EQ(CellAt(row, 20), (Cell{' ', MakeAttr(0, 0)})) << row;
  EXPECT_EQ(CellAt(7, 19), (Cell{' ', MakeAttr(0, 6)})) << "the ball's last lane cell is wiped";
}

// Where the ball is seen at every pause of the roll.
struct BallTrace {
  // The clock calls back at every sleep, so each pause of the roll becomes one list of ball cells.
  // The callback holds this object's address, so a trace must not be copied or moved once built.
  // The scan takes in both gutters, columns 2 and 20, and the approach on row 22.
  BallTrace() {
    clock.onSleep = [this](int64_t) {
      std::vector<std::pair<int, int>> seen;
      for (int row = 2; row <= 22; ++row)
        for (int col = 2; col <= 20; ++col)
          if (LocalConsole().screen.At(row, col).glyph == 'O') seen.emplace_back(row, col);
      pauses.push_back(seen);
    };
  }
  FakeClock clock;
  std::vector<std::vector<std::pair<int, int>>> pauses;
};

TEST_F(LaneDrawing, BallDropsIntoTheGutterJustAfterItsStraightPart) {
  BallTrace trace;
  SetDoorClock(&trace.clock);
  Throw(3, 26);
  // The trace is a local and is gone before TearDown runs, so the door goes back to the fixture's
  // clock here.
  SetDoorClock(&fakes.clock);
  using Seen = std::vector<std::pair<int, int>>;
  // Each step pauses twice: first with the new ball and the old one both on screen, then with the
  // old one wiped. The first gutter step, at row 19, leaves the ball at (18, 3) on the lane, and
  // the next, at row 18, wipes it after its first pause.
  std::vector<Seen> expected = {{{21, 3}, {22, 3}}, {{21, 3}},
                                {{20, 3}, {21, 3}}, {{20, 3}},
                                {{19, 3}, {20, 3}}, {{19, 3}},
                                {{18, 3}, {19, 3}}, {{18, 3}},
                                {{18, 3}, {19, 2}}, {{18, 3}},
                                {{18, 2}, {18, 3}}, {}};  // the gutter step wipes the lane cell beside it
  for (int row = 17; row >= 2; --row) {
    expected.push_back({{row, 2}});
    expected.push_back({});
  }
  EXPECT_EQ(trace.pauses, expected);
  EXPECT_TRUE(Game().LeftGutter);
}

TEST_F(LaneDrawing, PinsTheBallRollsOverStandUntilThePinActionFellsThem) {
  Speed().BallDelay = 0;
  // Straight from column 9: over pin 2 on row 4, stopping on pin 8 on the back row.
  Throw(9, 34);
  EXPECT_EQ(CellAt(4, 9), (Cell{'o', MakeAttr(15, 6)})) << "pin 2 stands again behind the ball";
  EXPECT_EQ(CellAt(2, 9), (Cell{'O', MakeAttr(0, 6)})) << "the ball stands on pin 8's cell";
  Game().PinHit[2] = true;  // the pin action fells pin 2 only
  ShowPinFall();
  CleanLane();
  EXPECT_EQ(CellAt(4, 9), (Cell{' ', MakeAttr(15, 6)}));
  EXPECT_EQ(CellAt(2, 9), (Cell{'o', MakeAttr(15, 6)})) << "pin 8 was left standing";
  EXPECT_EQ(CellAt(17, 11), (Cell{'^', MakeAttr(0, 6)}));

  // Second ball over a pin that is already down: the lane stays blank there.
  Game().PinDown = Game().PinHit;
  Game().PinHit = {};
  Game().PinHit[8] = true;
  Throw(9, 34);
  // Black on brown is the ball's own colour: the cell was wiped behind the ball, and no standing
  // pin was drawn back.
  EXPECT_EQ(CellAt(4, 9), (Cell{' ', MakeAttr(0, 6)}));
  ShowPinFall();
  CleanLane();
  EXPECT_EQ(CellAt(2, 9), (Cell{' ', MakeAttr(15, 6)})) << "pin 8 fell and the ball is gone";
}

TEST_F(LaneDrawing, PinFallAnimatesOnlyNewlyHitPins) {
  Speed().BallDelay = 3;
  // Second ball: pins 1 and 2 went down with the first, this ball hits 2 (again), 3 and 10.
  Game().PinDown[1] = Game().PinDown[2] = true;
  Game().PinHit[2] = Game().PinHit[3] = Game().PinHit[10] = true;
  DoorSetColorAt(15, 6, {.row = 5, .col = 11});
  DoorWrite("  ");  // pin 1 already blank
  DoorSetColorAt(15, 6, {.row = 4, .col = 9});
  DoorWrite("  ");
  ShowPinFall();
  // Pin 2 was already down, so only 3 and 10 are animated: two pins, three pauses, 3 ms each, 18
  // ms in all.
  EXPECT_EQ(fakes.clock.ms, 2 * 3 * 3) << "three pauses for each of the two pins";
  for (int pin = 1; pin <= 10; ++pin) {
    bool down = pin <= 3 || pin == 10;
    EXPECT_EQ(CellAt(kPinRow[pin], kPinColumn[pin]).glyph, down ? ' ' : 'o') << "pin " << pin;
    EXPECT_EQ(CellAt(kPinRow[pin], kPinColumn[pin]).attr, MakeAttr(15, 6)) << "pin " << pin;
  }
  EXPECT_EQ(CellAt(2, 18), (Cell{' ', MakeAttr(15, 6)}));
}

TEST_F(LaneDrawing, RackStandsAllPinsInEitherStyle) {
  for (bool style : {false, true}) {
    Config().PinStyleOne = style;
    // The rack area is blanked for each style, so pins left from the template or the earlier style
    // cannot pass as redrawn.
    for (int row = 2; row <= 5; ++row) {
      DoorSetColorAt(15, 6, {.row = row, .col = 5});
      DoorWrite(std::string(13, ' '));
    }
    RedrawRack();
    const uint8_t pin = style ? 173 : 'o';
    const std::string o(1, static_cast<char>(pin));
    EXPECT_EQ(TextAt(2, 5, 13), o + "   " + o + "   " + o + "   " + o);
    EXPECT_EQ(TextAt(3, 5, 13), "  " + o + "   " + o + "   " + o + "  ");
    EXPECT_EQ(TextAt(4, 5, 13), "    " + o + "   " + o + "    ");
    EXPECT_EQ(TextAt(5, 5, 13), "      " + o + "      ");
    for (int p = 1; p <= 10; ++p) EXPECT_EQ(CellAt(kPinRow[p], kPinColumn[p]), (Cell{pin, MakeAttr(15, 6)})) << p;
  }
}

TEST_F(LaneDrawing, CleanLaneRestoresMarkingsBarAndKey) {
  // Dirty every cell that cleaning owns: ball left on the back row, arrows rolled over,
  // a full curve bar.
  Speed().BallDelay = 0;
  Throw(11, 31);
  ASSERT_EQ(CellAt(2, 3).glyph, 'O');
  DoorWrite("\x1B[9;26H\x1B[0;37;40m" + std::string(17, '\xB0'));
  GameKeyText() = " ";
  CleanLane();
  Console fresh;
  AnsiState state;
  for (const auto& b : TemplateBlocks(TemplateId::GameScreen)) AnsiWrite(state, fresh, b);
  for (int row : {2, 7, 9, 17, 18, 19})
    for (int col = 2; col <= 43; ++col)
      if (row == 2 ? (col >= 3 && col <= 19 && CellAt(row, col).glyph != 'o') : true) {
        const Cell& want = fresh.screen.At(row, col);
        const Cell& got = CellAt(row, col);
        EXPECT_EQ(got.glyph, want.glyph) << row << "," << col;
        // A blank shows no foreground, so only the background bits of the attribute count there.
        if (got.glyph != ' ')
          EXPECT_EQ(got.attr, want.attr) << row << "," << col;
        else
          EXPECT_EQ(got.attr & 0x70, want.attr & 0x70) << row << "," << col;
      }
  EXPECT_EQ(CellAt(3, 2), (Cell{' ', MakeAttr(0, 0)}));
  EXPECT_TRUE(GameKeyText().empty());
}

}  // namespace
}  // namespace lnr::testing
