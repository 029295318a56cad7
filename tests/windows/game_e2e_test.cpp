// lnroll.exe end to end as a Windows board runs it: callers over TCP through lnr_win_board.exe
// under Wine, DOOR32.SYS with the inherited socket.  A whole game with the banter wall and the
// standings, a hang-up in the middle of a game, four nodes at once on one game directory, and
// the sysop's monitor, lnrmon.exe, on a running node.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <regex>
#include <string>

#include "players/player_file.h"
#include "players/player_record.h"
#include "wine_board.h"

namespace lnr::e2e {
namespace {

constexpr int kGamesPerDay = 2;
const std::string kControl =
    "SYSOPFIRST Demo\r\nSYSOPLAST Sysop\r\nBBSNAME The Windows Lanes\r\nBBSTYPE DOOR32\r\nCHARSET CP437\r\nGAMES " +
    std::to_string(kGamesPerDay) + "\r\nSTRAIGHT Y\r\n";

// Another bowler already in the file: every visit must leave the record as it was.
PlayerRecord Bystander() {
  PlayerRecord r = MakePlayerRecord("Al Bundy", "", kGamesPerDay);
  r.TotalPins = 187;
  r.HighGame = 187;
  r.Average = 187;
  r.Games = 1;
  r.LastPlayed = "12-01-2026";
  return r;
}

void PrepareGame(WineBoard& board) {
  board.WriteGameFile("LNROLL.CTL", kControl);
  board.WriteGameFile("MSGDELAY.CTL", "0\r\n");
  board.WriteGameFile("BALLSPD.CTL", ZeroBallSpeeds());
  board.WriteGameFile(kPlayerFile, EncodePlayerRecord(Bystander()));
}

// The board on the prepared game directory, for `callers` callers; its port, or -1.
int OpenBoard(WineBoard& board, int callers) {
  PrepareGame(board);
  return board.Start(callers) ? board.Port() : -1;
}

void ToMenu(BoardCaller& c, int port) {
  ASSERT_TRUE(c.Call(port)) << "no RIP query from the door: " << c.Received();
  ASSERT_TRUE(c.WaitForText("Make Selection")) << c.CallerScreenText();
}
void ToPlacement(BoardCaller& c, int port) {
  ToMenu(c, port);
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  c.Type("s");
  ASSERT_TRUE(c.WaitForText("Player Information")) << c.CallerScreenText();
  ASSERT_TRUE(c.WaitUntil([&] { return c.CallerScreen().At(22, 11).glyph == 'O'; }, BoardCaller::kWaitMs))
      << c.CallerScreenText();
}
// Straight balls, one at a time, until `done`.
void ThrowUntil(BoardCaller& c, const std::function<bool()>& done) {
  for (int i = 0; i < 400; ++i) {
    c.Type("5");
    if (c.WaitUntil(done, 50)) return;
  }
  FAIL() << "never got there: " << c.CallerScreenText();
}
// The score the caller was told at the end of the game ("<n> points <name>"); -1 when none.
int ToldScore(const BoardCaller& c) {
  std::smatch m;
  const std::string screen = c.CallerScreenText();
  return std::regex_search(screen, m, std::regex("([0-9]+) points ")) ? std::stoi(m[1]) : -1;
}
void PlayToEndOfGame(BoardCaller& c) {
  ThrowUntil(c, [&] { return c.CallerScreenText().find("Press [Enter]") != std::string::npos; });
}
// A finished game's record: one game counted, its score the total, the high game and the
// average, one game of the day gone.
void ExpectOneGame(const PlayerRecord& r, int score) {
  EXPECT_EQ(r.Games, 1) << r.Name;
  EXPECT_EQ(r.TotalPins, score) << r.Name;
  EXPECT_EQ(r.HighGame, score) << r.Name;
  EXPECT_EQ(r.Average, score) << r.Name;
  EXPECT_EQ(std::accumulate(r.GamesLeft.begin(), r.GamesLeft.end(), 0), 31 * kGamesPerDay - 1) << r.Name;
}
std::map<std::string, PlayerRecord> ByName(const std::vector<PlayerRecord>& records) {
  std::map<std::string, PlayerRecord> out;
  for (const PlayerRecord& r : records) EXPECT_TRUE(out.emplace(r.Name, r).second) << "twice: " << r.Name;
  return out;
}

TEST_P(WindowsE2E, WholeGameWithBanterAndStandings) {
  WineBoard board(GetParam());
  const int port = OpenBoard(board, 1);
  ASSERT_GT(port, 0) << board.Log();
  BoardCaller c(board);
  ToPlacement(c, port);
  ASSERT_FALSE(HasFatalFailure());

  // A line on the banter wall, then back to the lane.
  for (int i = 0; i < 50 && !c.WaitForText("Would you like to add a line?", 200); ++i) c.Type("o");
  ASSERT_TRUE(c.WaitForText("Would you like to add a line?")) << c.CallerScreenText();
  c.Type("y");
  ASSERT_TRUE(c.WaitForText("Enter your thoughts now:")) << c.CallerScreenText();
  c.Type("a strike from Windows\r");
  ASSERT_TRUE(c.WaitForText("any key")) << c.CallerScreenText();
  EXPECT_TRUE(c.WaitForText("a strike from Windows")) << "the wall shows the new line: " << c.CallerScreenText();
  EXPECT_NE(board.ReadGameFile("LNROLL.MSG").value_or("").find("a strike from Windows"), std::string::npos);
  c.Type("k");
  ASSERT_TRUE(c.WaitForText("Player Information")) << c.CallerScreenText();

  PlayToEndOfGame(c);
  ASSERT_FALSE(HasFatalFailure());
  const int score = ToldScore(c);
  ASSERT_GT(score, 0) << c.CallerScreenText();
  c.Type("\r");
  ASSERT_TRUE(c.WaitForText("Play Another [Y/N]?")) << c.CallerScreenText();
  c.Type("n");
  ASSERT_TRUE(c.WaitForText("See High Scores")) << c.CallerScreenText();
  // The standings: total pins, the caller's game above the bystander's 187 or below it.
  c.Type("y");
  ASSERT_TRUE(c.WaitForText("Players in Game")) << c.CallerScreenText();
  c.Type("1");
  ASSERT_TRUE(c.WaitForText("to Continue:")) << c.CallerScreenText();
  EXPECT_TRUE(c.WaitForText("Ed Wood")) << c.CallerScreenText();
  EXPECT_TRUE(c.WaitForText("Al Bundy")) << c.CallerScreenText();
  const std::string standings = c.CallerScreenText();
  EXPECT_EQ(standings.find("Ed Wood") < standings.find("Al Bundy"), score > 187) << standings;
  // Past the board's pages and out of the menu.
  for (int i = 0; i < 20 && !board.Says("node 1: the door ended", 300); ++i) c.Type(i % 2 ? "x" : "\r");
  ASSERT_TRUE(board.Says("node 1: the door ended, exit code 0")) << board.Log() << c.CallerScreenText();

  const std::string bytes = board.ReadGameFile(kPlayerFile).value_or("");
  ASSERT_EQ(bytes.size(), 2 * kPlayerRecordSize);
  EXPECT_EQ(bytes.substr(0, kPlayerRecordSize), EncodePlayerRecord(Bystander())) << "another bowler's record changed";
  PlayerRecord ed = DecodePlayerRecord(std::string_view(bytes).substr(kPlayerRecordSize));
  EXPECT_EQ(ed.Name, "Ed Wood");
  ExpectOneGame(ed, score);
  EXPECT_EQ(EncodePlayerRecord(ed), bytes.substr(kPlayerRecordSize)) << "the record in the Linux door's bytes";
}

// The caller hangs up in the second frame (at its statistics): the door is gone within a second
// and the game counts (it reached its second frame), the other bowler's record untouched.
TEST_P(WindowsE2E, HangUpMidGameEndsTheDoorWithTheRecordSaved) {
  WineBoard board(GetParam());
  const int port = OpenBoard(board, 1);
  ASSERT_GT(port, 0) << board.Log();
  BoardCaller c(board);
  ToPlacement(c, port);
  ASSERT_FALSE(HasFatalFailure());
  ThrowUntil(c, [&] { return c.CallerScreen().At(3, 27).glyph != ' '; });
  ASSERT_FALSE(HasFatalFailure());
  // The statistics of the second frame: the door waits there, the frame begun.
  for (int i = 0; i < 50 && !c.WaitForText("Balls Thrown", 200); ++i) c.Type("v");
  ASSERT_TRUE(c.WaitForText("Balls Thrown")) << c.CallerScreenText();

  const auto dropped = std::chrono::steady_clock::now();
  c.Drop();
  ASSERT_TRUE(board.Says("node 1: the door ended, exit code 0", 5000)) << board.Log();
  const auto took = std::chrono::steady_clock::now() - dropped;
  RecordProperty("door_gone_ms", std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  // The board waits on its door and writes its log the moment it ends.
  EXPECT_LT(took, std::chrono::milliseconds(1000))
      << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";

  const auto records = board.PlayerFile();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(board.ReadGameFile(kPlayerFile)->substr(0, kPlayerRecordSize), EncodePlayerRecord(Bystander()));
  EXPECT_EQ(records[1].Name, "Ed Wood");
  EXPECT_EQ(records[1].Games, 1);
  EXPECT_EQ(std::accumulate(records[1].GamesLeft.begin(), records[1].GamesLeft.end(), 0), 31 * kGamesPerDay - 1);
  const std::string log = board.ReadGameFile("LNROLL1.LOG").value_or("");
  EXPECT_NE(log.find("end: hang-up, exit code 0"), std::string::npos) << log;
}

// Four callers at once on four nodes of one game directory, each a whole game, played in
// step: every record exact, none lost or doubled, the bystander's untouched.
TEST_P(WindowsE2E, FourNodesAtOnceKeepEveryRecord) {
  constexpr int kNodes = 4;
  const std::string names[kNodes] = {"Ed Wood", "Ann Lee", "Bo Pinsetter", "Cy Gutter"};
  WineBoard board(GetParam());
  const int port = OpenBoard(board, kNodes);
  ASSERT_GT(port, 0) << board.Log();
  std::vector<std::unique_ptr<BoardCaller>> callers;
  for (int i = 0; i < kNodes; ++i) {
    callers.push_back(std::make_unique<BoardCaller>(board));
    ToPlacement(*callers.back(), port);  // node i + 1: the board gives the lowest free node
    ASSERT_FALSE(HasFatalFailure()) << names[i];
  }
  // A ball on each lane in turn until every game is over.
  int scores[kNodes] = {-1, -1, -1, -1};
  for (int round = 0; round < 400; ++round) {
    bool all = true;
    for (int i = 0; i < kNodes; ++i) {
      BoardCaller& c = *callers[static_cast<size_t>(i)];
      if (scores[i] >= 0) continue;
      all = false;
      if (c.WaitForText("Press [Enter]", 20)) {
        scores[i] = ToldScore(c);
        ASSERT_GT(scores[i], 0) << names[i] << ": " << c.CallerScreenText();
        c.Type("\r");
        continue;
      }
      c.Type("5");
    }
    if (all) break;
  }
  for (int i = 0; i < kNodes; ++i) {
    BoardCaller& c = *callers[static_cast<size_t>(i)];
    ASSERT_GE(scores[i], 0) << names[i] << " never finished: " << c.CallerScreenText();
    ASSERT_TRUE(c.WaitForText("Play Another [Y/N]?")) << names[i] << ": " << c.CallerScreenText();
    c.Type("n");
    ASSERT_TRUE(c.WaitForText("See High Scores")) << names[i] << ": " << c.CallerScreenText();
    c.Type("n");
  }
  for (int node = 1; node <= kNodes; ++node)
    EXPECT_TRUE(board.Says("node " + std::to_string(node) + ": the door ended, exit code 0")) << board.Log();
  EXPECT_EQ(board.WaitForExit(), 0);

  const auto records = board.PlayerFile();
  ASSERT_EQ(records.size(), 1u + kNodes);
  EXPECT_EQ(board.ReadGameFile(kPlayerFile)->substr(0, kPlayerRecordSize), EncodePlayerRecord(Bystander()));
  const auto byName = ByName(records);
  for (int i = 0; i < kNodes; ++i) {
    auto found = byName.find(names[i]);
    ASSERT_NE(found, byName.end()) << names[i] << " has no record";
    ExpectOneGame(found->second, scores[i]);
  }
}

// lnrmon.exe lists the running node and, attached to it, shows the caller's screen; F10 from
// the monitor ejects the caller with the record saved, as on the door's own console.
TEST_P(WindowsE2E, MonitorListsAndAttachesToARunningNode) {
  if (std::string why = WhyNoWindowsBuild(GetParam(), {"lnrmon.exe"}); !why.empty()) GTEST_SKIP() << why;
  WineBoard board(GetParam());
  const int port = OpenBoard(board, 1);
  ASSERT_GT(port, 0) << board.Log();
  BoardCaller c(board);
  ToPlacement(c, port);
  ASSERT_FALSE(HasFatalFailure());

  PtyDoor lister;
  ASSERT_TRUE(StartUnderWine(lister, GetParam(), "lnrmon.exe", {"-d", WinePath(board.GameDir()), "-l"}));
  EXPECT_EQ(lister.WaitForExit(WineBoard::kWaitMs), 0) << lister.ScreenText();
  EXPECT_TRUE(TextShown(lister, "Ed Wood")) << "node 1's caller listed: " << lister.ScreenText();

  PtyDoor mon;
  ASSERT_TRUE(StartUnderWine(mon, GetParam(), "lnrmon.exe", {"-d", WinePath(board.GameDir()), "-n", "1"}));
  const auto monitorShows = [&](const std::string& text) {
    return c.WaitUntil(
        [&] {
          mon.ReadWaiting();
          return TextShown(mon, text);
        },
        WineBoard::kWaitMs);
  };
  ASSERT_TRUE(monitorShows("Player Information")) << mon.ScreenText();
  EXPECT_TRUE(monitorShows("Node 1")) << "the status row comes along: " << mon.ScreenText();
  // The caller's ball shows on the monitor too: the mark of its box, drawn after the ball.
  mon.ReadWaiting();
  const size_t before = mon.Raw().size();
  c.Type("5");
  ASSERT_TRUE(c.WaitUntil([&] { return c.CallerScreen().At(3, 25).glyph != ' '; }, BoardCaller::kWaitMs));
  const char mark = static_cast<char>(c.CallerScreen().At(3, 25).glyph);
  EXPECT_TRUE(c.WaitUntil(
      [&] {
        mon.ReadWaiting();
        return LettersWritten(std::string_view(mon.Raw()).substr(before)).find(mark) != std::string::npos;
      },
      WineBoard::kWaitMs))
      << "the mark " << mark << ": " << mon.ScreenText();

  mon.Type("\x1b[21~");  // F10: eject
  ASSERT_TRUE(c.WaitForCallerBytes("The SYSOP has terminated the game and is returning you to the BBS!", 0,
                                   BoardCaller::kWaitMs));
  ASSERT_TRUE(board.Says("node 1: the door ended, exit code 0")) << board.Log() << mon.ScreenText();
  const auto byName = ByName(board.PlayerFile());
  ASSERT_EQ(byName.count("Ed Wood"), 1u) << "the record is saved on the eject";
  EXPECT_EQ(byName.at("Ed Wood").Balls, 1);
  EXPECT_TRUE(monitorShows("the sysop ejected the caller")) << mon.ScreenText();
  EXPECT_TRUE(monitorShows("No node is running here.")) << "back at the list: " << mon.ScreenText();
  mon.Type("q");
  EXPECT_EQ(mon.WaitForExit(WineBoard::kWaitMs), 0) << mon.ScreenText();
}

INSTANTIATE_TEST_SUITE_P(Builds, WindowsE2E, ::testing::ValuesIn(kWindowsArchs),
                         [](const ::testing::TestParamInfo<std::string>& row) { return row.param; });

}  // namespace
}  // namespace lnr::e2e
