#include "game/replay.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "door/door_config.h"
#include "door/supervision.h"
#include "game/game_driver.h"
#include "game/game_state.h"
#include "game/program.h"
#include "game/scorecard.h"
#include "league/league_exchange.h"
#include "league/league_games.h"
#include "league/league_replays.h"
#include "players/player_record.h"
#include "players/playing_day.h"
#include "players/speed_files.h"
#include "support/scratch_dir.h"
#include "throw_fakes.h"

namespace lnr {
namespace {

// The door's generator, seeded as each ball's pin action seeds it.
class SeededRandom final : public Random {
 public:
  void Seed(uint32_t seed) override { engine_.seed(seed); }
  int Next(int n) override { return n <= 0 ? 0 : static_cast<int>(engine_() % static_cast<uint32_t>(n)); }

 private:
  std::minstd_rand engine_;
};

// Under the recorder (or the replay), notes the screen rows 1-24 as each ball's pin action
// begins, and moves the time of day on so that the next ball seeds afresh.
class ScreenAtEachBall final : public Random {
 public:
  ScreenAtEachBall(Random& inner, test::FakeClock& clock, std::mt19937& dice)
      : inner_(inner), clock_(clock), dice_(dice) {}
  void Seed(uint32_t seed) override {
    screens.push_back(Rows());
    clock_.now.second = static_cast<int>(dice_() % 60);
    clock_.now.hundredths = static_cast<int>(dice_() % 100);
    inner_.Seed(seed);
  }
  int Next(int n) override { return inner_.Next(n); }
  static std::string Rows() {
    std::string rows;
    const Screen& s = LocalConsole().screen;
    for (int row = 1; row <= 24; ++row)
      for (int col = 1; col <= 80; ++col) {
        rows += static_cast<char>(s.At(row, col).glyph);
        rows += static_cast<char>(s.At(row, col).attr);
      }
    return rows;
  }
  std::vector<std::string> screens;

 private:
  Random& inner_;
  test::FakeClock& clock_;
  std::mt19937& dice_;
};

// Where two screens first differ, as row, column, glyphs and attributes; empty when equal.
std::string FirstDifference(const std::string& a, const std::string& b) {
  for (size_t i = 0; i + 1 < a.size() && i + 1 < b.size(); i += 2)
    if (a[i] != b[i] || a[i + 1] != b[i + 1])
      return "row " + std::to_string(i / 160 + 1) + " column " + std::to_string(i % 160 / 2 + 1) + ": '" + a[i] + "' " +
             std::to_string(static_cast<uint8_t>(a[i + 1])) + " against '" + b[i] + "' " +
             std::to_string(static_cast<uint8_t>(b[i + 1]));
  return a.size() == b.size() ? "" : "sizes differ";
}

class ReplayTest : public testing::ThrowFixture {
 protected:
  void SetUp() override {
    ThrowFixture::SetUp();
    Caller().FirstName = "Zed";
    Caller().MinutesLeft = 2000;
  }

  // Keys for one ball: a few moves and lane keys, the release, and maybe the bar's stop.
  void TypeBall() {
    const char lane[] = {'4', '4', '6', '6', '6', 'C', 'R', 'Q', 'X'};
    const int extra = static_cast<int>(dice() % 6);
    for (int k = 0; k < extra; ++k) {
      const char key = lane[dice() % sizeof lane];
      // A ball's first key shows up after the previous ball's bar is over (its purges would
      // swallow it).
      keyboard.TypeAfter((k == 0 ? 400 : 0) + static_cast<int64_t>(dice() % 4) * 100, key);
      if (key == 'Q') keyboard.Type("N");
    }
    const bool straight = Config().StraightAllowed && dice() % 5 == 0;
    keyboard.TypeAfter(extra == 0 ? 400 : 100, straight ? '5' : ' ');
    if (!straight && dice() % 4 != 0) keyboard.TypeAfter(static_cast<int64_t>(dice() % 17) * kCurveMs + 5, ' ');
  }

  // Zed bowls a whole game drawing from `bowled`; what the game left typed is read away.
  std::optional<GameRecord> BowlZedsGame(Random& bowled) {
    CurrentPlayer().Name = "ZED LANE";
    GamesLeftNow() = 3;
    for (int ball = 0; ball < 21; ++ball) TypeBall();
    SetDoorRandom(&bowled);
    auto record = PlayGameBalls();
    while (!keyboard.Empty()) keyboard.ReadKey(), clock.ms += 1000;
    return record;
  }

  std::mt19937 dice{20270104};
};

// Random games bowled with random keys at random times, then bowled again from their
// records: the screen as every ball's pin action begins, the screen at the end (the card's
// Total filled) and the scorecard are the original's, cell for cell.
TEST_F(ReplayTest, ThousandRandomGamesReplayExactly) {
  for (int n = 0; n < 1000; ++n) {
    SCOPED_TRACE("game " + std::to_string(n));
    Config().StraightAllowed = dice() % 2 == 0;
    Config().CommentaryOn = dice() % 4 != 0;
    Config().PinStyleOne = dice() % 3 == 0;
    clock.now.hour = static_cast<int>(dice() % 24);
    clock.now.minute = static_cast<int>(dice() % 60);
    CurrentPlayer() = PlayerRecord{};
    CurrentPlayer().Name = "ZED LANE";
    CurrentPlayer().HighGame = static_cast<int16_t>(dice() % 301);
    CurrentPlayer().Average = static_cast<int16_t>(dice() % 301);
    GamesLeftNow() = 3;
    for (int ball = 0; ball < 21; ++ball) TypeBall();

    const DoorSession session = Session();
    const Console console = LocalConsole();
    SeededRandom bowled;
    ScreenAtEachBall original(bowled, clock, dice);
    SetDoorRandom(&original);
    ResetGameState();
    DrawFreshGameScreen();
    const auto record = PlayGameBalls();
    const GameState game = Game();
    ShowFinalScore(game.Total[10]);  // the end of the game, its Total filled as EndOfGame fills it
    const std::string end = ScreenAtEachBall::Rows();
    ASSERT_EQ(LocalConsole().screen.RowText(5).substr(73, 3).find(std::to_string(game.Total[10])), 0u);
    ASSERT_TRUE(record.has_value());
    ASSERT_TRUE(game.GameOver);
    ASSERT_EQ(record->score, game.Total[10]);
    ASSERT_LE(EncodeGameRecord(*record).size(), 500u);  // at most seven keys a ball here

    while (!keyboard.Empty()) keyboard.ReadKey(), clock.ms += 1000;  // the game's unused keys
    Session() = session;
    LocalConsole() = console;
    const PlayerRecord watcher = CurrentPlayer();
    const bool commentary = Config().CommentaryOn;
    SeededRandom again;
    ScreenAtEachBall replayed(again, clock, dice);
    SetDoorRandom(&replayed);
    const auto decoded = DecodeGameRecord(EncodeGameRecord(*record));
    ASSERT_TRUE(decoded.has_value());
    ASSERT_TRUE(BowlReplay(*decoded, 1 + static_cast<int>(n % 3)));
    ASSERT_EQ(replayed.screens.size(), original.screens.size());
    for (size_t b = 0; b < original.screens.size(); ++b)
      ASSERT_EQ(FirstDifference(replayed.screens[b], original.screens[b]), "") << "ball " << b;
    ASSERT_EQ(FirstDifference(ScreenAtEachBall::Rows(), end), "");
    ASSERT_EQ(Game().Total, game.Total);  // the caller's game is given back after the replay
    EXPECT_EQ(CurrentPlayer().Name, watcher.Name);
    EXPECT_EQ(CurrentPlayer().Balls, watcher.Balls);
    EXPECT_EQ(Config().CommentaryOn, commentary);
    EXPECT_EQ(&DoorRandom(), &replayed);
  }
}

// The watcher's key ends a replay at once; everything of theirs comes back.
TEST_F(ReplayTest, AKeyLeavesTheReplay) {
  Config().CommentaryOn = true;
  SeededRandom bowled;
  const auto record = BowlZedsGame(bowled);
  ASSERT_TRUE(record.has_value());

  CurrentPlayer().Name = "WATCHER";
  Config().CommentaryOn = false;
  const int64_t start = clock.ms;
  keyboard.TypeAfter(2000, 'Z');
  EXPECT_FALSE(BowlReplay(*record, 1));
  EXPECT_LT(clock.ms - start, 2200);
  EXPECT_TRUE(keyboard.Empty());
  EXPECT_EQ(CurrentPlayer().Name, "WATCHER");
  EXPECT_FALSE(Config().CommentaryOn);
  EXPECT_EQ(&DoorRandom(), &bowled);
}

// A door that ends during a replay (the watcher hangs up) saves the watcher's own record:
// the save hook gives back what the replay borrowed first.
TEST_F(ReplayTest, TheDoorEndingInAReplaySavesTheWatchersRecord) {
  test::ScratchDir dir;
  SeededRandom bowled;
  const auto record = BowlZedsGame(bowled);
  ASSERT_TRUE(record.has_value());

  CurrentPlayer().Name = "WATCHER";
  RegisterDoorHooks();
  const auto save = Hooks().SavePlayer;
  std::string saved;
  Hooks().SavePlayer = [&] {
    save();
    saved = CurrentPlayer().Name;
  };
  struct Ended {};
  SetProcessEnd([](int) { throw Ended{}; });
  ResetExitSequence();
  // The third ball's pin action: the line goes.
  struct HangUpAtThirdBall final : Random {
    explicit HangUpAtThirdBall(Random& r) : inner(r) {}
    void Seed(uint32_t s) override {
      if (++seeds == 3) DoorExit(0);
      inner.Seed(s);
    }
    int Next(int n) override { return inner.Next(n); }
    Random& inner;
    int seeds = 0;
  } hangUp(bowled);
  SetDoorRandom(&hangUp);
  EXPECT_THROW(BowlReplay(*record, 4), Ended);
  SetProcessEnd(nullptr);
  Hooks() = DoorHooks{};
  EXPECT_EQ(saved, "WATCHER");
  EXPECT_EQ(&DoorRandom(), &hangUp);
}

// A game bowled on one board goes out in its packet, on in the hub's league file to another
// board, which keeps it in LGBEST.DAT and lists it: bowled again there it is the game as it was,
// the screen as every ball's pin action begins, the screen at the end and the scorecard.
TEST_F(ReplayTest, ALeagueGameReplaysOnAnotherBoardAsItWasBowled) {
  test::ScratchDir dir;
  Config().CommentaryOn = true;
  Config().StraightAllowed = true;
  const DoorSession session = Session();
  const Console console = LocalConsole();
  SeededRandom bowled;
  ScreenAtEachBall original(bowled, clock, dice);
  ResetGameState();
  DrawFreshGameScreen();
  const auto record = BowlZedsGame(original);
  ASSERT_TRUE(record.has_value());
  const GameState game = Game();
  ShowFinalScore(game.Total[10]);
  const std::string end = ScreenAtEachBall::Rows();

  const LeagueSigner palace{{2, 250, 17, 0}, "the palace's key"}, hub{{2, 250, 1, 0}, "the hub's key"},
      zone{{2, 250, 18, 0}, "the zone's key"};
  LeaguePacket p;
  p.league = "Pin Masters";
  p.board = "The Pin Palace";
  p.address = palace.address;
  p.month = MonthText(record->year, record->month);
  p.sequence = 1;
  p.game = BestGameToSend({*record}, record->year, record->month);
  ASSERT_FALSE(p.game.empty());
  LeagueRead<LeaguePacket> atHub = DecodeLeaguePacket(EncodeLeaguePacket(p, palace.key), palace.key);
  ASSERT_TRUE(atHub.value) << atHub.error;
  LeagueFile f;
  f.league = p.league;
  f.hub = hub.address;
  f.month = p.month;
  f.sequence = 2;
  f.boards = {{palace.address, "The Pin Palace", 1, "2026-01-01 00:00", {}}};
  f.gamesSection = true;
  f.Games = {{palace.address, "The Pin Palace", atHub.value->game}};
  LeagueRead<LeagueFile> atZone = DecodeLeagueFile(EncodeLeagueFile(f, {hub, palace, zone}), zone);
  ASSERT_TRUE(atZone.value) << atZone.error;
  ASSERT_TRUE(
      WriteLeagueGamesFile(LeagueGames{atZone.value->month, atZone.value->sequence, atZone.value->Games}, zone));
  const std::optional<LeagueGames> kept = ReadLeagueGamesFile(zone);
  ASSERT_TRUE(kept.has_value());
  const std::vector<LeagueReplay> listed = LeagueReplayChoices(*kept);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].board, "The Pin Palace");
  const std::optional<GameRecord> picked = DecodeGameRecord(listed[0].record);
  ASSERT_TRUE(picked.has_value());
  EXPECT_EQ(*picked, *record);

  Session() = session;
  LocalConsole() = console;
  CurrentPlayer().Name = "WATCHER";
  SeededRandom again;
  ScreenAtEachBall replayed(again, clock, dice);
  SetDoorRandom(&replayed);
  ASSERT_TRUE(BowlReplay(*picked, 2));
  ASSERT_GE(original.screens.size(), 11u);
  ASSERT_EQ(replayed.screens.size(), original.screens.size());
  for (size_t b = 0; b < original.screens.size(); ++b)
    ASSERT_EQ(FirstDifference(replayed.screens[b], original.screens[b]), "") << "ball " << b;
  EXPECT_EQ(FirstDifference(ScreenAtEachBall::Rows(), end), "") << "the scorecard at the end";
  EXPECT_EQ(record->score, game.Total[10]);
}

}  // namespace
}  // namespace lnr
