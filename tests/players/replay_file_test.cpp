/*
 * Checks how the replay file is coded, which games stay in it, which of them a caller is shown,
 * and the calls that do this on disk. The functions that work on plain vectors are pinned first
 * with fixed scores, then serve as the yardstick for the calls that read and write the file. A
 * test that touches the disk makes a ScratchDir, installs a FakeClock through SetDoorClock, and
 * passes null there before the fake clock goes out of scope.
 */
#include "players/replay_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "door/clock.h"
#include "support/fake_clock.h"
#include "support/scratch_dir.h"

namespace lnr {
namespace {

GameRecord Game(const char* owner, int score, int year = 2027, int month = 1, int day = 4) {
  GameRecord r;
  r.owner = owner;
  r.shown = owner;
  r.score = static_cast<int16_t>(score);
  r.year = static_cast<uint16_t>(year);
  r.month = static_cast<uint8_t>(month);
  r.day = static_cast<uint8_t>(day);
  // A record needs something in Balls to be encoded, so a game made here can always be written;
  // the one test that wants the opposite clears the list itself.
  r.Balls = {{0x01020304, 5, {{'6', 1}, {' ', 3}}}};
  return r;
}

std::vector<int> Scores(const std::vector<GameRecord>& records) {
  std::vector<int> out;
  for (const auto& r : records) out.push_back(r.score);
  return out;
}

TEST(ReplayFileTest, EntriesRoundTripAndAReaderStopsAtTheFirstBadOne) {
  const std::vector<GameRecord> games = {Game("ANN", 200), Game("BOB", 150), Game("CYD", 90)};
  const std::string bytes = EncodeReplayFile(games);
  // The length is given because the head ends in a zero byte, which a plain C string would drop.
  // The byte at index 6 is the version, the one badVersion changes below.
  EXPECT_EQ(bytes.substr(0, kReplayFileHeadBytes), std::string("LNRRPL\x01\0", 8));
  EXPECT_EQ(DecodeReplayFile(bytes), games);
  // The three games differ only in score and in owners of equal length, so their entries are
  // equally long and a third of what follows the head is one entry.
  const size_t entry = (bytes.size() - kReplayFileHeadBytes) / 3;
  EXPECT_EQ(entry, EncodeGameRecord(games[0]).size() + kReplayEntryExtraBytes);

  struct Case {
    const char* name;
    std::string bytes;
    size_t kept;
  };
  std::string flipped = bytes, badLength = bytes, zeroLength = bytes, badVersion = bytes;
  // One changed bit costs the second game and the third as well, though the third is intact: the
  // reader does not look for a good entry after a bad one.
  flipped[kReplayFileHeadBytes + entry + 10] ^= 0x40;    // inside the second record
  badLength[kReplayFileHeadBytes + 2 * entry] = '\xFF';  // the third's length
  // The length takes two bytes, so both are cleared. An entry of length zero ends the reading at
  // once, and the two good games behind it are not returned.
  zeroLength[kReplayFileHeadBytes] = zeroLength[kReplayFileHeadBytes + 1] = 0;
  badVersion[6] = 2;
  const Case cases[] = {
      {"whole", bytes, 3},
      {"torn last entry", bytes.substr(0, bytes.size() - 1), 2},
      {"checksum fails", flipped, 1},
      {"length past the end", badLength, 2},
      {"empty entry", zeroLength, 0},
      {"another version", badVersion, 0},
      {"no head", bytes.substr(0, 5), 0},
      {"another file", "PLAYER  DATA", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeReplayFile(c.bytes).size(), c.kept) << c.name;
}

TEST(ReplayFileTest, KeepsTheMonthsBestTenAndEachPlayersBest) {
  std::vector<GameRecord> kept;
  // Twelve games of ANN from 100 up, then BOB's and CY's below all of them.
  for (int i = 0; i < 12; ++i) kept = KeepReplays(kept, Game("ANN", 100 + i), 2027, 1);
  // Owners are matched without regard to case: "bob" and "BOB" are one player, so the 60 replaces
  // the 50 instead of standing beside it.
  kept = KeepReplays(kept, Game("bob", 50), 2027, 1);
  kept = KeepReplays(kept, Game("BOB", 60), 2027, 1);
  kept = KeepReplays(kept, Game("CY", 10), 2027, 1);
  // ANN's 100 and 101 are pushed out by her ten better games. The 60 and the 10 are below the ten
  // too, but stay as the best of their own players.
  EXPECT_EQ(Scores(kept), (std::vector<int>{111, 110, 109, 108, 107, 106, 105, 104, 103, 102, 60, 10}));

  const ReplayChoices bob = ChooseReplays(kept, "Bob", 2027, 1);
  EXPECT_EQ(Scores(bob.best), (std::vector<int>{111, 110, 109, 108, 107, 106, 105, 104, 103, 102}));
  EXPECT_EQ(Scores(bob.own), (std::vector<int>{60}));
  EXPECT_TRUE(bob.lastMonth.empty());
  EXPECT_TRUE(ChooseReplays(kept, "ANN", 2027, 1).own.empty());  // already among the best
}

// The month turns: the first game of February keeps January's high game and nothing else of
// it, and a month later that game is gone.
TEST(ReplayFileTest, TheMonthTurnKeepsLastMonthsHighGame) {
  std::vector<GameRecord> kept;
  kept = KeepReplays(kept, Game("ANN", 180, 2027, 1, 3), 2027, 1);
  kept = KeepReplays(kept, Game("BOB", 220, 2027, 1, 9), 2027, 1);
  kept = KeepReplays(kept, Game("CY", 99, 2027, 1, 20), 2027, 1);
  kept = KeepReplays(kept, Game("ANN", 130, 2027, 2, 1), 2027, 2);
  // This month's games come before last month's high game, so 130 stands ahead of 220; the list is
  // not sorted by score alone.
  EXPECT_EQ(Scores(kept), (std::vector<int>{130, 220}));
  const ReplayChoices feb = ChooseReplays(kept, "ANN", 2027, 2);
  EXPECT_EQ(Scores(feb.best), (std::vector<int>{130}));
  ASSERT_EQ(feb.lastMonth.size(), 1u);
  EXPECT_EQ(feb.lastMonth[0].owner, "BOB");
  kept = KeepReplays(kept, Game("CY", 70, 2027, 3, 2), 2027, 3);
  EXPECT_EQ(Scores(kept), (std::vector<int>{70, 130}));
  // Over the year's end too.
  kept = KeepReplays({Game("ANN", 150, 2026, 12, 31)}, Game("BOB", 40, 2027, 1, 1), 2027, 1);
  EXPECT_EQ(Scores(ChooseReplays(kept, "", 2027, 1).lastMonth), (std::vector<int>{150}));
}

TEST(ReplayFileTest, KeepReplayWritesTheFileBesideThePlayerFile) {
  test::ScratchDir dir;
  test::FakeClock clock;
  clock.now.year = 2027;
  clock.now.month = 1;
  SetDoorClock(&clock);
  // KeepReplay is given no month; it takes the current one from the door clock, which is why the
  // clock is set first.
  KeepReplay(Game("ANN", 120));
  KeepReplay(Game("BOB", 140));
  SetDoorClock(nullptr);
  EXPECT_EQ(Scores(ReadReplays()), (std::vector<int>{140, 120}));
}

// The door keeps a game without decoding the whole file at once: what it writes is what the
// rules above make of the file's games, and a caller's choices are those of the whole file.
TEST(ReplayFileTest, TheFileKeptAndChosenFromIsWhatTheRulesMakeOfItsGames) {
  std::vector<GameRecord> many;  // the file at its cap, every game its bowler's best
  // Each game has its own owner, so none is dropped as a player's lesser game. Game 30, for
  // example, is P30 with 30 pins on the 3rd; the remainder by 28 keeps the day within January.
  for (int i = 0; i < static_cast<int>(kReplayKeptMax); ++i)
    many.push_back(Game(("P" + std::to_string(i)).c_str(), i % 300, 2027, 1, 1 + i % 28));
  // Out of score order on purpose of the cases: for month 1 the December games are last month's,
  // for month 2 the January ones are, and DEE's March game is later than both.
  std::vector<GameRecord> mixed = {Game("ANN", 180, 2026, 12, 3), Game("BOB", 220, 2026, 12, 9),
                                   Game("CY", 99, 2027, 1, 20),   Game("ANN", 130, 2027, 1, 2),
                                   Game("ann", 150, 2027, 1, 5),  Game("DEE", 40, 2027, 3, 1)};
  GameRecord noBalls = Game("EVE", 300);
  noBalls.Balls.clear();  // does not fit a record: ranked, never written
  // Cutting three bytes off the end spoils DEE's entry, so that case starts from the five games
  // before it.
  const std::string torn = EncodeReplayFile(mixed);
  struct Case {
    const char* name;
    std::optional<std::string> file;
    GameRecord added;
    int month;
  };
  const Case cases[] = {
      {"no file", std::nullopt, Game("ANN", 120), 1},
      {"another file", std::string("PLAYER  DATA"), Game("ANN", 120), 1},
      {"the month's games, last month's and a later one", EncodeReplayFile(mixed), Game("BOB", 150), 1},
      {"the month turns", EncodeReplayFile(mixed), Game("CY", 70, 2027, 2, 1), 2},
      {"a torn last entry", torn.substr(0, torn.size() - 3), Game("ANN", 10), 1},
      {"a game that fits no record", EncodeReplayFile(mixed), noBalls, 1},
      {"the file at its cap", EncodeReplayFile(many), Game("NEW", 250), 1},
      {"at its cap, a game below all", EncodeReplayFile(many), Game("NEW", 0, 2027, 1, 28), 1},
  };
  for (const Case& c : cases) {
    test::ScratchDir dir;
    test::FakeClock clock;
    clock.now.year = 2027;
    clock.now.month = c.month;
    SetDoorClock(&clock);
    if (c.file) test::WriteBytes(kReplayFile, *c.file);
    const std::vector<GameRecord> before = c.file ? DecodeReplayFile(*c.file) : std::vector<GameRecord>{};
    for (const char* owner : {"", "Ann", "BOB", "P7", "nobody"}) {
      // The choices are compared before KeepReplay runs, while the file still holds the games in
      // before.
      const ReplayChoices want = ChooseReplays(before, owner, 2027, c.month),
                          got = ReadReplayChoices(owner, 2027, c.month);
      EXPECT_EQ(got.best, want.best) << c.name << ", " << owner;
      EXPECT_EQ(got.own, want.own) << c.name << ", " << owner;
      EXPECT_EQ(got.lastMonth, want.lastMonth) << c.name << ", " << owner;
    }
    KeepReplay(c.added);
    SetDoorClock(nullptr);
    // Comparing bytes checks the order of the games as well as which were kept.
    EXPECT_EQ(test::ReadBytes(kReplayFile), EncodeReplayFile(KeepReplays(before, c.added, 2027, c.month))) << c.name;
  }
}

TEST(ReplayFileTest, AGameThatJoinsNoKeptPlaceLeavesTheFileUnwritten) {
  test::ScratchDir dir;
  test::FakeClock clock;
  clock.now.year = 2027;
  clock.now.month = 1;
  SetDoorClock(&clock);
  const char* owners[] = {"ANN", "BOB", "CAT", "DAN", "EVE", "FAY", "GUS", "HAL", "IDA", "JOE"};
  for (int i = 0; i < 10; ++i) KeepReplay(Game(owners[i], 200 + i));
  // A kept game puts a new file in place of the old one, so a changed inode number shows a write;
  // KIM's game below confirms it. With no file the result is 0.
  auto inode = [] {
    struct stat st {};
    return stat("REPLAYS.DAT", &st) == 0 ? st.st_ino : 0;
  };
  const auto before = inode();
  KeepReplay(Game("ANN", 10));  // neither in the best ten nor ANN's best
  EXPECT_EQ(inode(), before);
  KeepReplay(Game("KIM", 10));  // a new bowler's first game is kept
  EXPECT_NE(inode(), before);
  SetDoorClock(nullptr);
  EXPECT_EQ(ReadReplays().size(), 11u);
}

}  // namespace
}  // namespace lnr
