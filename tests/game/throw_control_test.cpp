/*
 * Drives ball placement and the curve bar with scripted keys on a fake clock, then reads the
 * outcome from the game state and the cells of the local screen. PlaceBall takes queued keys up to
 * the one that releases the ball, and RunCurveBar reads on from the same queue. A key's delay
 * counts from the moment the key before it was taken, so with a bar step of 10 ms it tells how far
 * the bar gets before that key.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/program.h"
#include "game/throw_control.h"
#include "throw_fakes.h"

namespace lnr {
namespace {

using ThrowTest = testing::ThrowFixture;

const std::string kBlock = "\xB0";

std::string Blocks(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += kBlock;
  return s;
}

TEST_F(ThrowTest, PlacementStaysWithinTheLane) {
  struct Case {
    const char* name;
    std::string keys;
    int column;
  };
  // The ball starts in column 11 and stops at 3 and 19. In the left edge case eight lefts reach 3,
  // two rights make 5 and one left gives 4.
  const Case cases[] = {
      {"no move", "", 11},
      {"twenty lefts", std::string(20, '4'), 3},
      {"twenty rights", std::string(20, '6'), 19},
      {"right again from the left edge", std::string(8, '4') + "66" + "4", 4},
      {"left again from the right edge", std::string(8, '6') + "44" + "6", 18},
      {"other keys do not move it", "4zX6644", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets the game and the screen for the next case but not the keyboard, so each case has to
    // use up its own keys.
    SetUp();
    keyboard.Type(c.keys + " ");
    PlaceBall();
    EXPECT_EQ(Game().StartColumn, c.column);
    EXPECT_EQ(Game().BallColumn, c.column);
    EXPECT_TRUE(GameKeyText().empty()) << "the releasing space is consumed";
    std::string lane(17, ' ');
    lane[static_cast<size_t>(c.column - 3)] = 'O';
    EXPECT_EQ(Row(22, 3, 17), lane);
    EXPECT_EQ(Local().At(22, c.column).attr, MakeAttr(0, 6));
    EXPECT_EQ(Local().cursorCol, c.column + 1);
    EXPECT_TRUE(keyboard.Empty());
  }
}

TEST_F(ThrowTest, FiveIsIgnoredUnlessStraightBallsAreAllowed) {
  keyboard.Type("5 ");
  PlaceBall();
  EXPECT_EQ(keyboard.taken, "5 ");
  EXPECT_TRUE(GameKeyText().empty());
}

TEST_F(ThrowTest, FiveRollsTheBarToTheMiddleOnItsOwn) {
  Config().StraightAllowed = true;
  Game().HookStartRow = 99;
  keyboard.Type("445");
  keyboard.TypeAfter(20, ' ');  // keys are not read during the straight run
  PlaceBall();
  EXPECT_EQ(Game().StartColumn, 9);
  EXPECT_EQ(GameKeyText(), "5");
  int64_t start = clock.ms;
  RunCurveBar();
  EXPECT_EQ(Game().Curve, 34);
  // One block a step fills columns 26 to 34: 25 + 9 = 34, so the run takes nine steps of 10 ms.
  EXPECT_EQ(Row(9, 26, 17), Blocks(9) + std::string(8, ' '));
  EXPECT_EQ(Local().At(9, 26).attr, MakeAttr(7, 0));
  EXPECT_EQ(clock.ms - start, 9 * kCurveMs);
  EXPECT_EQ(Game().HookStartRow, 99) << "a straight ball leaves the hook rows alone";
  EXPECT_TRUE(GameKeyText().empty());
  // The space was due 20 ms into the 90 ms run and is still waiting, so the straight run read no
  // keys.
  EXPECT_FALSE(keyboard.Empty());
}

TEST_F(ThrowTest, WithoutASpaceTheBarRunsToTheStrongestRightHook) {
  keyboard.Type(" ");
  PlaceBall();
  RunCurveBar();
  EXPECT_EQ(Game().Curve, 42);
  EXPECT_EQ(Game().HookStartRow, 18);
  EXPECT_EQ(Game().HookEndRow, 12);
  EXPECT_EQ(Row(9, 26, 18), Blocks(17) + " ");
  EXPECT_EQ(clock.ms, 17 * kCurveMs);
}

TEST_F(ThrowTest, SpaceStopsTheBarWhereItIs) {
  struct Case {
    int curve, hookStart, hookEnd;
  };
  // The rows mirror around the middle, 34: columns 33 and 35 share 8 and 2, 26 and 42 share 18 and
  // 12. Column 34 is left out because it sets no hook rows; it is checked below.
  const Case cases[] = {{26, 18, 12}, {27, 18, 11}, {28, 15, 9},  {29, 15, 8}, {30, 13, 7}, {31, 12, 7},
                        {32, 8, 3},   {33, 8, 2},   {35, 8, 2},   {36, 8, 3},  {37, 12, 7}, {38, 13, 7},
                        {39, 15, 8},  {40, 15, 9},  {41, 18, 11}, {42, 18, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.curve);
    SetUp();
    keyboard.Type(" ");
    // Queued behind the releasing space, so its delay starts when the ball is released: for 30 it
    // is (30 - 25) * 10 = 50 ms, five steps.
    StopBarAt(c.curve);
    PlaceBall();
    RunCurveBar();
    EXPECT_EQ(Game().Curve, c.curve);
    EXPECT_EQ(Game().HookStartRow, c.hookStart);
    EXPECT_EQ(Game().HookEndRow, c.hookEnd);
    EXPECT_EQ(Row(9, 26, 17), Blocks(c.curve - 25) + std::string(static_cast<size_t>(42 - c.curve), ' '));
  }
  // a bar stopped in the middle is a straight ball; hook rows untouched
  SetUp();
  Game().HookStartRow = 99;
  keyboard.Type(" ");
  StopBarAt(34);
  PlaceBall();
  RunCurveBar();
  EXPECT_EQ(Game().Curve, 34);
  EXPECT_EQ(Game().HookStartRow, 99);
}

TEST_F(ThrowTest, OtherKeysDuringTheBarAreThrownAway) {
  keyboard.Type(" ");
  keyboard.TypeAfter(20, '4');  // read at the second step, the bar keeps moving
  keyboard.TypeAfter(30, ' ');  // three steps later: stops after the block at 30
  PlaceBall();
  RunCurveBar();
  EXPECT_EQ(Game().Curve, 30);
  EXPECT_EQ(Game().StartColumn, 11) << "keys during the bar do not move the ball";
}

TEST_F(ThrowTest, KeysBufferedBehindTheOneReadCannotStopTheBarLate) {
  keyboard.Type(" ");
  keyboard.TypeAfter(20, 'A');
  keyboard.Type("BC ");  // arrive together with the A and are thrown away with it
  PlaceBall();
  RunCurveBar();
  // The purge reads the keys it discards, so they show up in taken. Had the last space stayed
  // queued, the bar would have stopped early.
  EXPECT_EQ(keyboard.taken, " ABC ");
  EXPECT_EQ(Game().Curve, 42);

  SetUp();  // the same on the caller's line
  keyboard.Type(" ");
  PlaceBall();
  line.Type("B ");
  RunCurveBar();
  EXPECT_TRUE(line.input.empty());
  EXPECT_EQ(Game().Curve, 42);
}

TEST_F(ThrowTest, PracticeXEndsBeforeAnyBar) {
  Flags().PracticeMode = true;
  keyboard.Type("4x");
  PlaceBall();
  // Called although no space released the ball: it has to return without drawing a block or
  // letting time pass.
  RunCurveBar();
  EXPECT_TRUE(Flags().PracticeExit);
  EXPECT_EQ(Row(9, 26, 17), std::string(17, ' '));
  EXPECT_EQ(clock.ms, 0);
}

TEST_F(ThrowTest, KeyReadersUpperCaseAndPurge) {
  keyboard.Type("q");
  EXPECT_EQ(ReadGameKey(), 'Q');
  EXPECT_EQ(GameKey(), 'Q');
  EXPECT_EQ(GameKeyText(), "Q");

  line.Type("abc");
  keyboard.Type("x y");
  // The caller's line is read before the keyboard, and the purge empties both.
  EXPECT_EQ(ReadGameKeyPurged(), 'A');
  EXPECT_TRUE(line.input.empty());
  EXPECT_TRUE(keyboard.Empty());

  // other keys are read and ignored; keys waiting behind them are thrown away
  keyboard.Type("ab");
  keyboard.TypeAfter(5, 'c');
  keyboard.TypeAfter(5, '\r');
  WaitForEnter();
  EXPECT_EQ(GameKey(), 13);
  EXPECT_EQ(keyboard.taken, "qx yabc\r");
}

TEST_F(ThrowTest, InGameKeyThatRedrawsPutsTheBallBackInTheMiddle) {
  keyboard.Type("44R6 ");
  PlaceBall();
  // Two lefts reach 9, the redraw on R returns the ball to 11, and the 6 makes 12.
  EXPECT_EQ(Game().StartColumn, 12);
}

TEST_F(ThrowTest, SysopChatDuringPlacementLeavesTheBallWhereThePlayerPutIt) {
  RegisterDoorHooks();
  Flags().InGame = true;
  Flags().LaneScreenUp = true;
  keyboard.Type("666");
  keyboard.Type(std::string("\0\x3C", 2));  // F2: the sysop's chat
  keyboard.Type("\x1B");                    // ESC ends it, and the game screen is redrawn
  keyboard.Type("6 ");
  PlaceBall();
  // TearDown does not clear the hooks, so they are removed here, or later tests would run with
  // them.
  Hooks() = DoorHooks{};
  EXPECT_EQ(Game().StartColumn, 15);
  std::string lane(17, ' ');
  lane[15 - 3] = 'O';
  EXPECT_EQ(Row(22, 3, 17), lane) << "one ball, where the next 6 moved it";
  EXPECT_EQ(Local().At(22, 11).attr, MakeAttr(0, 6)) << "the middle is lane again";
}

TEST_F(ThrowTest, SysopChatDuringTheCurveBarLeavesTheReleasedBallAndTheBarInPlace) {
  RegisterDoorHooks();
  Flags().InGame = true;
  Flags().LaneScreenUp = true;
  keyboard.Type("44 ");
  // F2 is two bytes: its 0 comes three steps into the bar, the scan code and ESC right behind it.
  keyboard.TypeAfter(3 * kCurveMs, '\0');
  keyboard.Type(std::string("\x3C\x1B", 2));
  keyboard.Type(" ");  // the first key after the chat stops the bar
  PlaceBall();
  RunCurveBar();
  Hooks() = DoorHooks{};
  std::string lane(17, ' ');
  lane[9 - 3] = 'O';
  EXPECT_EQ(Row(22, 3, 17), lane);
  const int curve = Game().Curve;
  // Three steps were drawn before the chat, 25 + 3 = 28. The bar has to move on after it, and the
  // exact column is left open.
  ASSERT_GT(curve, 28);
  EXPECT_EQ(Row(9, 26, 17), Blocks(curve - 25) + std::string(static_cast<size_t>(42 - curve), ' '))
      << "the blocks drawn before the chat are back";
}

}  // namespace
}  // namespace lnr
