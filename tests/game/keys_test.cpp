// The in-game keys at the approach, on a caller's line with fake time and chance.
#include <gtest/gtest.h>

#include <string>

#include "door/door_config.h"
#include "door/door_fixture.h"
#include "door/local/console.h"
#include "game/game_keys.h"
#include "game/game_state.h"
#include "players/player_file.h"
#include "players/speed_files.h"
#include "support/scratch_dir.h"
#include "throw_fakes.h"

namespace lnr {
namespace {

// Presses single in-game keys through HandleGameKey and checks the outcome it returns, the text
// sent to the caller and the local screen afterwards. Each test starts from a freshly drawn game
// with the cursor as if the ball had been moved. BallStays must leave that cursor alone, while
// BallReset goes with a redrawn lane and the ball back at column 11. Settings, flags, game and
// player are global state that the tests change directly before the key.
class KeysTest : public test::DoorFixture {
 protected:
  void SetUp() override {
    DoorFixture::SetUp();
    SetDoorRandom(&random);
    ResetGameState();
    Flags().LaneScreenUp = true;
    Flags().InGame = true;
    RedrawGameScreen();
    DoorGotoXY({.row = 22, .col = 14});  // the cursor right of a ball moved to column 13
    // Sent() gives only what went out since its last call, so this drops the set-up's own drawing
    // and the tests see just the key's output.
    Sent();
  }
  void TearDown() override {
    // The generator is a member of this fixture, so the door must let go of it before the fixture
    // is destroyed.
    SetDoorRandom(nullptr);
    DoorFixture::TearDown();
  }
  // Screen columns count from 1 and string positions from 0, so column 49 starts at index 48.
  std::string Text(int row, int col, size_t len) {
    return LocalScreen().RowText(row).substr(static_cast<size_t>(col - 1), len);
  }
  testing::ScriptedRandom random;
};

TEST_F(KeysTest, CommentaryKeyFlipsTheSwitchAndShowsItForTheMessagePause) {
  ASSERT_TRUE(Config().CommentaryOn);
  EXPECT_EQ(HandleGameKey('c'), GameKeyOutcome::BallStays);
  std::string sent = Sent();
  EXPECT_NE(sent.find("Comments are now "), std::string::npos);
  EXPECT_NE(sent.find("INACTIVE"), std::string::npos);
  EXPECT_FALSE(Config().CommentaryOn);
  // The pause runs on the fake clock and is the only sleep the key may cause, so the total equals
  // MessageDelay() exactly.
  EXPECT_EQ(clock.slept, MessageDelay());
  EXPECT_EQ(Text(8, 49, 25), std::string(25, ' '));
  EXPECT_EQ(LocalWhereX(), 14);
  EXPECT_EQ(LocalWhereY(), 22);

  EXPECT_EQ(HandleGameKey('C'), GameKeyOutcome::BallStays);
  sent = Sent();
  EXPECT_NE(sent.find("ACTIVE"), std::string::npos);
  EXPECT_EQ(sent.find("INACTIVE"), std::string::npos);
  EXPECT_TRUE(Config().CommentaryOn);
}

TEST_F(KeysTest, HelpShowsTheDrawnHintAndWaitsForX) {
  random.Queue({6});  // hint 7
  // q and Enter must be read and passed over; only X leaves the help.
  line.Type("q\rX");
  EXPECT_EQ(HandleGameKey('H'), GameKeyOutcome::BallReset);
  std::string sent = Sent();
  EXPECT_NE(sent.find("Got something to say?  Press \"O\" for Bowlers Banter!"), std::string::npos);
  EXPECT_TRUE(line.input.empty());
  EXPECT_TRUE(Flags().LaneScreenUp);
  // One draw out of eight: the draw runs from 0 to 7 and the hint number is one more, so 6 shows
  // hint 7.
  EXPECT_EQ(random.ranges, std::vector<int>{8});
  EXPECT_EQ(LocalScreen().At(22, 11).glyph, 'O');  // back on the redrawn lane
  EXPECT_STREQ(HelpHint(4), "Press and hold ctl-3, alt-tab, del-shift to enable cheats!");
}

TEST_F(KeysTest, StatisticsGiveTheLaneAndPanelBackWithTheBallAtTheMiddle) {
  DoorSetColorAt(0, 6, {.row = 22, .col = 11});
  DoorWrite("  O");  // the ball moved to column 13
  line.Type("X");
  EXPECT_EQ(HandleGameKey('V'), GameKeyOutcome::BallReset);
  EXPECT_NE(Sent().find("View Your Stats"), std::string::npos);
  EXPECT_TRUE(line.input.empty());
  EXPECT_TRUE(Flags().LaneScreenUp);
  // The approach covers columns 3 to 19, so the ball at column 11 sits at index 8, and the blanks
  // around it prove the one at column 13 is gone.
  std::string approach(17, ' ');
  approach[11 - 3] = 'O';
  EXPECT_EQ(Text(22, 3, 17), approach);
  EXPECT_EQ(LocalScreen().At(22, 3).attr, MakeAttr(0, 6));
  EXPECT_EQ(LocalScreen().At(22, 11).attr, MakeAttr(0, 6));
  EXPECT_EQ(Text(22, 41, 19), std::string(19, '\xC4'));
  EXPECT_EQ(LocalScreen().At(22, 41).attr, MakeAttr(0, 7));
  EXPECT_EQ(LocalWhereX(), 12);
}

TEST_F(KeysTest, QuitRefusedLeavesTheGameWhereItWas) {
  line.Type("xN");
  EXPECT_EQ(HandleGameKey('Q'), GameKeyOutcome::BallStays);
  std::string sent = Sent();
  EXPECT_NE(sent.find(" Are you Sure [Y/N] "), std::string::npos);
  EXPECT_NE(sent.find("Current Score will be Used!"), std::string::npos);
  EXPECT_TRUE(line.input.empty());
  EXPECT_EQ(Text(8, 49, 26), std::string(26, ' '));
  EXPECT_EQ(Text(9, 49, 27), std::string(27, ' '));
  EXPECT_EQ(LocalWhereX(), 14);
  EXPECT_EQ(LocalWhereY(), 22);
}

TEST_F(KeysTest, RedrawShowsOnlyStandingPinsAndTheBallAtTheMiddle) {
  Game().PinDown[1] = true;
  Game().PinDown[7] = true;
  EXPECT_EQ(HandleGameKey('R'), GameKeyOutcome::BallReset);
  const Screen& s = LocalScreen();
  EXPECT_EQ(Text(5, 11, 2), "  ");   // pin 1
  EXPECT_EQ(Text(2, 5, 2), "  ");    // pin 7
  EXPECT_EQ(s.At(2, 9).glyph, 'o');  // pin 8 stands
  EXPECT_EQ(s.At(22, 11).glyph, 'O');
  EXPECT_EQ(s.At(22, 11).attr, MakeAttr(0, 6));
  EXPECT_EQ(LocalWhereX(), 12);
}

TEST_F(KeysTest, InPracticeEveryCommandKeyIsIgnored) {
  Flags().PracticeMode = true;
  for (uint8_t key : {'C', 'H', 'O', 'R', 'V', 'Q', 'X', 'Z'})
    EXPECT_EQ(HandleGameKey(key), GameKeyOutcome::Ignored) << key;
  EXPECT_EQ(Sent(), "");
  EXPECT_TRUE(Config().CommentaryOn);
}

// Thrown in place of the process exit, so the quit path stops where the program would end and the
// test can still look at the state it left.
struct Ended {
  int code;
};

TEST_F(KeysTest, QuitConfirmedScoresTheGameSoFarAndEndsWithoutBulletins) {
  test::ScratchDir dir;
  // Bulletins are switched on and named so that the missing file at the end shows the quit
  // skipping them, not the setting.
  Config().BulletinsOn = true;
  Config().AnsiBulletin = "LNRA.ANS";
  CurrentPlayer() = PlayerRecord{};
  Game().Frame = 3;
  Game().Total[1] = 9;
  Game().Total[2] = 17;  // frame 3 not yet settled: the last settled total counts
  ResetExitSequence();
  SetProcessEnd([](int code) { throw Ended{code}; });
  line.Type("Y");
  int code = -1;
  try {
    HandleGameKey('Q');
  } catch (const Ended& e) {
    code = e.code;
  }
  SetProcessEnd(nullptr);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(CurrentPlayer().TotalPins, 17);
  EXPECT_EQ(CurrentPlayer().Games, 1);
  EXPECT_EQ(CurrentPlayer().Average, 17);
  EXPECT_NE(Sent().find("SIMPLY the BEST Bowling Game EVER!"), std::string::npos);
  EXPECT_FALSE(test::Exists("LNRA.ANS"));
}

}  // namespace
}  // namespace lnr
