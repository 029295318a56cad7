// The commentator: which row of the table a ball matches, the wording and the frame lines,
// the split memories, and the comment on screen with its colour and pause.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "game/commentary.h"
#include "screen_fixture.h"

namespace lnr::testing {
namespace {

using S = CommentSituation;

// A first ball in a cell: the pins it hit, whether it went into a gutter, and which of the
// two cells before were strikes.
GameState FirstBall(int cell, std::initializer_list<int> hit, bool gutter = false, bool strike1 = false,
                    bool strike2 = false) {
  GameState g;
  g.Frame = static_cast<int16_t>(cell);
  g.Ball = 1;
  // PinHit is indexed by pin number, 1 to 10, so a pin left out of the list is a pin still
  // standing.
  for (int p : hit) g.PinHit[p] = true;
  g.FirstBall[cell] = static_cast<int16_t>(hit.size());
  // The strike mark follows from the list alone: ten pins make a strike, and anything shorter
  // leaves the cell open.
  g.Strike[cell] = hit.size() == 10;
  g.LeftGutter = gutter;
  // A flag for a cell before frame 1 is dropped, so FirstBall(2, kAll, false, true) marks only
  // cell 1, and strike2 has no effect until cell 3.
  if (cell > 1) g.Strike[cell - 1] = strike1;
  if (cell > 2) g.Strike[cell - 2] = strike2;
  return g;
}
const std::initializer_list<int> kAll = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// A second ball in a cell: first is what the first ball felled, and down is the total for both
// balls, not the second ball's own count. The two flags stand in for the memory UpdateSplitMemory
// leaves after a first ball. PinHit stays empty here, so a split reaches ChooseComment only
// through those flags.
GameState SecondBall(int cell, int first, int down, bool sevenTen = false, bool tough = false) {
  GameState g;
  g.Frame = static_cast<int16_t>(cell);
  g.Ball = 2;
  g.FirstBall[cell] = static_cast<int16_t>(first);
  g.FrameDown[cell] = static_cast<int16_t>(down);
  g.Spare[cell] = down == 10;
  g.SevenTenLeft = sevenTen;
  g.ToughSplitLeft = tough;
  return g;
}

// Each row is a complete game state, so rows can be added or moved freely; the name is printed
// when a row fails. Several situations can fit one state, and the rows pin down which wins: eight
// down is a split or EightOther depending on the two pins standing, and nine down after a 7-10 is
// MissSevenTen, while nine down after a tough split is MissNineDown.
TEST(CommentChoice, FirstMatchingRowOfTheTable) {
  struct Case {
    const char* name;
    GameState game;
    S expected;
  };
  const Case cases[] = {
      {"strike in frame 1", FirstBall(1, kAll), S::StrikeFirst},
      {"strike after an open frame", FirstBall(5, kAll), S::StrikeFirst},
      {"second strike in a row", FirstBall(5, kAll, false, true), S::StrikeSecondInRow},
      {"strike after strike and open", FirstBall(5, kAll, false, true, false), S::StrikeSecondInRow},
      {"third strike in a row", FirstBall(5, kAll, false, true, true), S::StrikeThirdInRow},
      {"strike in the first bonus cell after two", FirstBall(11, kAll, false, true, true), S::StrikeThirdInRow},
      {"strike in frame 2 after a strike", FirstBall(2, kAll, false, true), S::StrikeSecondInRow},
      {"gutter ball", FirstBall(3, {}, true), S::GutterBall},
      {"missed without a gutter", FirstBall(3, {}), S::MissedAll},
      {"one pin", FirstBall(3, {1}), S::OnePin},
      {"two pins", FirstBall(3, {1, 2}), S::TwoPins},
      {"three pins", FirstBall(3, {1, 2, 3}), S::ThreePins},
      {"four pins", FirstBall(3, {1, 2, 3, 4}), S::FourPins},
      {"five pins", FirstBall(3, {1, 2, 3, 4, 5}), S::FivePins},
      {"six pins", FirstBall(3, {1, 2, 3, 4, 5, 6}), S::SixOrSeven},
      {"seven pins", FirstBall(3, {1, 2, 3, 4, 5, 6, 7}), S::SixOrSeven},
      {"7-10 split", FirstBall(3, {1, 2, 3, 4, 5, 6, 8, 9}), S::SevenTenSplit},
      {"8-10 split", FirstBall(3, {1, 2, 3, 4, 5, 6, 7, 9}), S::ToughSplit},
      {"7-9 split", FirstBall(3, {1, 2, 3, 4, 5, 6, 8, 10}), S::ToughSplit},
      {"6-7 split", FirstBall(3, {1, 2, 3, 4, 5, 8, 9, 10}), S::ToughSplit},
      {"4-10 split", FirstBall(3, {1, 2, 3, 5, 6, 7, 8, 9}), S::ToughSplit},
      {"9-10 left", FirstBall(3, {1, 2, 3, 4, 5, 6, 7, 8}), S::EightOther},
      {"9 down, the 7 left", FirstBall(3, {1, 2, 3, 4, 5, 6, 8, 9, 10}), S::NineSevenStanding},
      {"9 down, the 10 left", FirstBall(3, {1, 2, 3, 4, 5, 6, 7, 8, 9}), S::NineTenStanding},
      {"9 down, the 5 left", FirstBall(3, {1, 2, 3, 4, 6, 7, 8, 9, 10}), S::NineOther},
      {"spare after 0", SecondBall(3, 0, 10), S::SpareAfterZero},
      {"spare after 1", SecondBall(3, 1, 10), S::SpareAfterOne},
      {"spare after 3", SecondBall(3, 3, 10), S::SpareAfterTwoToFour},
      {"spare after 5", SecondBall(3, 5, 10), S::SpareAfterFive},
      {"spare after 6", SecondBall(3, 6, 10), S::SpareAfterSix},
      {"spare after 7", SecondBall(3, 7, 10), S::SpareAfterSeven},
      {"spare after a plain 8", SecondBall(3, 8, 10), S::SpareAfterEight},
      {"7-10 converted", SecondBall(3, 8, 10, true), S::SpareSevenTen},
      {"tough split converted", SecondBall(3, 8, 10, false, true), S::SpareToughSplit},
      {"spare after 9", SecondBall(3, 9, 10), S::SpareAfterNine},
      {"7-10, one of them fell", SecondBall(3, 8, 9, true), S::MissSevenTen},
      {"7-10, neither fell", SecondBall(3, 8, 8, true), S::MissSevenTen},
      {"tough split missed, one fell", SecondBall(3, 8, 9, false, true), S::MissNineDown},
      {"nine down", SecondBall(3, 5, 9), S::MissNineDown},
      {"eight down", SecondBall(3, 8, 8), S::MissEightDown},
      {"seven down", SecondBall(3, 2, 7), S::MissSixOrSevenDown},
      {"six down", SecondBall(3, 6, 6), S::MissSixOrSevenDown},
      {"five down", SecondBall(3, 0, 5), S::MissFiveOrFewer},
      {"nothing at all", SecondBall(3, 0, 0), S::MissFiveOrFewer},
  };
  for (const auto& c : cases) EXPECT_EQ(ChooseComment(c.game), c.expected) << c.name;
}

// CommentText is given the odd or even choice and the name directly, so no random draw is
// involved. In frames 9 and 10 the frame lines replace the situation's own slots from the top, and
// a slot they do not fill keeps its text: for seven down in frame 9 they take three slots and
// "kidding Ada" remains in the fourth.
TEST(CommentChoice, WordingsAndFrameLines) {
  struct Case {
    const char* name;
    GameState game;
    bool odd;
    CommentLines lines;
  };
  const Case cases[] = {
      {"strike, odd", FirstBall(4, kAll), true, {"S T R I K E !!", "Nice shot Ada", "", ""}},
      {"strike, even", FirstBall(4, kAll), false, {"A DOOZER!!", "Nice Ada", "", ""}},
      {"gutter, even", FirstBall(4, {}, true), false, {"Hey", "Ada", "Open your eyes when", "ya throw that thang."}},
      {"strike in the tenth: no frame lines",
       FirstBall(10, kAll, false, true),
       true,
       {"S T R I K E !!", "That makes two in a row", "Do you play in a league?", ""}},
      {"frame 9, seven down, even: the fourth slot stays",
       SecondBall(9, 3, 7),
       false,
       {"OK Ada", "10th frame now.. Let's get", "a DOOZER!", "kidding Ada"}},
      {"frame 9, spare, odd",
       SecondBall(9, 9, 10),
       true,
       {"OK Ada", "the 10th frame is", "coming up. Make it count.", ""}},
      {"frame 10 spare, even", SecondBall(10, 2, 10), false, {"One more roll", "Make it a DOOZER.", "", ""}},
      {"frame 10 open: no frame lines",
       SecondBall(10, 2, 7),
       true,
       {"OH NO... Too bad!", "I really feel bad for ya!", "\" N O T ! ! ! \"", ""}},
      {"spare after one: all blank", SecondBall(3, 1, 10), true, {"", "", "", ""}},
      {"7-10 not converted, odd",
       SecondBall(3, 8, 9, true),
       true,
       {"Too bad Ada", "I told you to use the", "foo-foo dust and mirrors!", ""}},
      {"tough split converted, even", SecondBall(3, 8, 10, false, true), false, {"What a shot!!", "", "", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(CommentText(c.game, c.odd, "Ada"), c.lines) << c.name;

  // The 5 pin is left standing, which gives the "Tough luck" wording. "Tough luck " is 11
  // characters and the name 20, so the line would be 31 and loses its final "e".
  CommentLines cut = CommentText(FirstBall(3, {1, 2, 3, 4, 6, 7, 8, 9, 10}), false, "Bartholomew-Montague");
  EXPECT_EQ(cut[0], "Tough luck Bartholomew-Montagu") << "a slot holds at most 30 characters";
}

TEST(CommentChoice, SplitMemoriesLastFromAFirstBallToItsSecond) {
  GameState g = FirstBall(3, {1, 2, 3, 4, 5, 6, 8, 9});
  // The situation is chosen before the memory changes. On a second ball that order matters,
  // because the choice reads the flag that the update then clears.
  UpdateSplitMemory(g, ChooseComment(g));
  EXPECT_TRUE(g.SevenTenLeft);
  EXPECT_FALSE(g.ToughSplitLeft);
  // The same state moves on to its second ball instead of being rebuilt, since a new GameState
  // would lose the flag under test. Eight down in total means neither the 7 nor the 10 fell.
  g.Ball = 2;
  g.FrameDown[3] = 8;
  UpdateSplitMemory(g, ChooseComment(g));
  EXPECT_FALSE(g.SevenTenLeft);

  // This list leaves the 8 and the 10 standing.
  GameState t = FirstBall(3, {1, 2, 3, 4, 5, 6, 7, 9});
  UpdateSplitMemory(t, ChooseComment(t));
  EXPECT_TRUE(t.ToughSplitLeft);
  t.Ball = 2;
  t.FrameDown[3] = 9;
  EXPECT_EQ(ChooseComment(t), S::MissNineDown) << "a tough split missed gets the ordinary lines";
  UpdateSplitMemory(t, ChooseComment(t));
  EXPECT_FALSE(t.ToughSplitLeft);
}

class Commentary : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    Caller().FirstName = "Ada";
    // The pauses of 1500 expected below come from this setting.
    Speed().MessageDelay = 1500;
    DrawTemplate(TemplateId::GameScreen);
  }
};

// What the box shows while the comment pauses.
struct BoxWatch {
  // Comment wipes the box before it returns, so its text can only be caught during a sleep. The
  // hook captures this: a BoxWatch must not be copied or moved, and the tests put the fixture's
  // clock back before it goes out of scope.
  BoxWatch() {
    clock.onSleep = [this](int64_t) {
      std::vector<std::string> rows;
      for (int row = 7; row <= 10; ++row) rows.push_back(LocalConsole().screen.RowText(row).substr(49, 30));
      // RowText gives a string counted from 0, so offset 49 is screen column 50 and the slice
      // covers columns 50 to 79.
      shown.push_back(rows);
      colour = LocalConsole().screen.At(7, 50).attr;
    };
  }
  FakeClock clock;
  // One entry for each sleep, each holding the box's four rows.
  std::vector<std::vector<std::string>> shown;
  uint8_t colour = 0;
};

// Fills a line to the box's width of 30. The text must be no longer than that, as the count is
// unsigned and would wrap.
std::string Pad(const std::string& s) { return s + std::string(30 - s.size(), ' '); }

TEST_F(Commentary, ShowsTheCommentForTheMessagePauseThenWipesIt) {
  BoxWatch box;
  SetDoorClock(&box.clock);
  Game() = FirstBall(2, {1, 2, 3, 4, 5});
  fakes.random.Queue({17, 3});  // odd wording, colour 4 (red)
  Comment();
  SetDoorClock(&fakes.clock);
  EXPECT_EQ(box.clock.slept, 1500);
  // Without this check the loop below would pass on an empty list.
  ASSERT_FALSE(box.shown.empty());
  for (const auto& shown : box.shown)
    EXPECT_EQ(shown, (std::vector<std::string>{Pad("OK you got half of them"), Pad("down. Do that again for"),
                                               Pad("to make the spare!"), Pad("")}));
  EXPECT_EQ(box.colour, MakeAttr(4, 7));
  // Exactly two draws in this order: the wording from a range of 51, then the colour from a range
  // of 15. The queued 3 becomes colour 4 because colours count from 1.
  EXPECT_EQ(fakes.random.ranges, (std::vector<int>{51, 15}));
  for (int row = 7; row <= 10; ++row) {
    EXPECT_EQ(TextAt(row, 50, 30), std::string(30, ' ')) << row;
    EXPECT_EQ(CellAt(row, 50).attr, MakeAttr(15, 7)) << row;
  }
}

TEST_F(Commentary, TheColourIsNeverTheBackgroundGrey) {
  for (int draw : {6, 0, 14}) {
    // A new watch for each draw, so a colour seen in one round cannot satisfy the next.
    BoxWatch box;
    SetDoorClock(&box.clock);
    Game() = FirstBall(2, kAll);
    fakes.random.Queue({0, draw});
    Comment();
    SetDoorClock(&fakes.clock);
    // Draws 0 to 14 give colours 1 to 15. Draw 6 would give 7, the box's own background, and the
    // text would vanish, so it becomes 0; draws 0 and 14 check both ends.
    int expected = draw + 1 == 7 ? 0 : draw + 1;
    EXPECT_EQ(box.colour, MakeAttr(expected, 7)) << "draw " << draw;
  }
}

// A comment whose four slots are all blank still holds the box for the full message delay.
TEST_F(Commentary, SpareAfterOneShowsAnEmptyBoxForTheWholePause) {
  BoxWatch box;
  SetDoorClock(&box.clock);
  Game() = SecondBall(4, 1, 10);
  Comment();
  SetDoorClock(&fakes.clock);
  EXPECT_EQ(box.clock.slept, 1500);
  for (const auto& shown : box.shown) EXPECT_EQ(shown, std::vector<std::string>(4, std::string(30, ' ')));
}

TEST_F(Commentary, AfterEveryBallACommentOrHalfASecond) {
  Config().CommentaryOn = true;
  Game() = FirstBall(3, {1, 2, 3, 4, 5, 6, 8, 9});
  CommentAfterBall();
  EXPECT_TRUE(Game().SevenTenLeft);
  EXPECT_EQ(fakes.clock.ms, 1500);

  Config().CommentaryOn = false;
  // Rebuilding the state clears the flag set above, so finding it false afterwards shows that this
  // call did not set it.
  Game() = FirstBall(3, {1, 2, 3, 4, 5, 6, 8, 9});
  // The marker sits in the second row of the comment box, where either drawing a comment or wiping
  // one would destroy it.
  DoorSetColorAt(0, 7, {.row = 8, .col = 50});
  DoorWrite("untouched");
  CommentAfterBall();
  EXPECT_FALSE(Game().SevenTenLeft) << "no split memory without commentary";
  // The clock runs on from the first half: 1500 plus the half second makes 2000.
  EXPECT_EQ(fakes.clock.ms, 2000);
  EXPECT_EQ(TextAt(8, 50, 9), "untouched");
}

TEST_F(Commentary, ASplitSeenBeforeCommentaryWentOffDoesNotReachALaterFrame) {
  // The 7-10 is seen with commentary on; C turns it off before the second ball; it comes
  // back on for the next frame, whose second ball must not be taken for the split.
  Game() = FirstBall(3, {1, 2, 3, 4, 5, 6, 8, 9});
  CommentAfterBall();
  ASSERT_TRUE(Game().SevenTenLeft);
  Config().CommentaryOn = false;
  Game().Ball = 2;
  Game().FrameDown[3] = 8;
  CommentAfterBall();
  Game().Frame = 4;
  Game().Ball = 1;
  // The state is carried into frame 4 by hand, field by field, because a fresh one would drop a
  // leftover flag and hide what this test looks for.
  Game().PinHit = {};
  Game().FirstBall[4] = 0;
  CommentAfterBall();
  Config().CommentaryOn = true;
  Game().Ball = 2;
  Game().FrameDown[4] = 9;
  // Nine down with the 7-10 flag still set would give MissSevenTen, as the table test shows, so
  // MissNineDown proves the flag was cleared while commentary was off.
  EXPECT_EQ(ChooseComment(Game()), S::MissNineDown);
}

}  // namespace
}  // namespace lnr::testing
