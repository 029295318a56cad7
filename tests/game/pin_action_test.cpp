/*
 * Checks which pins a throw fells, given the ball number, the start column, the curve and four
 * random draws. Rule text is parsed into entries for curve ranges, each holding steps that run in
 * order and mark pins in PinHit, while PinDown keeps the pins that fell before this ball. Most
 * tests build a GameState of their own, set the draws by hand and apply the rule or the steps
 * directly. The last two go through PinAction, which seeds, draws and works on the shared Game(),
 * so they reset that state when they finish.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/pin_action.h"
#include "game/pin_table.h"
#include "throw_fakes.h"

namespace lnr {
namespace {

using Pins = std::vector<int>;

// Leaves the draws unset, so SetDraws has to follow before a rule is applied directly; PinAction
// makes its own draws.
GameState Fresh(int ball, int column, int curve, const Pins& down = {}) {
  GameState g;
  g.Ball = static_cast<int16_t>(ball);
  g.StartColumn = static_cast<uint8_t>(column);
  g.Curve = static_cast<int16_t>(curve);
  for (int p : down) g.PinDown[p] = true;
  return g;
}

// The values are those the rule text names after T, A, B and C: 1 to 3 for the first and 1 or 2
// for the others.
void SetDraws(GameState& g, int t, int a, int b, int c) {
  g.Rand3 = static_cast<int16_t>(t);
  g.RandA = static_cast<int16_t>(a);
  g.RandB = static_cast<int16_t>(b);
  g.RandC = static_cast<int16_t>(c);
}

// Collects in ascending order, which the expected lists must follow. A pin that was already down
// is included if a step names it, so this is not the number of pins scored.
Pins Hit(const GameState& g) {
  Pins p;
  for (int i = 1; i <= 10; ++i)
    if (g.PinHit[i]) p.push_back(i);
  return p;
}

// A pin stands only if neither an earlier ball nor this one took it.
Pins Standing(const GameState& g) {
  Pins p;
  for (int i = 1; i <= 10; ++i)
    if (!g.PinHit[i] && !g.PinDown[i]) p.push_back(i);
  return p;
}

// Runs `check` for every one of the 24 combinations of the four draws on a fresh throw.
int CountCombinations(int ball, int column, int curve, const Pins& down,
                      const std::function<bool(const GameState&)>& check) {
  int count = 0;
  testing::ScriptedRandom random;
  for (int t = 1; t <= 3; ++t)
    for (int a = 1; a <= 2; ++a)
      for (int b = 1; b <= 2; ++b)
        for (int c = 1; c <= 2; ++c) {
          // A new state for each combination, since hits and the memory of a seen split would
          // otherwise carry over into the next one.
          GameState g = Fresh(ball, column, curve, down);
          SetDraws(g, t, a, b, c);
          ApplyPinRule(g, random);
          if (check(g)) ++count;
        }
  return count;
}

// The message is built only when the check fails, so front() is not called on an empty list.
TEST(PinTable, EveryRowOfBothLayersParses) { EXPECT_TRUE(PinTableErrors().empty()) << PinTableErrors().front(); }

// The windows are a separate table; holding the parsed entries against it catches a slip
// in a curve range.  Entries must also run in order without gaps or overlaps.
TEST(PinTable, EntriesCoverExactlyTheWindowOfEachRow) {
  struct Window {
    int first, last;
  };
  const Window firstBall[17] = {{35, 42}, {34, 42}, {34, 42}, {34, 41}, {33, 40}, {32, 40},
                                {32, 39}, {32, 38}, {32, 37}, {31, 37}, {30, 36}, {29, 36},
                                {28, 36}, {28, 34}, {27, 34}, {26, 34}, {26, 33}};
  for (int ball = 1; ball <= 2; ++ball) {
    for (int column = 3; column <= 19; ++column) {
      SCOPED_TRACE("ball " + std::to_string(ball) + " column " + std::to_string(column));
      Window w = firstBall[column - 3];
      // On the second ball the middle column accepts one more curve on either side than the 32 to
      // 37 of the first; the other columns share their window between both balls.
      if (ball == 2 && column == 11) w = {31, 38};
      const PinRow& row = PinTableRow(ball, column);
      ASSERT_FALSE(row.empty());
      EXPECT_EQ(row.front().firstCurve, w.first);
      EXPECT_EQ(row.back().lastCurve, w.last);
      // Each entry must start right after the one before it ends, so together with the two outer
      // ends every curve in the window belongs to exactly one entry.
      for (size_t i = 1; i < row.size(); ++i) EXPECT_EQ(row[i].firstCurve, row[i - 1].lastCurve + 1);
      // A curve just outside the window has no entry, and the lookup answers with a null pointer.
      EXPECT_EQ(FindPinEntry(ball, column, w.first - 1), nullptr);
      EXPECT_EQ(FindPinEntry(ball, column, w.last + 1), nullptr);
    }
  }
}

// All ten pins stand for a first ball: its conditions look only at the draws, and each is
// one test, two or three joined by "&", or two alternatives; it never ends an entry early.
TEST(PinTable, FirstBallLayerLooksOnlyAtTheDraws) {
  for (int column = 3; column <= 19; ++column)
    for (const PinEntry& entry : PinTableRow(1, column))
      for (const PinStep& step : entry.steps) {
        SCOPED_TRACE("column " + std::to_string(column) + " curve " + std::to_string(entry.firstCurve));
        EXPECT_EQ(step.kind, PinStepKind::Fell);
        // The outer list holds the alternatives joined by "/", the inner ones the tests joined by
        // "&".
        const auto& anyOf = step.when.anyOf;
        EXPECT_LE(anyOf.size(), 2u);
        for (const auto& all : anyOf) {
          // With two alternatives each may hold a single test; without a choice up to three may be
          // joined. These are upper limits, so a step without a condition passes as well.
          EXPECT_LE(all.size(), anyOf.size() == 2 ? 1u : 3u);
          for (const PinTest& t : all)
            EXPECT_TRUE(t.kind == PinTestKind::Rand3 || t.kind == PinTestKind::RandA || t.kind == PinTestKind::RandB ||
                        t.kind == PinTestKind::RandC);
        }
      }
}

TEST(PinTable, CurveOutsideTheWindowFellsNothingOnEitherBall) {
  testing::ScriptedRandom random;
  for (int ball = 1; ball <= 2; ++ball)
    for (int curve : {26, 42}) {
      // column 3 has no left curves, column 19 no right curves
      int column = curve == 26 ? 3 : 19;
      GameState g = Fresh(ball, column, curve);
      SetDraws(g, 1, 1, 1, 1);
      ApplyPinRule(g, random);
      EXPECT_EQ(Hit(g), Pins{});
    }
}

// Rule text, the pins already down, the four draws, and the pins that the steps should mark.
struct StepCase {
  const char* name;
  const char* steps;
  Pins down;
  int t, a, b, c;
  Pins hit;
};

// In the conditions s and d ask about PinDown, h about pins hit earlier in the same run. Take "7;
// if s7&d8&C1: [9; 10 if T3]; 6" with pin 8 down, T = 3 and C = 1: pin 7 is hit, yet s7 still
// holds because it was not down before the ball. So 9 and 10 fall, and then 6. For the same reason
// "4 7; stop if d4/C2; 9" does not stop on a pin 4 it has just hit.
TEST(PinSteps, EveryStepFormDoesWhatItSays) {
  const StepCase cases[] = {
      {"plain pins", "4 7", {}, 1, 1, 1, 1, {4, 7}},
      {"the dash fells nothing", "\xE2\x80\x94; 7 if B2", {}, 1, 1, 1, 1, {}},
      {"all", "all", {}, 1, 1, 1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"if holds", "8 if B2", {}, 1, 1, 2, 1, {8}},
      {"if fails", "8 if B2", {}, 1, 1, 1, 1, {}},
      {"several pins under one if", "5 8 if C2", {}, 1, 1, 1, 2, {5, 8}},
      {"every draw letter", "1 if T3; 2 if A2; 3 if B1; 4 if C2", {}, 3, 2, 2, 1, {1, 2}},
      {"stop if by a down pin", "4 7; stop if d4/C2; 9", {4}, 1, 1, 1, 1, {4, 7}},
      {"stop if by a draw", "4 7; stop if d4/C2; 9", {}, 1, 1, 1, 2, {4, 7}},
      {"stop if not taken", "4 7; stop if d4/C2; 9", {}, 1, 1, 1, 1, {4, 7, 9}},
      {"if-stop taken ends the entry", "if T2: 10, stop; 9", {}, 2, 1, 1, 1, {10}},
      {"if-stop not taken goes on", "if T2: 10, stop; 9", {}, 1, 1, 1, 1, {9}},
      {"bracket taken, then goes on", "7; if s7&d8&C1: [9; 10 if T3]; 6", {8}, 3, 1, 1, 1, {6, 7, 9, 10}},
      {"bracket inner if fails", "7; if s7&d8&C1: [9; 10 if T3]; 6", {8}, 1, 1, 1, 1, {6, 7, 9}},
      {"bracket not taken", "7; if s7&d8&C1: [9; 10 if T3]; 6", {}, 3, 1, 1, 1, {6, 7}},
      {"& before /: first pair", "7 if s2&s4/s8&B2", {}, 1, 1, 1, 1, {7}},
      {"& before /: second pair", "7 if s2&s4/s8&B2", {2}, 1, 1, 2, 1, {7}},
      {"& before /: neither pair", "7 if s2&s4/s8&B2", {4}, 1, 1, 1, 1, {}},
      {"standing is not down", "6 if s3", {3}, 1, 1, 1, 1, {}},
      {"hit by an earlier step", "5; 6 if h5", {}, 1, 1, 1, 1, {5, 6}},
      {"hit only counts earlier steps", "6 if h5; 5", {}, 1, 1, 1, 1, {5}},
      {"a down pin is not hit", "6 if h5", {5}, 1, 1, 1, 1, {}},
      {"a felled pin that was down stays", "4 7", {4}, 1, 1, 1, 1, {4, 7}},
  };
  for (const StepCase& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<PinStep> steps;
    std::string error;
    ASSERT_TRUE(ParsePinSteps(k.steps, steps, error)) << error;
    GameState g = Fresh(2, 11, 34, k.down);
    SetDraws(g, k.t, k.a, k.b, k.c);
    // The steps are handed over directly, so no table lookup takes part and the column and curve
    // in the state do not select anything.
    RunPinSteps(steps, g);
    EXPECT_EQ(Hit(g), k.hit);
  }
}

// Each text breaks one form: a pin above 10, a draw out of its range, an if without a stop or
// bracket, a missing colon, a bracket left open. The parser must both return false and say why.
TEST(PinSteps, UnreadableTextIsRefused) {
  const char* bad[] = {"4 7; 8 if",     "11",     "if T2: 10", "8 if B3", "8 if T4", "if T2 10, stop",
                       "if T2: [9; 10", "stop 4", "8 if s11",  "4 x 7"};
  for (const char* text : bad) {
    std::vector<PinStep> steps;
    std::string error;
    EXPECT_FALSE(ParsePinSteps(text, steps, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  PinRow row;
  std::string error;
  EXPECT_FALSE(ParsePinRow("35-36 4 7", row, error));
  EXPECT_FALSE(ParsePinRow("36-35: 4 7", row, error));
  // The two bytes are a middle dot in UTF-8, which separates entries. An entry may name a single
  // curve in place of a range. Exactly two entries come out although the same row went through two
  // refused parses before.
  EXPECT_TRUE(ParsePinRow("35-36: 4 7 \xC2\xB7 37: 2", row, error)) << error;
  ASSERT_EQ(row.size(), 2u);
  EXPECT_EQ(row[1].firstCurve, 37);
}

// Unlike StepCase this names ball, column and curve, so the table lookup is tested along with the
// steps.
struct EntryCase {
  const char* name;
  int ball, column, curve;
  Pins down;
  int t, a, b, c;
  Pins hit;
};

// A sample of entries of both layers, worked out by hand from the rows.
TEST(PinTable, SampleEntries) {
  // Several neighbouring cases differ in one input to single out one condition. For the second
  // ball at column 3, curve 35, with only 4, 7, 8 and 9 standing, C = 1 fells all four and C = 2
  // leaves the 9; with the 4 down as well, just 4 and 7 of the rule remain, of which the 4 is
  // already gone.
  const EntryCase cases[] = {
      {"1st col 3 curve 36, B2 T3", 1, 3, 36, {}, 3, 1, 2, 1, {4, 7, 8, 9}},
      {"1st col 11 curve 34, all conditions", 1, 11, 34, {}, 3, 2, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"1st col 11 curve 34, T3 B1 C1", 1, 11, 34, {}, 3, 1, 1, 1, {1, 2, 3, 4, 5, 7, 9, 10}},
      {"1st col 5 curve 38, T1/C2 by C", 1, 5, 38, {}, 2, 1, 1, 2, {1, 2, 3, 4, 5, 6, 8, 9}},
      {"1st col 19 curve 32", 1, 19, 32, {}, 3, 1, 2, 1, {6, 8, 9, 10}},
      {"1st col 4 curve 34 dash", 1, 4, 34, {}, 1, 1, 1, 1, {}},
      {"2nd col 3 curve 35, 4 standing, C1", 2, 3, 35, {1, 2, 3, 5, 6, 10}, 1, 1, 1, 1, {4, 7, 8, 9}},
      {"2nd col 3 curve 35, 4 standing, C2", 2, 3, 35, {1, 2, 3, 5, 6, 10}, 1, 1, 1, 2, {4, 7, 8}},
      {"2nd col 3 curve 35, 4 down", 2, 3, 35, {1, 2, 3, 4, 5, 6, 10}, 1, 1, 1, 1, {4, 7}},
      {"2nd col 3 curve 37, if T2 10 stop", 2, 3, 37, {1}, 2, 1, 1, 1, {2, 4, 7, 8, 9, 10}},
      {"2nd col 4 curve 34, bracket", 2, 4, 34, {8}, 3, 1, 1, 1, {7, 9, 10}},
      {"2nd col 4 curve 34, stopped by s8", 2, 4, 34, {}, 3, 1, 2, 1, {7, 8}},
      {"2nd col 4 curve 34, to the end", 2, 4, 34, {8}, 3, 1, 1, 2, {7, 9, 10}},
      {"2nd col 7 curve 33, T2", 2, 7, 33, {}, 2, 1, 1, 1, {7}},
      {"2nd col 7 curve 33, T1", 2, 7, 33, {}, 1, 1, 1, 1, {}},
      {"2nd col 17 curve 31, full rack", 2, 17, 31, {}, 1, 1, 1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"2nd col 17 curve 31, head pin down", 2, 17, 31, {1}, 1, 1, 1, 1, {1, 3, 5, 6, 7, 8, 9, 10}},
      {"2nd col 15 curve 35, if-stop", 2, 15, 35, {}, 1, 1, 1, 1, {9, 10}},
  };
  testing::ScriptedRandom random;
  for (const EntryCase& k : cases) {
    SCOPED_TRACE(k.name);
    GameState g = Fresh(k.ball, k.column, k.curve, k.down);
    SetDraws(g, k.t, k.a, k.b, k.c);
    ApplyPinRule(g, random);
    EXPECT_EQ(Hit(g), k.hit);
  }
}

TEST(PinTable, StraightBallFromTheMiddleNeverFellsAllTen) {
  // Some pin is left in all 24 combinations. T3 A2 B2 C1 leaves the 10, and T3 A1 B1 C1 leaves the
  // 6 and the 8.
  EXPECT_EQ(CountCombinations(1, 11, 34, {}, [](const GameState& g) { return Standing(g).empty(); }), 0);
}

TEST(PinTable, SevenTenSplitConversions) {
  const Pins split = {1, 2, 3, 4, 5, 6, 8, 9};
  auto converted = [](const GameState& g) { return g.PinHit[7] && g.PinHit[10]; };
  // With only 7 and 10 standing, a conversion needs both hit by this ball. Curve 31 manages it in
  // 8 of the 24 combinations, a third, while the straight ball never does.
  EXPECT_EQ(CountCombinations(2, 11, 31, split, converted), 8);
  EXPECT_EQ(CountCombinations(2, 11, 34, split, converted), 0);
}

TEST(PinAction, ReseedsFromTheTimeOfDayAndDrawsInOrder) {
  testing::ScopedFakes fakes;
  fakes.clock.now.hour = 13;
  fakes.clock.now.minute = 45;
  fakes.clock.now.second = 7;
  fakes.clock.now.hundredths = 62;
  // Draws count from 0 and are stored plus 1, so 2, 1, 0, 1 become T3, A2, B1 and C2. That adds 5
  // and 9 to the pins of this entry but not the 10, which needs T2.
  fakes.random.Queue({2, 1, 0, 1});
  GameState& g = Game();
  g = Fresh(1, 3, 37);
  PinAction();
  ASSERT_EQ(fakes.random.seeds.size(), 1u);
  EXPECT_EQ(fakes.random.seeds[0], TimeOfDaySeed(fakes.clock.now));
  // Guards against a seed that ignores the time, which would still satisfy the comparison above.
  EXPECT_NE(TimeOfDaySeed(fakes.clock.now), TimeOfDaySeed(DateTime{}));
  EXPECT_EQ(fakes.random.ranges, (std::vector<int>{3, 2, 2, 2}));
  EXPECT_EQ(g.Rand3, 3);
  EXPECT_EQ(g.RandA, 2);
  EXPECT_EQ(g.RandB, 1);
  EXPECT_EQ(g.RandC, 2);
  // column 3 curve 37: 2 4 7 8; 5 if A2; 9 if B1; 10 if T2
  EXPECT_EQ(Hit(g), (Pins{2, 4, 5, 7, 8, 9}));

  // every throw reseeds
  fakes.clock.now.hundredths = 63;
  // The clock has moved on by a hundredth of a second, and the second throw must take its seed
  // from the new time.
  g = Fresh(1, 3, 37);
  PinAction();
  ASSERT_EQ(fakes.random.seeds.size(), 2u);
  EXPECT_EQ(fakes.random.seeds[1], TimeOfDaySeed(fakes.clock.now));
  g = GameState{};
}

// First ball, column 17, curve 31 with RandA = RandB = 1 leaves the 7-10 split once per game.
TEST(PinAction, SevenTenSplitAtMostOncePerGame) {
  testing::ScopedFakes fakes;
  GameState& g = Game();
  g = GameState{};
  auto throwIt = [&](std::initializer_list<int> draws) {
    // Only the pins are reset between throws. Assigning a new GameState here would also forget
    // SevenTenSeen, the one thing these throws have to share.
    for (int p = 1; p <= 10; ++p) g.PinHit[p] = g.PinDown[p] = false;
    g.Ball = 1;
    g.StartColumn = 17;
    g.Curve = 31;
    fakes.random.Queue(draws);
    PinAction();
    return Standing(g);
  };
  // draws: random(3), random(2) x3 (values 0-based), then the rule's random(10)
  EXPECT_EQ(throwIt({0, 1, 0, 0}), (Pins{10}));  // RandA 2: no split, nothing remembered
  EXPECT_FALSE(g.SevenTenSeen);
  EXPECT_EQ(throwIt({0, 0, 0, 0}), (Pins{7, 10}));
  // The first split is left standing and remembered without a fifth draw; from here on the same
  // throw asks for one to decide which of the two pins falls.
  EXPECT_TRUE(g.SevenTenSeen);
  EXPECT_EQ(throwIt({0, 0, 0, 0, 0}), (Pins{7}));   // random(10)+1 = 1, odd: the 10 falls
  EXPECT_EQ(throwIt({0, 0, 0, 0, 1}), (Pins{10}));  // 2, even: the 7 falls
  EXPECT_EQ(fakes.random.ranges.back(), 10);
  g.SevenTenSeen = false;  // a new game
  EXPECT_EQ(throwIt({0, 0, 0, 0}), (Pins{7, 10}));
  g = GameState{};
}

}  // namespace
}  // namespace lnr
