#include "players/player_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <random>
#include <utility>

#include <map>
#include <set>

#include "door/clock.h"
#include "door/door_config.h"
#include "door/door_state.h"
#include "door/file_lookup.h"
#include "players/winners.h"
#include "support/fake_clock.h"
#include "support/scratch_dir.h"

namespace lnr {
namespace {

using test::Exists;
using test::ReadBytes;
using test::ScratchDir;
using test::WriteBytes;

PlayerRecord Sample() {
  PlayerRecord r;
  r.Name = "Ann Example";
  r.Alias = "Strike";
  r.LastPlayed = "03-07-2026";
  r.TotalPins = 0x1234;
  r.HighGame = 201;
  r.Average = -2;
  for (size_t d = 0; d < 31; ++d) r.GamesLeft[d] = static_cast<uint8_t>(d + 1);
  r.Games = 3;
  r.Spares = 0x0102;
  r.Strikes = 7;
  r.Gutters = 8;
  r.Balls = 32767;
  return r;
}

TEST(PlayerFile, RecordBytesSitAtTheirOffsets) {
  std::string bytes = EncodePlayerRecord(Sample());
  ASSERT_EQ(bytes.size(), 105u);
  std::string expected(105, '\0');
  auto put = [&](size_t at, std::string_view s) { expected.replace(at, s.size(), s); };
  // clang-format off
  put(0, "\x0B" "Ann Example");
  put(31, "\x06" "Strike");
  put(47, "\x0A" "03-07-2026");
  // clang-format on
  put(58, std::string("\x34\x12\xC9\x00\xFE\xFF", 6));
  for (size_t d = 0; d < 31; ++d) expected[64 + d] = static_cast<char>(d + 1);
  put(95, std::string("\x03\x00\x02\x01\x07\x00\x08\x00\xFF\x7F", 10));
  EXPECT_EQ(bytes, expected);

  PlayerRecord back = DecodePlayerRecord(bytes);
  EXPECT_EQ(EncodePlayerRecord(back), bytes);
  EXPECT_EQ(back.Name, "Ann Example");
  EXPECT_EQ(back.Average, -2);
  EXPECT_EQ(back.Spares, 0x0102);
}

TEST(PlayerFile, GarbledRecordsDecodeToSomethingDefined) {
  std::string bytes = EncodePlayerRecord(Sample());
  bytes[0] = static_cast<char>(200);  // length over the 30-character field
  bytes[31] = static_cast<char>(16);
  PlayerRecord r = DecodePlayerRecord(bytes);
  EXPECT_EQ(r.Name.size(), 30u);
  EXPECT_EQ(r.Name.substr(0, 11), "Ann Example");
  EXPECT_EQ(r.Alias.size(), 15u);
  // Re-encoding keeps the fields within their places.
  EXPECT_EQ(EncodePlayerRecord(r).size(), 105u);
  EXPECT_EQ(EncodePlayerRecord(r).substr(58), bytes.substr(58));

  // Control characters never reach a screen or a bulletin.
  std::string hostile = EncodePlayerRecord(Sample());
  hostile.replace(1, 4, "\x1B[2J");
  EXPECT_EQ(DecodePlayerRecord(hostile).Name, ".[2JExample");

  PlayerRecord shortOne = DecodePlayerRecord(bytes.substr(0, 60));
  EXPECT_EQ(shortOne.HighGame, 0);
  EXPECT_EQ(shortOne.Balls, 0);
}

TEST(PlayerFile, CallerNamesAreCapitalised) {
  struct Case {
    const char* in;
    const char* out;
  };
  // clang-format off
  const Case cases[] = {
      {"JOHN", "John"}, {"mary", "Mary"}, {"mCdONALD", "Mcdonald"}, {"", ""},
      {"o'BRIEN", "O'brien"}, {"ABCDEFGHIJKLMNOPQRST", "Abcdefghijklmnop"}, {"\x8E" "LAN", "\x8E" "lan"},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(CapitalisedName(c.in), c.out) << c.in;
}

TEST(PlayerFile, NewRecordTakesNameAliasAndAllowance) {
  PlayerRecord r = MakePlayerRecord("A Very Long First Name Last Name Here", "AnAliasLongerThan15", 3);
  EXPECT_EQ(r.Name, "A Very Long First Name Last Na");
  EXPECT_EQ(r.Alias, "AnAliasLongerTh");
  EXPECT_EQ(r.LastPlayed, "");
  for (uint8_t g : r.GamesLeft) EXPECT_EQ(g, 3);
  struct Case {
    const char* setting;
    int value;
  };
  for (Case c : {Case{"3", 3}, Case{"20", 20}, Case{"x", 0}, Case{"", 0}, Case{"3x", 0}}) {
    Config().GamesPerDay = c.setting;
    EXPECT_EQ(GamesPerDayValue(), c.value) << c.setting;
  }
  ResetDoorState();
}

PlayerRecord Scored(const char* name, int16_t pins) {
  PlayerRecord r;
  r.Name = name;
  r.TotalPins = pins;
  return r;
}

TEST(PlayerFile, SortPutsLargestFirstAndEqualValuesWhereTheQuicksortLeavesThem) {
  StandingsTable t{};
  t[1] = Scored("A", 10);
  t[2] = Scored("B", 20);
  t[3] = Scored("C", 10);
  SortStandings(t, StandingsField::TotalPins);
  // A stable sort would give B, A, C.
  EXPECT_EQ(t[1].Name, "B");
  EXPECT_EQ(t[2].Name, "C");
  EXPECT_EQ(t[3].Name, "A");
  for (size_t i = 4; i <= 100; ++i) EXPECT_EQ(t[i].Name, "") << i;

  // Any other field ranks the same way.
  StandingsTable g{};
  for (int i = 1; i <= 100; ++i) g[static_cast<size_t>(i)].Gutters = static_cast<int16_t>(i % 7);
  SortStandings(g, StandingsField::Gutters);
  for (size_t i = 1; i < 100; ++i) EXPECT_GE(g[i].Gutters, g[i + 1].Gutters);

  // A table of more than 100 (a file of that many records) keeps equal values in file order.
  StandingsTable big;
  big.Clear(150);
  for (int i = 1; i <= 150; ++i) big[static_cast<size_t>(i)] = Scored(std::to_string(i).c_str(), i % 3 == 0 ? 50 : 5);
  SortStandings(big, StandingsField::TotalPins);
  EXPECT_EQ(big[1].Name, "3");
  EXPECT_EQ(big[2].Name, "6");
  EXPECT_EQ(big[50].Name, "150");
  EXPECT_EQ(big[51].Name, "1");
  EXPECT_EQ(big[150].Name, "149");
}

TEST(PlayerFile, GameResultsAddUp) {
  test::FakeClock clock;
  clock.now.year = 2026;
  clock.now.month = 3;
  clock.now.day = 7;
  SetDoorClock(&clock);
  PlayerRecord& r = CurrentPlayer();
  r = PlayerRecord{};
  r.Games = 1;
  RecordGameResult(0);
  EXPECT_EQ(r.TotalPins, 0);
  EXPECT_EQ(r.HighGame, 0);
  EXPECT_EQ(r.Average, 0);
  EXPECT_EQ(r.LastPlayed, "03-07-2026");

  r = PlayerRecord{};
  r.Games = 1;
  RecordGameResult(100);
  r.Games = 2;
  RecordGameResult(101);
  EXPECT_EQ(r.TotalPins, 201);
  EXPECT_EQ(r.HighGame, 101);
  EXPECT_EQ(r.Average, 100);

  // Totals stop at the top of their range instead of turning negative.
  r.TotalPins = 32700;
  RecordGameResult(250);
  EXPECT_EQ(r.TotalPins, 32767);
  r.Games = 0;
  RecordGameResult(10);  // an uncounted game never divides by zero
  EXPECT_EQ(r.Average, 0);

  EXPECT_EQ(TodayText().monthName, "March");
  clock.now.month = 12;
  clock.now.day = 25;
  EXPECT_EQ(TodayText().date, "12-25-2026");
  EXPECT_EQ(TodayText().monthName, "December");
  SetDoorClock(nullptr);
  r = PlayerRecord{};
}

TEST(PlayerFile, InterruptedGameScoresTheLastRunningTotal) {
  struct Case {
    const char* name;
    int frame;
    std::map<int, int16_t> totals;
    bool counted;
    int16_t gamesBefore;
    int score;
    int16_t gamesAfter;
  };
  const Case cases[] = {
      {"current frame has a total", 4, {{3, 30}, {4, 41}}, true, 2, 41, 2},
      {"current frame still open", 5, {{3, 30}, {4, 41}}, true, 2, 41, 2},
      {"nothing scored in first frame", 1, {}, false, 0, 0, 1},
      {"uncounted game of a player with games", 1, {}, false, 4, 0, 4},
      {"negative total counts as nothing", 2, {{1, -5}}, true, 1, 0, 1},
  };
  for (const auto& c : cases) {
    InterruptedGame game;
    game.Frame = c.frame;
    for (auto [f, t] : c.totals) game.Total[static_cast<size_t>(f)] = t;
    game.counted = c.counted;
    CurrentPlayer() = PlayerRecord{};
    CurrentPlayer().Games = c.gamesBefore;
    EXPECT_EQ(SalvageInterruptedGame(game), c.score) << c.name;
    EXPECT_EQ(CurrentPlayer().Games, c.gamesAfter) << c.name;
  }
  CurrentPlayer() = PlayerRecord{};
}

TEST(PlayerFile, FindsTheLastRecordWithTheCallersNameInAnyCase) {
  ScratchDir dir;
  int64_t index = 0;
  EXPECT_EQ(FindPlayer("ANN EXAMPLE", index).error, ENOENT);
  for (const char* name : {"Ann Example", "Bob Other", "ANN example", "Cy Third"}) {
    PlayerRecord r;
    r.Name = name;
    r.Alias = std::string("al") + name[0];
    ASSERT_TRUE(AddPlayer(r, index).Ok());
  }
  EXPECT_EQ(index, 3);
  ASSERT_TRUE(FindPlayer("ANN EXAMPLE", index).Ok());
  EXPECT_EQ(index, 2);
  ASSERT_TRUE(FindPlayer("NOBODY HERE", index).Ok());
  EXPECT_EQ(index, -1);

  bool inUse = false;
  ASSERT_TRUE(AliasInUse("alB", inUse).Ok());
  EXPECT_TRUE(inUse);
  ASSERT_TRUE(AliasInUse("ALB", inUse).Ok());  // aliases compare exactly
  EXPECT_FALSE(inUse);
  EXPECT_EQ(PlayerFileRecordCount(), 4);
}

TEST(PlayerFile, SaveWritesOnlyOverTheCallersOwnRecord) {
  ScratchDir dir;
  int64_t index = 0;
  ASSERT_TRUE(AddPlayer(MakePlayerRecord("Ann Example", "", 3), index).Ok());
  ASSERT_TRUE(AddPlayer(MakePlayerRecord("Bob Other", "", 3), index).Ok());
  PlayerIndex() = 1;
  LoadPlayer();
  EXPECT_EQ(CurrentPlayer().Name, "Bob Other");
  CurrentPlayer().TotalPins = 150;
  SavePlayer();
  std::string before = ReadBytes("PLAYER.DAT");
  EXPECT_EQ(DecodePlayerRecord(before.substr(105)).TotalPins, 150);

  // A record that is not the caller's (the month started again meanwhile) is left alone.
  PlayerIndex() = 0;
  SavePlayer();
  EXPECT_EQ(ReadBytes("PLAYER.DAT"), before);
  // Past the end of a shortened file nothing is written either.
  PlayerIndex() = 5;
  SavePlayer();
  EXPECT_EQ(ReadBytes("PLAYER.DAT"), before);

  // A failed load keeps the record in memory; a never-loaded caller saves nothing.
  LoadPlayer();
  EXPECT_EQ(CurrentPlayer().Name, "Bob Other");
  CurrentPlayer() = PlayerRecord{};
  PlayerIndex() = 0;
  SavePlayer();
  EXPECT_EQ(ReadBytes("PLAYER.DAT"), before);
  PlayerIndex() = 0;
}

TEST(PlayerFile, ShortOrGarbledFilesGiveDefinedTables) {
  ScratchDir dir;
  std::string a = EncodePlayerRecord(Scored("Ann", 120));
  std::string b = EncodePlayerRecord(Scored("Bob", 90));
  b[0] = static_cast<char>(255);
  WriteBytes("PLAYER.DAT", a + b + "torn tail");
  EXPECT_EQ(LoadStandingsTable(), 2);
  EXPECT_EQ(Standings()[1].Name, "Ann");
  EXPECT_EQ(Standings()[2].Name.size(), 30u);
  EXPECT_EQ(Standings()[2].TotalPins, 90);
  EXPECT_EQ(Standings()[3].Name, "");

  // A new player goes after the last whole record, over the torn tail.
  int64_t index = 0;
  ASSERT_TRUE(AddPlayer(Scored("Cy", 1), index).Ok());
  EXPECT_EQ(index, 2);
  EXPECT_EQ(ReadBytes("PLAYER.DAT").size(), 315u);

  // More than 100 records: every one is read into the table.
  std::string many;
  for (int i = 0; i < 103; ++i) many += EncodePlayerRecord(Scored("P", static_cast<int16_t>(i)));
  WriteBytes("PLAYER.DAT", many);
  EXPECT_EQ(LoadStandingsTable(), 103);
  EXPECT_EQ(Standings().Slots(), 103);
  EXPECT_EQ(Standings()[103].TotalPins, 102);
  EXPECT_EQ(PlayerFileRecordCount(), 103);
  // A short file again: the table is back to its 100 slots, the rest empty.
  WriteBytes("PLAYER.DAT", a);
  EXPECT_EQ(LoadStandingsTable(), 1);
  EXPECT_EQ(Standings().Slots(), 100);
  EXPECT_EQ(Standings()[100].Name, "");
}

TEST(PlayerFile, TidyRemovesOnlyAFileWithoutRecords) {
  ScratchDir dir;
  TidyPlayerFile();  // no file: nothing happens
  EXPECT_FALSE(Exists("PLAYER.DAT"));
  WriteBytes("PLAYER.DAT", "");
  TidyPlayerFile();
  EXPECT_FALSE(Exists("PLAYER.DAT"));
  WriteBytes("PLAYER.DAT", "short");
  TidyPlayerFile();
  EXPECT_FALSE(Exists("PLAYER.DAT"));
  WriteBytes("PLAYER.DAT", EncodePlayerRecord(Scored("Ann", 0)));
  TidyPlayerFile();
  EXPECT_TRUE(Exists("PLAYER.DAT"));
}

// Many nodes at once: each process is a new caller who plays 50 games.
TEST(PlayerFile, ConcurrentNewCallersKeepTheirOwnRecordsAndTotals) {
  ScratchDir dir;
  constexpr int kNodes = 16, kGames = 50;
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> children;
  for (int n = 0; n < kNodes; ++n) {
    pid_t pid = fork();
    if (pid == 0) {
      close(start[1]);
      char go;
      if (read(start[0], &go, 1) != 0) _exit(4);  // all nodes start when the pipe closes
      std::string name = "Node" + std::to_string(n) + " Caller";
      int64_t index = -1;
      if (!AddPlayer(MakePlayerRecord(name, "", kGames), index).Ok()) _exit(2);
      PlayerIndex() = static_cast<int>(index);
      LoadPlayer();
      if (CurrentPlayer().Name != name) _exit(3);
      for (int g = 1; g <= kGames; ++g) {
        AddToCounter(CurrentPlayer().Games, 1);
        RecordGameResult(n + g);
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  close(start[0]);
  close(start[1]);
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::string bytes = ReadBytes("PLAYER.DAT");
  ASSERT_EQ(bytes.size(), kNodes * 105u);
  std::set<std::string> names;
  for (int i = 0; i < kNodes; ++i) {
    PlayerRecord r = DecodePlayerRecord(bytes.substr(static_cast<size_t>(i) * 105, 105));
    names.insert(r.Name);
    int n = std::stoi(r.Name.substr(4));
    EXPECT_EQ(r.Games, kGames) << r.Name;
    EXPECT_EQ(r.TotalPins, kGames * n + kGames * (kGames + 1) / 2) << r.Name;
    EXPECT_EQ(r.HighGame, n + kGames) << r.Name;
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(kNodes));
}

}  // namespace
}  // namespace lnr

namespace lnr {
namespace {

using test::ReadBytes;
using test::ScratchDir;
using test::WriteBytes;

// The saver's record ties its fields together, so a record part old and part new shows.
PlayerRecord SaverRecord(int16_t games) {
  PlayerRecord r = MakePlayerRecord("Saver Node", "", 5);
  r.Games = games;
  r.TotalPins = static_cast<int16_t>(7 * games);
  r.Balls = static_cast<int16_t>(11 * games);
  return r;
}

// A child that saves the caller's record at index 0 with one more game each time, up to
// `saves` times (forever when 0).
pid_t StartSaver(int saves) {
  pid_t pid = fork();
  if (pid == 0) {
    PlayerIndex() = 0;
    for (int16_t g = 1; saves == 0 || g <= saves; g = static_cast<int16_t>(g % 30000 + 1)) {
      CurrentPlayer() = SaverRecord(g);
      SavePlayer();
    }
    _exit(0);
  }
  return pid;
}

// What a reader without the lock found: false (and why) unless the file was one whole version:
// the saver's record consistent and not older than seen before, the added callers "Extra 0",
// "Extra 1", ... in order and never fewer than before.
bool WholeVersion(const StandingsTable& t, int count, int16_t& games, int& extras, std::string& why) {
  if (count < 1 || t[1].Name != "Saver Node") return why = "the saver's record missing", false;
  const PlayerRecord& s = t[1];
  if (s.TotalPins != 7 * s.Games || s.Balls != 11 * s.Games) return why = "a record part old, part new", false;
  if (s.Games < games) return why = "an older version after a newer one", false;
  games = s.Games;
  for (int i = 2; i <= count; ++i)
    if (t[static_cast<size_t>(i)].Name != "Extra " + std::to_string(i - 2))
      return why = "an added record lost or out of place", false;
  if (count - 1 < extras) return why = "fewer added records than before", false;
  extras = count - 1;
  return true;
}

int ExitCodeOf(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A child process ended with the test, also when an assertion leaves it early.
struct ChildGuard {
  pid_t pid;
  int Wait() { return ExitCodeOf(std::exchange(pid, -1)); }
  ~ChildGuard() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    ExitCodeOf(pid);
  }
};

// Readers take no lock: while one node saves over and over and another adds callers, every
// read finds one whole file, and nothing added or saved is ever lost.
TEST(PlayerFileSharing, ReadersDuringSavesAndAppendsSeeWholeVersions) {
  ScratchDir dir;
  WriteBytes("PLAYER.DAT", EncodePlayerRecord(SaverRecord(0)));
  constexpr int kSaves = 150, kExtras = 60;
  ChildGuard saver{StartSaver(kSaves)};
  ChildGuard adder{fork()};
  if (adder.pid == 0) {
    for (int i = 0; i < kExtras; ++i) {
      int64_t index = -1;
      if (!AddPlayer(MakePlayerRecord("Extra " + std::to_string(i), "", 5), index).Ok()) _exit(2);
      for (int n = 0; n < 200; ++n) {  // spread the additions over the saves
        std::string b;
        if (!ReadRegularFile("PLAYER.DAT", b).Ok()) _exit(3);
      }
    }
    _exit(0);
  }
  StandingsTable table;
  int16_t games = 0;
  int extras = 0, reads = 0;
  std::string why;
  while (games < kSaves || extras < kExtras) {
    int count = 0;
    ASSERT_TRUE(ReadStandingsTable(table, count).Ok());
    ASSERT_TRUE(WholeVersion(table, count, games, extras, why)) << why << " at read " << reads;
    ++reads;
  }
  EXPECT_EQ(saver.Wait(), 0);
  EXPECT_EQ(adder.Wait(), 0);
  EXPECT_EQ(ReadBytes("PLAYER.DAT").size(), (1 + kExtras) * kPlayerRecordSize);
  RecordProperty("reads", std::to_string(reads));
}

// A node killed at any moment of a save leaves its record wholly as saved before or after.
TEST(PlayerFileSharing, ASaveKilledHalfWayLeavesTheRecordWhole) {
  std::mt19937 gen(8);
  for (int round = 0; round < 12; ++round) {
    ScratchDir dir;
    WriteBytes("PLAYER.DAT",
               EncodePlayerRecord(SaverRecord(0)) + EncodePlayerRecord(MakePlayerRecord("Extra 0", "", 5)));
    ChildGuard saver{StartSaver(0)};
    // Kill it some way into a save after a few have landed: each read takes a few
    // microseconds, a save about a millisecond.
    const int16_t landed = static_cast<int16_t>(1 + gen() % 8);
    const int readsAfter = static_cast<int>(gen() % 120);
    StandingsTable table;
    int16_t games = 0;
    int extras = 0, count = 0;
    std::string why;
    while (games < landed) {
      ASSERT_TRUE(ReadStandingsTable(table, count).Ok());
      ASSERT_TRUE(WholeVersion(table, count, games, extras, why)) << why;
    }
    for (int i = 0; i < readsAfter; ++i) ASSERT_TRUE(ReadStandingsTable(table, count).Ok());
    kill(saver.pid, SIGKILL);
    EXPECT_EQ(saver.Wait(), 128 + SIGKILL);
    ASSERT_EQ(ReadBytes("PLAYER.DAT").size(), 2 * kPlayerRecordSize) << "round " << round;
    ASSERT_TRUE(ReadStandingsTable(table, count).Ok());
    EXPECT_TRUE(WholeVersion(table, count, games, extras, why)) << why << " in round " << round;
  }
}

// Another node holding the player file's lock until Release().
struct LockHolder {
  ChildGuard child{-1};
  int release = -1;
  void Release() {
    if (release >= 0) close(release);
    release = -1;
  }
  ~LockHolder() { Release(); }
};

void HoldPlayerLock(LockHolder& h) {
  int held[2], release[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(release), 0);
  h.child.pid = fork();
  if (h.child.pid == 0) {
    close(release[1]);
    SharedFileLock lock("PLAYER.DAT");
    char c = 1;
    if (!lock.Held() || write(held[1], &c, 1) != 1) _exit(2);
    _exit(read(release[0], &c, 1) == 0 ? 0 : 3);  // until the other end closes
  }
  close(held[1]);
  close(release[0]);
  h.release = release[1];
  char c = 0;
  ASSERT_EQ(read(held[0], &c, 1), 1);
  close(held[0]);
}

// Whether the child ended within ms; its exit code then in code.
bool EndsWithin(ChildGuard& c, int ms, int& code) {
  for (int waited = 0; waited <= ms; waited += 5) {
    int status = 0;
    if (waitpid(c.pid, &status, WNOHANG) == c.pid) {
      c.pid = -1;
      code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return true;
    }
    usleep(5000);
  }
  return false;
}

int MonthNow() {
  const time_t now = time(nullptr);
  struct tm tm {};
  localtime_r(&now, &tm);
  return tm.tm_mon + 1;
}

// While another node holds the lock: a save that changes nothing in a file of this month
// neither waits nor writes, the file's date included (only the rollover reads it, and it is
// this month's already); a file of an earlier month is turned by the save, under the lock,
// so it reads as this month's afterwards; a save that changes the record waits and lands
// once the lock is let go.  A reader never waits.
struct QuietSaveCase {
  const char* Name;
  bool FileOfLastMonth;
  int16_t GamesPlayed;  // in this visit before the save; 0: nothing new
  bool Waits;
};

void PrintTo(const QuietSaveCase& c, std::ostream* os) { *os << c.Name; }

class PlayerFileSave : public ::testing::TestWithParam<QuietSaveCase> {};

TEST_P(PlayerFileSave, OnlyASaveThatChangesSomethingWaitsForTheLock) {
  const QuietSaveCase& c = GetParam();
  ScratchDir dir;
  WriteBytes("PLAYER.DAT", EncodePlayerRecord(SaverRecord(3)));
  const time_t now = time(nullptr);
  time_t dated = c.FileOfLastMonth ? now - 40 * 24 * 3600 : now - 120;
  struct tm a {
  }, b{};
  localtime_r(&now, &a);
  localtime_r(&dated, &b);
  if (!c.FileOfLastMonth && a.tm_mon != b.tm_mon) dated = now - 2;  // stay in this month
  utimbuf old{dated, dated};
  ASSERT_EQ(utime("PLAYER.DAT", &old), 0);
  struct stat before {};
  ASSERT_EQ(stat("PLAYER.DAT", &before), 0);
  const std::string bytesBefore = ReadBytes("PLAYER.DAT");
  auto untouched = [&](const char* when) {
    struct stat st {};
    ASSERT_EQ(stat("PLAYER.DAT", &st), 0);
    EXPECT_EQ(st.st_ino, before.st_ino) << when;
    EXPECT_EQ(st.st_mtim.tv_sec, before.st_mtim.tv_sec) << when;
    EXPECT_EQ(st.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << when;
    EXPECT_EQ(ReadBytes("PLAYER.DAT"), bytesBefore) << when;
  };

  LockHolder holder;
  HoldPlayerLock(holder);
  ChildGuard saver{fork()};
  if (saver.pid == 0) {
    close(holder.release);  // the test's end alone lets the holder go
    holder.release = -1;
    PlayerIndex() = 0;
    LoadPlayer();
    for (int16_t g = 0; g < c.GamesPlayed; ++g) {
      ++CurrentPlayer().Games;
      ++CurrentPlayer().Balls;
    }
    SavePlayer();
    _exit(0);
  }
  StandingsTable table;
  int count = 0;
  EXPECT_TRUE(ReadStandingsTable(table, count).Ok());  // a wait here hangs the test
  EXPECT_EQ(count, 1);
  int code = -1;
  if (!c.Waits) {
    ASSERT_TRUE(EndsWithin(saver, 5000, code)) << "waited for the lock";
    EXPECT_EQ(code, 0);
    untouched("after the save");
    return;
  }
  EXPECT_FALSE(EndsWithin(saver, 300, code)) << "saved without the lock";
  untouched("while the lock is held");
  holder.Release();
  ASSERT_TRUE(EndsWithin(saver, 5000, code)) << "still waiting after the lock was let go";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(holder.child.Wait(), 0);
  EXPECT_FALSE(PlayerFileFromAnotherMonth(MonthNow())) << "the file still reads as of another month";
  const std::string after = ReadBytes("PLAYER.DAT");
  ASSERT_EQ(after.size(), kPlayerRecordSize);
  const PlayerRecord saved = DecodePlayerRecord(after);
  EXPECT_EQ(saved.Name, "Saver Node");
  if (c.FileOfLastMonth) {
    EXPECT_TRUE(std::filesystem::exists("LNRWIN.DAT")) << "the month did not turn";
    EXPECT_EQ(saved.Games, c.GamesPlayed) << "last month's games carried into this one";
  } else {
    EXPECT_EQ(saved.Games, 3 + c.GamesPlayed);
    EXPECT_EQ(saved.Balls, 33 + c.GamesPlayed);
  }
}

INSTANTIATE_TEST_SUITE_P(Saves, PlayerFileSave,
                         ::testing::Values(QuietSaveCase{"NothingNewInAFileOfThisMonth", false, 0, false},
                                           QuietSaveCase{"NothingNewInAFileOfLastMonth", true, 0, true},
                                           QuietSaveCase{"AGamePlayed", false, 1, true}),
                         [](const ::testing::TestParamInfo<QuietSaveCase>& i) { return std::string(i.param.Name); });

}  // namespace
}  // namespace lnr
