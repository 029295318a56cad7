// Saves as the board's nodes make them: a game that ends after the month has turned, the
// same caller playing on two nodes at once, a save that changes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <set>
#include <vector>

#include "door/clock.h"
#include "door/door_config.h"
#include "door/door_state.h"
#include "players/player_file.h"
#include "players/players_state.h"
#include "players/playing_day.h"
#include "players/winners.h"
#include "support/fake_clock.h"
#include "support/scratch_dir.h"

namespace lnr {
namespace {

using test::LocalTime;
using test::ReadBytes;
using test::ScratchDir;
using test::WriteBytes;

const DateTime kLastEvening{2026, 1, 31, 23, 50};
const DateTime kNewMorning{2026, 2, 1, 0, 10};

PlayerRecord Bowler(const std::string& name, const std::string& alias, int pins, int games, int high) {
  PlayerRecord r = MakePlayerRecord(name, alias, 3);
  r.TotalPins = static_cast<int16_t>(pins);
  r.Games = static_cast<int16_t>(games);
  r.HighGame = static_cast<int16_t>(high);
  r.Average = static_cast<int16_t>(games ? pins / games : 0);
  r.Strikes = 9;
  r.LastPlayed = "01-30-2026";
  return r;
}

// Written by the test, long ago on the file system's clock (the fixture's clock dates it).
void WritePlayers(const std::vector<PlayerRecord>& players) {
  std::string bytes;
  for (const PlayerRecord& p : players) bytes += EncodePlayerRecord(p);
  WriteBytes(kPlayerFile, bytes);
  utimbuf old{1000000000, 1000000000};
  ASSERT_EQ(utime(kPlayerFile, &old), 0);
}

std::vector<PlayerRecord> ReadPlayers() {
  std::string bytes = ReadBytes(kPlayerFile);
  std::vector<PlayerRecord> out;
  for (size_t at = 0; at + kPlayerRecordSize <= bytes.size(); at += kPlayerRecordSize)
    out.push_back(DecodePlayerRecord(bytes.substr(at, kPlayerRecordSize)));
  return out;
}

// One game as the game counts it: the day's game and Games when frame 2 begins, balls and
// strikes as they fall, then the result.
void PlayOneGame(int score, int strikes = 1) {
  CountDayGame();
  AddToCounter(CurrentPlayer().Games, 1);
  --GamesLeftNow();
  AddToCounter(CurrentPlayer().Balls, 12);
  AddToCounter(CurrentPlayer().Strikes, strikes);
  RecordGameResult(score);
}

int WaitFor(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class SaveAcrossNodes : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDoorClock(&clock);
    Config().GamesPerDay = "3";
    Config().AliasAllowed = true;
    // The test's calendar: the player file as the test wrote it was last written on the 30th;
    // whatever the door writes is written now.
    clock.writtenNow = true;
    clock.before = LocalTime({2026, 1, 30, 20, 0});
    clock.now = kLastEvening;
    PlayingDay() = TodayDay() = 31;
  }
  void TearDown() override {
    SetDoorClock(nullptr);
    ResetDoorState();
    ResetPlayersState();
  }
  ScratchDir dir;
  test::FakeClock clock;
};

// A game begun before midnight on the month's last day and ended after it: the month turns
// first, then the game is the caller's first of the new month, and only that game.
TEST_F(SaveAcrossNodes, AGameEndedAfterTheTurnOfTheMonthTurnsItFirst) {
  WritePlayers({Bowler("Old Champion", "Champ", 2000, 10, 250), Bowler("Ann Example", "Annie", 500, 4, 180)});
  PlayerIndex() = 1;
  LoadPlayer();
  ASSERT_EQ(CurrentPlayer().Name, "Ann Example");
  GamesLeftNow() = 3;
  clock.now = kNewMorning;  // the game runs past midnight
  PlayOneGame(150, 2);

  EXPECT_EQ(ReadBytes("LNRWIN.DAT").substr(0, 14), "Champ\r\n2,000\r\n");
  std::vector<PlayerRecord> players = ReadPlayers();
  ASSERT_EQ(players.size(), 1u);
  const PlayerRecord& ann = players[0];
  EXPECT_EQ(ann.Name, "Ann Example");
  EXPECT_EQ(ann.Alias, "Annie");
  EXPECT_EQ(ann.TotalPins, 150);
  EXPECT_EQ(ann.Games, 1);
  EXPECT_EQ(ann.HighGame, 150);
  EXPECT_EQ(ann.Average, 150);
  EXPECT_EQ(ann.Strikes, 2);
  EXPECT_EQ(ann.Balls, 12);
  EXPECT_EQ(ann.LastPlayed, "02-01-2026");
  for (uint8_t left : ann.GamesLeft) EXPECT_EQ(left, 3);  // the game was last month's day's
  EXPECT_EQ(PlayerIndex(), 0);
  EXPECT_EQ(EncodePlayerRecord(CurrentPlayer()), EncodePlayerRecord(ann));

  // The next game is added to the new month's record; the month does not turn again.
  WriteBytes("LNRWIN.DAT", "kept\r\n");
  PlayOneGame(100);
  players = ReadPlayers();
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(players[0].TotalPins, 250);
  EXPECT_EQ(players[0].Games, 2);
  EXPECT_EQ(players[0].HighGame, 150);
  EXPECT_EQ(ReadBytes("LNRWIN.DAT"), "kept\r\n");
}

// A new caller whose alias question is answered after midnight is added to the new month.
TEST_F(SaveAcrossNodes, ANewCallerAddedAfterTheTurnStartsTheNewMonth) {
  WritePlayers({Bowler("Old Champion", "", 2000, 10, 250)});
  clock.now = kNewMorning;
  int64_t index = -1;
  ASSERT_TRUE(AddPlayer(MakePlayerRecord("Cy Newcomer", "", 3), index).Ok());
  EXPECT_EQ(index, 0);
  EXPECT_EQ(ReadBytes("LNRWIN.DAT").substr(0, 21), "Old Champion\r\n2,000\r\n");
  std::vector<PlayerRecord> players = ReadPlayers();
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(players[0].Name, "Cy Newcomer");
}

// Several nodes whose games all end after midnight: the month turns once, and each caller's
// late game is in the new month.
TEST_F(SaveAcrossNodes, SeveralNodesEndingGamesAfterTheTurnRollOverOnce) {
  constexpr int kNodes = 6;
  std::vector<PlayerRecord> old = {Bowler("Old Champion", "", 2000, 10, 250)};
  for (int n = 0; n < kNodes; ++n) old.push_back(Bowler("Node" + std::to_string(n) + " Caller", "", 300, 3, 120));
  WritePlayers(old);
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> nodes;
  for (int n = 0; n < kNodes; ++n) {
    pid_t pid = fork();
    if (pid == 0) {
      close(go[1]);
      PlayerIndex() = n + 1;
      LoadPlayer();
      GamesLeftNow() = 3;
      char c;
      if (read(go[0], &c, 1) != 0) _exit(4);  // all end their games when the pipe closes
      clock.now = kNewMorning;
      PlayOneGame(100 + n);
      _exit(CurrentPlayer().Games == 1 ? 0 : 5);
    }
    nodes.push_back(pid);
  }
  close(go[0]);
  close(go[1]);
  for (pid_t pid : nodes) EXPECT_EQ(WaitFor(pid), 0);

  EXPECT_EQ(ReadBytes("LNRWIN.DAT").substr(0, 21), "Old Champion\r\n2,000\r\n");
  std::vector<PlayerRecord> players = ReadPlayers();
  ASSERT_EQ(players.size(), static_cast<size_t>(kNodes));
  std::set<std::string> names;
  for (const PlayerRecord& p : players) {
    names.insert(p.Name);
    int n = p.Name[4] - '0';
    EXPECT_EQ(p.TotalPins, 100 + n) << p.Name;
    EXPECT_EQ(p.Games, 1) << p.Name;
    EXPECT_EQ(p.HighGame, 100 + n) << p.Name;
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(kNodes));
}

// The same caller on two nodes: each save adds what its own visit changed, so no game is
// lost and the day's allowance is shared.
TEST_F(SaveAcrossNodes, TheSameCallerOnTwoNodesLosesNoGame) {
  SetDoorClock(nullptr);  // the real calendar: the file is written now
  Config().GamesPerDay = "5";
  PlayingDay() = TodayDay() = DoorClock().Now().day;
  PlayerRecord ann = Bowler("Ann Example", "", 100, 1, 100);
  ann.GamesLeft.fill(5);
  WriteBytes(kPlayerFile, EncodePlayerRecord(ann));
  int loaded[2], goA[2], goB[2];
  ASSERT_EQ(pipe(loaded), 0);
  ASSERT_EQ(pipe(goA), 0);
  ASSERT_EQ(pipe(goB), 0);
  auto node = [&](int go, std::vector<int> scores) {
    pid_t pid = fork();
    if (pid == 0) {
      PlayerIndex() = 0;
      LoadPlayer();
      GamesLeftNow() = CurrentPlayer().GamesLeft[static_cast<size_t>(PlayingDay() - 1)];
      char c = 1;
      if (write(loaded[1], &c, 1) != 1 || read(go, &c, 1) != 1) _exit(4);
      int leftAfterFirst = -1;
      for (int score : scores) {
        PlayOneGame(score);
        if (leftAfterFirst < 0) leftAfterFirst = GamesLeftNow();
      }
      _exit(10 + leftAfterFirst);
    }
    return pid;
  };
  pid_t a = node(goA[0], {120, 200});
  pid_t b = node(goB[0], {150, 90});
  char c;
  ASSERT_EQ(read(loaded[0], &c, 1), 1);
  ASSERT_EQ(read(loaded[0], &c, 1), 1);  // both have loaded the record as it was
  ASSERT_EQ(write(goA[1], "1", 1), 1);
  EXPECT_EQ(WaitFor(a), 10 + 4);
  ASSERT_EQ(write(goB[1], "1", 1), 1);
  EXPECT_EQ(WaitFor(b), 10 + 2) << "the games played on the other node count against the day";

  std::vector<PlayerRecord> players = ReadPlayers();
  ASSERT_EQ(players.size(), 1u);
  const PlayerRecord& r = players[0];
  EXPECT_EQ(r.Games, 5);
  EXPECT_EQ(r.TotalPins, 100 + 120 + 200 + 150 + 90);
  EXPECT_EQ(r.HighGame, 200);
  EXPECT_EQ(r.Average, 660 / 5);
  EXPECT_EQ(r.Balls, 4 * 12);
  EXPECT_EQ(r.Strikes, 9 + 4);
  EXPECT_EQ(r.GamesLeft[static_cast<size_t>(PlayingDay() - 1)], 1);
}

TEST_F(SaveAcrossNodes, TheSameCallerOnManyNodesAtOnceKeepsEveryGame) {
  SetDoorClock(nullptr);
  Config().GamesPerDay = "250";
  PlayingDay() = TodayDay() = DoorClock().Now().day;
  PlayerRecord ann = MakePlayerRecord("Ann Example", "", 250);
  WriteBytes(kPlayerFile, EncodePlayerRecord(ann));
  constexpr int kNodes = 8, kGames = 25;
  std::vector<pid_t> nodes;
  for (int n = 0; n < kNodes; ++n) {
    pid_t pid = fork();
    if (pid == 0) {
      PlayerIndex() = 0;
      LoadPlayer();
      GamesLeftNow() = 250;
      for (int g = 0; g < kGames; ++g) PlayOneGame(n + 1);
      _exit(0);
    }
    nodes.push_back(pid);
  }
  for (pid_t pid : nodes) EXPECT_EQ(WaitFor(pid), 0);
  std::vector<PlayerRecord> players = ReadPlayers();
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(players[0].Games, kNodes * kGames);
  EXPECT_EQ(players[0].TotalPins, kGames * kNodes * (kNodes + 1) / 2);
  EXPECT_EQ(players[0].HighGame, kNodes);
  EXPECT_EQ(players[0].GamesLeft[static_cast<size_t>(PlayingDay() - 1)], 250 - kNodes * kGames);
}

}  // namespace
}  // namespace lnr
