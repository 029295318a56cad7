#include <gtest/gtest.h>

#include <string>

#include "door/door_config.h"
#include "game/game_driver.h"
#include "game/scorecard.h"
#include "game/scoring.h"
#include "game/throw_control.h"
#include "players/player_record.h"
#include "players/playing_day.h"
#include "screens/templates.h"
#include "support/golden_screen.h"
#include "throw_fakes.h"

namespace lnr {
namespace {

// A whole game through the real placement, curve bar, roll, pin action, pin fall, scoring
// and scorecard, with the keys and the draws chosen ball by ball.  Commentary off: each ball
// ends with the 500 ms pause instead.
class GameDriverTest : public testing::ThrowFixture {
 protected:
  void SetUp() override {
    ThrowFixture::SetUp();
    Config().CommentaryOn = false;
    GamesLeftNow() = 3;
  }

  // Ball placed at `column` (from the middle), bar stopped at `curve` (42: not stopped),
  // and the four draws as random(n) values.
  void Throw(int column, int curve, std::initializer_list<int> draws) {
    std::string keys = column < 11 ? std::string(static_cast<size_t>(11 - column), '4')
                                   : std::string(static_cast<size_t>(column - 11), '6');
    keys += ' ';
    // The first key of a ball shows up after the previous ball's bar is over (its purges
    // would swallow it) and before the 500 ms pause ends.
    keyboard.TypeAfter(first_ ? 0 : 300, keys[0]);
    keyboard.Type(keys.substr(1));
    if (curve < 42) StopBarAt(curve);
    random.Queue(draws);
    first_ = false;
  }
  bool first_ = true;
  // First ball, column 17, curve 31, RandA = RandB = 2: all ten.
  void Strike() { Throw(17, 31, {0, 1, 1, 0}); }
  // From the middle with no space the ball hooks into the right gutter.
  void Gutter() { Throw(11, 42, {0, 0, 0, 0}); }

  std::string Marks(int cell) { return Row(3, FirstBallColumn(cell), 3); }
};

TEST_F(GameDriverTest, PerfectGame) {
  for (int i = 0; i < 12; ++i) Strike();
  PlayGameBalls();
  const GameState& g = Game();
  EXPECT_TRUE(g.GameOver);
  EXPECT_EQ(g.Total[10], 300);
  EXPECT_EQ(CurrentPlayer().Strikes, 12);
  EXPECT_EQ(CurrentPlayer().Balls, 12);
  EXPECT_EQ(CurrentPlayer().Games, 1);
  EXPECT_EQ(CurrentPlayer().Gutters, 0);
  EXPECT_EQ(Flags().GameStrikeCount, 12);
  EXPECT_TRUE(g.GameCounted);
  EXPECT_EQ(GamesLeftNow(), 2);
  EXPECT_TRUE(keyboard.Empty());
  for (int cell = 1; cell <= 12; ++cell) EXPECT_EQ(Marks(cell), "  X") << cell;
  EXPECT_EQ(Row(5, 61, 3), "300");
}

TEST_F(GameDriverTest, GutterGame) {
  for (int i = 0; i < 20; ++i) Gutter();
  PlayGameBalls();
  const GameState& g = Game();
  EXPECT_TRUE(g.GameOver);
  EXPECT_EQ(g.Total[10], 0);
  EXPECT_EQ(CurrentPlayer().Balls, 20);
  EXPECT_EQ(CurrentPlayer().Gutters, 20);
  EXPECT_EQ(CurrentPlayer().Strikes, 0);
  EXPECT_TRUE(keyboard.Empty());
  for (int cell = 1; cell <= 10; ++cell) EXPECT_EQ(Marks(cell), "- -") << cell;
  EXPECT_EQ(clock.ms, 20 * (17 * kCurveMs + 500));
}

// The second ball sees the pins the first left: a gutter, then all ten from column 17 at
// curve 31 is a spare; five pins then a gutter an open frame.
TEST_F(GameDriverTest, SecondBallsBuildOnTheFirst) {
  Gutter();
  Throw(17, 31, {0, 0, 0, 0});
  Throw(11, 34, {0, 0, 0, 1});  // 1 2 3 5 9
  Gutter();
  for (int i = 0; i < 16; ++i) Gutter();
  PlayGameBalls();
  const GameState& g = Game();
  EXPECT_TRUE(g.GameOver);
  EXPECT_TRUE(g.Spare[1]);
  EXPECT_EQ(g.FirstBall[2], 5);
  EXPECT_EQ(g.FrameDown[2], 5);
  EXPECT_EQ(g.Total[1], 15);
  EXPECT_EQ(g.Total[2], 20);
  EXPECT_EQ(g.Total[10], 20);
  EXPECT_EQ(CurrentPlayer().Spares, 1);
  EXPECT_EQ(Flags().GameSpareCount, 1);
  EXPECT_EQ(CurrentPlayer().Gutters, 18);
  EXPECT_EQ(Marks(1), "- /");
  EXPECT_EQ(Marks(2), "5 -");
  EXPECT_EQ(Row(5, 26, 2), "15");
  EXPECT_EQ(Row(5, 30, 2), "20");
  EXPECT_TRUE(keyboard.Empty());
}

// A busy month: the counters stop at 32767 (as TotalPins and HighGame do) and never wrap to
// a negative figure on V and the boards.  Each game takes the counters it raises past the top.
class FullCountersTest;
struct FullCountersCase {
  const char* name;
  void (FullCountersTest::*throws)();
  int16_t strikes, spares, gutters;  // after the game
};
// A failing case is named in the message, not shown as its bytes.
void PrintTo(const FullCountersCase& c, std::ostream* os) { *os << c.name; }

class FullCountersTest : public GameDriverTest, public ::testing::WithParamInterface<FullCountersCase> {
 public:
  void PerfectGame() {
    for (int i = 0; i < 12; ++i) Strike();
  }
  void SpareThenGutters() {
    Gutter();
    Throw(17, 31, {0, 0, 0, 0});
    for (int i = 0; i < 18; ++i) Gutter();
  }
};

TEST_P(FullCountersTest, StopAt32767) {
  PlayerRecord& p = CurrentPlayer();
  p.Balls = 32760, p.Gutters = 32760, p.Strikes = 32760, p.Spares = 32767, p.Games = 32767;
  (this->*GetParam().throws)();
  PlayGameBalls();
  ASSERT_TRUE(Game().GameOver);
  EXPECT_EQ(p.Balls, 32767);
  EXPECT_EQ(p.Games, 32767);
  EXPECT_EQ(p.Strikes, GetParam().strikes);
  EXPECT_EQ(p.Spares, GetParam().spares);
  EXPECT_EQ(p.Gutters, GetParam().gutters);
}

INSTANTIATE_TEST_SUITE_P(
    Games, FullCountersTest,
    ::testing::Values(FullCountersCase{"PerfectGame", &FullCountersTest::PerfectGame, 32767, 32767, 32760},
                      FullCountersCase{"SpareThenGutters", &FullCountersTest::SpareThenGutters, 32760, 32767, 32767}),
    [](const auto& c) { return std::string(c.param.name); });

// The sysop's keyboard as the throw reads it, noting the local screen as it stood when the
// first key of the second ball was taken: the game screen after the first ball's strike.
class NotingKeyboard final : public LocalKeyboard {
 public:
  explicit NotingKeyboard(testing::TimedKeyboard& keys) : keys_(keys) {}
  bool KeyWaiting() override { return keys_.KeyWaiting(); }
  int ReadKey() override {
    if (keys_.taken.size() == kKeysABall && keys_.KeyWaiting()) afterFirstBall = LocalConsole().screen;
    return keys_.ReadKey();
  }
  WaitHandle InputHandle() const override { return keys_.InputHandle(); }
  static constexpr size_t kKeysABall = 8;  // six steps right, the space that rolls, the bar's stop
  Screen afterFirstBall;

 private:
  testing::TimedKeyboard& keys_;
};

// The game screen whole, every cell's glyph and colour, after a strike in the first frame,
// with the player panel as a game started from the menu shows it.
TEST_F(GameDriverTest, GameScreenAfterAStrikeMatchesItsGolden) {
  Supervision() = SupervisionState{};  // the status row drawn afresh, whatever ran before
  Caller().FirstName = "Zed";
  Caller().LastName = "Lane";
  Caller().MinutesLeft = 60;
  CurrentPlayer().HighGame = 187;
  CurrentPlayer().Average = 142;
  DrawTemplate(TemplateId::MainScreen);
  DrawTemplate(TemplateId::TitleOverlay);
  for (int row = 8; row <= 10; ++row) {  // the menu box gives way, as for a game from the menu
    DoorSetColorAt(15, 7, {.row = row, .col = 48});
    DoorWrite(std::string(29, ' '));
  }
  ShowPlayerPanel();
  NotingKeyboard noting(keyboard);
  SetLocalKeyboard(&noting);
  for (int i = 0; i < 12; ++i) Strike();
  PlayGameBalls();
  SetLocalKeyboard(&keyboard);
  EXPECT_EQ(Game().Total[10], 300);
  EXPECT_TRUE(test::MatchesGolden(noting.afterFirstBall, "game/golden/game_after_strike.txt"));
}

}  // namespace
}  // namespace lnr
