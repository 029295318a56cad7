// A caller who hangs up, or a BBS that signals the door, at each place where the game waits:
// the door is gone within a second, the sysop's terminal is handed back, and the player file
// holds the record as the game left it (whole records only; a game counts once it reached
// its second frame).
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <numeric>
#include <random>
#include <string>

#include "door/local/terminal_renderer.h"
#include "players/player_file.h"
#include "socket_caller_node.h"

namespace lnr::e2e {
namespace {

constexpr int kGamesPerDay = 2;
const std::string kCallerName = "Ed Wood";

std::string Control(int games) {
  return "SYSOPFIRST Demo\r\nBBSNAME Lanes\r\nBBSTYPE DOORSYS\r\nCHARSET CP437\r\nGAMES " + std::to_string(games) +
         "\r\nSTRAIGHT Y\r\nALIAS Y\r\nHTMLBULL LNROLL.HTM\r\nJSONBULL LNROLL.JSN\r\n";
}

// One waiting point: the pauses it needs, the keys that reach it, and what the record on disk
// must show when the caller leaves there.
struct WaitPoint {
  const char* Name;
  int Games = kGamesPerDay;  // games a day
  int MessageMs = 0, BallMs = 0, CurveMs = 0;
  std::function<void(SocketCallerNode&)> Reach;
  int GamesCounted = 0;  // -1: the caller never got a record
  bool GameFinished = false;
};

void ToAliasQuestion(SocketCallerNode& n) {
  ASSERT_TRUE(n.Start());
  ASSERT_TRUE(n.WaitForText("Would you like to use an alias? Y/N")) << n.door().ScreenText();
}
void ToMenu(SocketCallerNode& n) {
  ToAliasQuestion(n);
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  n.Type("n");
  ASSERT_TRUE(n.WaitForText("Make Selection")) << n.door().ScreenText();
}
void ToPlacement(SocketCallerNode& n) {
  ToMenu(n);
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  n.Type("s");
  ASSERT_TRUE(n.WaitForText("Player Information")) << n.door().ScreenText();
  ASSERT_TRUE(n.WaitUntil([&] { return n.door().screen().At(22, 11).glyph == 'O'; }, 10000));
}
// Straight balls, one at a time, until `done`.
void ThrowUntil(SocketCallerNode& n, const std::function<bool()>& done) {
  for (int i = 0; i < 400; ++i) {
    n.Type("5");
    if (n.WaitUntil(done, 30)) return;
  }
  FAIL() << "never got there: " << n.door().ScreenText();
}
// A key the game answers with `text`; typed again if the game was still busy and let it go.
void KeyUntilText(SocketCallerNode& n, const std::string& key, const std::string& text) {
  for (int i = 0; i < 50; ++i) {
    n.Type(key);
    if (n.WaitForText(text, 200)) return;
  }
  FAIL() << "no \"" << text << "\" after " << key << ": " << n.door().ScreenText();
}
void ToEndOfGame(SocketCallerNode& n) {
  ToPlacement(n);
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  ThrowUntil(n, [&] { return n.door().ScreenText().find("Press [Enter]") != std::string::npos; });
}
// Placement in the second frame: the first frame's second box carries a mark.
void ToSecondFrame(SocketCallerNode& n) {
  ToPlacement(n);
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  ThrowUntil(n, [&] { return n.door().screen().At(3, 27).glyph != ' '; });
}

using Steps = std::function<void(SocketCallerNode&)>;

// `before`, then the caller's `keys`, then (unless empty) `text` on the screen.
Steps Then(Steps before, std::string keys, std::string text = "") {
  return [=](SocketCallerNode& n) {
    before(n);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    n.Type(keys);
    if (!text.empty()) {
      ASSERT_TRUE(n.WaitForText(text)) << n.door().ScreenText();
    }
  };
}
// `before`, then a key the game answers with `text` (typed again while the game is busy).
Steps ThenKey(Steps before, std::string key, std::string text) {
  return [=](SocketCallerNode& n) {
    before(n);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    KeyUntilText(n, key, text);
  };
}
// `before`, then the caller's `keys`, until the door sends `bytes` (new ones).
Steps ThenBytes(Steps before, std::string keys, std::string bytes) {
  return [=](SocketCallerNode& n) {
    before(n);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    size_t from = n.Received().size();
    n.Type(keys);
    ASSERT_TRUE(n.WaitForCallerBytes(bytes, from));
  };
}

const Steps kBanterQuestion = ThenKey(ToPlacement, "o", "Would you like to add a line?");
const Steps kMakeUpCalendar = Then(ToEndOfGame, "\r", "make up a day,");
const Steps kStandingsMenu = Then(ToMenu, "h", "Players in Game");

const WaitPoint kWaitPoints[] = {
    {.Name = "RipQuery", .Reach = [](SocketCallerNode& n) { ASSERT_TRUE(n.Start(false)); }, .GamesCounted = -1},
    {.Name = "AliasQuestion", .Reach = ToAliasQuestion, .GamesCounted = -1},
    {.Name = "AliasInput", .Reach = Then(Then(ToAliasQuestion, "y", "Enter your alias."), "Spar"), .GamesCounted = -1},
    {.Name = "DayGreeting",
     .MessageMs = 20000,
     .Reach = Then(ToAliasQuestion, "n", "game(s) left to play for this day!")},
    {.Name = "MainMenu", .Reach = ToMenu},
    {.Name = "Placement", .Reach = ToPlacement},
    {.Name = "CurveBar", .CurveMs = 400, .Reach = ThenBytes(ToPlacement, " ", "\x1b[9;27H")},  // the bar's second block
    {.Name = "Roll", .BallMs = 400, .Reach = ThenBytes(ToPlacement, "5", "\x1b[20;")},         // the ball's second step
    {.Name = "HelpScreen", .Reach = ThenKey(ToPlacement, "h", "HeLP MeNu")},
    {.Name = "Statistics", .Reach = ThenKey(ToPlacement, "v", "Balls Thrown")},
    {.Name = "StatisticsInSecondFrame", .Reach = ThenKey(ToSecondFrame, "v", "Balls Thrown"), .GamesCounted = 1},
    {.Name = "BanterQuestion", .Reach = kBanterQuestion},
    {.Name = "BanterInput", .Reach = Then(Then(kBanterQuestion, "y", "Enter your thoughts now:"), "half a thought")},
    {.Name = "Chat",
     .Reach =
         [](SocketCallerNode& n) {
           ToPlacement(n);
           ASSERT_FALSE(testing::Test::HasFatalFailure());
           n.SysopType("\x1bOQ");  // F2
           ASSERT_TRUE(n.WaitForText("The Pin Boy wants to chat with you.")) << n.door().ScreenText();
           n.Type("hello");
         }},
    {.Name = "EndOfGameEnter", .Reach = ToEndOfGame, .GamesCounted = 1, .GameFinished = true},
    {.Name = "PlayAnother",
     .Reach = Then(ToEndOfGame, "\r", "Play Another [Y/N]?"),
     .GamesCounted = 1,
     .GameFinished = true},
    {.Name = "MakeUpCalendar", .Games = 1, .Reach = kMakeUpCalendar, .GamesCounted = 1, .GameFinished = true},
    {.Name = "MakeUpDayInput",
     .Games = 1,
     .Reach = Then(Then(kMakeUpCalendar, "m", "Date to make up"), "1"),
     .GamesCounted = 1,
     .GameFinished = true},
    {.Name = "StandingsMenu", .Reach = kStandingsMenu},
    {.Name = "StandingsBoard", .Reach = Then(kStandingsMenu, "1", "to Continue:")},
};

// Another bowler already in the file, with pins to show on the boards; the caller's visit
// must leave this record as it was.
PlayerRecord Bystander() {
  PlayerRecord r = MakePlayerRecord("Al Bundy", "", kGamesPerDay);
  r.TotalPins = 187;
  r.HighGame = 187;
  r.Average = 187;
  r.Games = 1;
  r.LastPlayed = "12-01-2026";
  return r;
}

void PrepareNode(SocketCallerNode& n, const WaitPoint& w) {
  n.WriteFile("LNROLL.CTL", Control(w.Games));
  SetPauses(n.door(), w.MessageMs, w.BallMs, w.CurveMs);
  n.WriteFile("DOOR.SYS", DoorSys(kCallerName));
  n.WriteFile(kPlayerFile, EncodePlayerRecord(Bystander()));
}

// The record the door left for the caller, as the rules count the visit.
void ExpectSavedRecord(SocketCallerNode& n, const WaitPoint& w) {
  auto file = n.PlayerFile();
  ASSERT_TRUE(file.has_value());
  ASSERT_GE(file->size(), 1u);
  EXPECT_EQ(n.door().ReadFile(kPlayerFile)->substr(0, kPlayerRecordSize), EncodePlayerRecord(Bystander()))
      << "another bowler's record changed";
  auto caller = n.Player(kCallerName);
  if (w.GamesCounted < 0) {
    EXPECT_FALSE(caller.has_value()) << "a record for a caller who never finished the logon";
    return;
  }
  ASSERT_TRUE(caller.has_value());
  EXPECT_EQ(file->size(), 2u);
  EXPECT_EQ(caller->Games, w.GamesCounted);
  int left = std::accumulate(caller->GamesLeft.begin(), caller->GamesLeft.end(), 0);
  EXPECT_EQ(left, 31 * w.Games - w.GamesCounted) << "games left for the month";
  if (w.GameFinished) {
    EXPECT_EQ(caller->TotalPins, caller->HighGame);
    EXPECT_EQ(caller->Average, caller->TotalPins);
  } else {
    EXPECT_EQ(caller->TotalPins, 0);
  }
}

bool NoDayToMakeUp(const WaitPoint& w) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return w.Games == 1 && local.tm_mday == 1;
}

void PrintTo(const WaitPoint& w, std::ostream* os) { *os << w.Name; }

class HangUpAt : public testing::TestWithParam<WaitPoint> {};

TEST_P(HangUpAt, DoorEndsAtOnceAndKeepsTheRecord) {
  const WaitPoint& w = GetParam();
  if (NoDayToMakeUp(w)) GTEST_SKIP() << "on the first of the month there is no day to make up";
  SocketCallerNode n;
  PrepareNode(n, w);
  w.Reach(n);
  ASSERT_FALSE(HasFatalFailure());
  int ms = n.HangUp();
  ASSERT_GE(ms, 0) << "the door is still running after the hang-up: " << n.door().ScreenText();
  EXPECT_LT(ms, 1000);
  EXPECT_EQ(n.ExitCode(), 0);
  EXPECT_NE(n.door().Raw().rfind(kTerminalRestoreBytes), std::string::npos) << "the sysop's terminal is restored";
  ExpectSavedRecord(n, w);
}

INSTANTIATE_TEST_SUITE_P(WaitPoints, HangUpAt, testing::ValuesIn(kWaitPoints),
                         [](const testing::TestParamInfo<WaitPoint>& i) { return std::string(i.param.Name); });

// The save at a hang-up is a change of the standings too: a bowler with pins from an earlier
// visit hangs up in the second frame of a game, and the feed, written on the way out, counts
// that game.
TEST(HangUpMidGame, TheWebFilesFollowTheSave) {
  SocketCallerNode n;
  PrepareNode(n, kWaitPoints[0]);
  PlayerRecord earlier = MakePlayerRecord(kCallerName, "", kGamesPerDay);
  earlier.TotalPins = earlier.HighGame = earlier.Average = 99;
  earlier.Games = 1;
  earlier.LastPlayed = "12-01-2026";
  n.WriteFile(kPlayerFile, EncodePlayerRecord(Bystander()) + EncodePlayerRecord(earlier));
  ASSERT_TRUE(n.Start());  // a returning bowler: no alias question
  ASSERT_TRUE(n.WaitForText("Make Selection")) << n.door().ScreenText();
  n.Type("s");
  ASSERT_TRUE(n.WaitForText("Player Information")) << n.door().ScreenText();
  ThrowUntil(n, [&] { return n.door().screen().At(3, 27).glyph != ' '; });
  ASSERT_FALSE(HasFatalFailure());
  for (const char* web : {"LNROLL.HTM", "LNROLL.JSN"})
    std::filesystem::remove(std::filesystem::path(n.door().Dir()) / web);
  int ms = n.HangUp();
  ASSERT_GE(ms, 0) << "the door is still running after the hang-up";
  EXPECT_LT(ms, 1000);
  std::optional<std::string> after = n.door().ReadFile("LNROLL.JSN");
  ASSERT_TRUE(after.has_value());
  EXPECT_NE(after->find("\"name\": \"Ed Wood\""), std::string::npos) << *after;
  EXPECT_NE(after->find("\"games\": 2, \"totalPins\": 99"), std::string::npos) << *after;
  EXPECT_NE(n.door().ReadFile("LNROLL.HTM").value_or("").find("<td class=\"games\">02</td>"), std::string::npos);
}

// SIGTERM and SIGINT end the run as the caller leaving would (the caller's screen reset once);
// SIGHUP as a lost line (nothing more sent).  Each runs the exit sequence once and saves.
struct SignalCase {
  const char* Name;
  int Signal;
  const char* State;
};

const SignalCase kSignalCases[] = {
    {"TermAtMenu", SIGTERM, "MainMenu"},
    {"IntAtMenu", SIGINT, "MainMenu"},
    {"HupAtMenu", SIGHUP, "MainMenu"},
    {"TermInDayGreeting", SIGTERM, "DayGreeting"},
    {"HupInDayGreeting", SIGHUP, "DayGreeting"},
    {"TermInSecondFrame", SIGTERM, "StatisticsInSecondFrame"},
    {"IntInSecondFrame", SIGINT, "StatisticsInSecondFrame"},
    {"HupInSecondFrame", SIGHUP, "StatisticsInSecondFrame"},
    {"TermAtBanterInput", SIGTERM, "BanterInput"},
    {"IntInChat", SIGINT, "Chat"},
    {"HupInRoll", SIGHUP, "Roll"},
    {"TermAtPlayAnother", SIGTERM, "PlayAnother"},
    {"IntAtMakeUpInput", SIGINT, "MakeUpDayInput"},
    {"HupAtStandingsBoard", SIGHUP, "StandingsBoard"},
};

size_t Count(const std::string& hay, std::string_view needle, size_t from) {
  size_t n = 0;
  for (size_t at = hay.find(needle, from); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.Name; }

class SignalAt : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalAt, ExitSequenceRunsOnceAndSaves) {
  const SignalCase& c = GetParam();
  const WaitPoint* w = nullptr;
  for (const WaitPoint& p : kWaitPoints)
    if (std::string(p.Name) == c.State) w = &p;
  ASSERT_NE(w, nullptr);
  if (NoDayToMakeUp(*w)) GTEST_SKIP() << "on the first of the month there is no day to make up";
  SocketCallerNode n;
  PrepareNode(n, *w);
  w->Reach(n);
  ASSERT_FALSE(HasFatalFailure());
  size_t sent = n.Received().size();
  size_t painted = n.door().Raw().size();
  int ms = n.SignalDoor(c.Signal);
  ASSERT_GE(ms, 0) << "the door is still running after the signal";
  EXPECT_LT(ms, 1000);
  EXPECT_EQ(n.ExitCode(), 0);
  if (c.Signal == SIGHUP) {
    EXPECT_EQ(Count(n.Received(), "\033[0;37;40m\033[1;1H\033[2J", sent), 0u)
        << "nothing more is sent to a gone caller";
  } else {
    EXPECT_EQ(Count(n.Received(), "\033[0;37;40m\033[1;1H\033[2J", sent), 1u) << "the caller's screen reset once";
  }
  EXPECT_EQ(Count(n.door().Raw(), kTerminalRestoreBytes, painted), 1u) << "the sysop's terminal handed back once";
  ExpectSavedRecord(n, *w);
}

INSTANTIATE_TEST_SUITE_P(States, SignalAt, testing::ValuesIn(kSignalCases),
                         [](const testing::TestParamInfo<SignalCase>& i) { return std::string(i.param.Name); });

}  // namespace
}  // namespace lnr::e2e

namespace lnr::e2e {
namespace {

std::string TodayText() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char text[48];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
  return text;
}

// SIGKILL while the door saves over and over (each visit to the standings saves the record):
// the file always holds whole records, the other bowler's as it was, and the caller's either
// as it was before the visit or as saved, never a mix.
TEST(KillMidSave, PlayerFileHoldsTheOldRecordOrTheNew) {
  // A new caller's record as added at the logon; the first save writes today's date into it.
  const PlayerRecord added = MakePlayerRecord(kCallerName, "", kGamesPerDay);
  PlayerRecord saved = added;
  saved.LastPlayed = TodayText();
  std::mt19937 gen(9);
  int sawNew = 0;
  for (int round = 0; round < 8; ++round) {
    SocketCallerNode n;
    PrepareNode(n, kWaitPoints[0]);
    ToMenu(n);
    ASSERT_FALSE(HasFatalFailure());
    std::string loop;
    for (int i = 0; i < 400; ++i) loop += "hx";
    n.Type(loop);
    n.WaitUntil([] { return false; }, static_cast<int>(gen() % 150));
    ASSERT_GE(n.SignalDoor(SIGKILL), 0);
    EXPECT_EQ(n.ExitCode(), 128 + SIGKILL);
    auto file = n.door().ReadFile(kPlayerFile);
    ASSERT_TRUE(file.has_value()) << "round " << round;
    ASSERT_EQ(file->size(), 2 * kPlayerRecordSize) << "round " << round;
    EXPECT_EQ(file->substr(0, kPlayerRecordSize), EncodePlayerRecord(Bystander())) << "round " << round;
    std::string caller = file->substr(kPlayerRecordSize);
    bool asBefore = caller == EncodePlayerRecord(added), asSaved = caller == EncodePlayerRecord(saved);
    EXPECT_TRUE(asBefore || asSaved) << "round " << round << ": a record neither old nor new";
    sawNew += asSaved;
  }
  RecordProperty("rounds_killed_after_a_save", std::to_string(sawNew));
}

}  // namespace
}  // namespace lnr::e2e

namespace lnr::e2e {
namespace {

// The classic set-up: the caller's line is the door's own stdin and stdout (a pty, FOSSIL).
// Closing the far end hangs the caller up wherever the door is.
TEST(HangUpOnStdio, ClosingTheCallersTerminalEndsTheDoorAndSaves) {
  PtyDoor door(PtyStream::Caller);
  door.WriteFile("LNROLL.CTL", Control(kGamesPerDay) + "FOSSIL\r\n");
  SetPauses(door, 0, 0, 0);
  door.WriteFile("DOOR.SYS", DoorSys(kCallerName));
  door.WriteFile(kPlayerFile, EncodePlayerRecord(Bystander()));
  ASSERT_TRUE(door.Start({}));
  ASSERT_TRUE(door.WaitForBytes("\033[!"));
  door.Type("..............");  // not RIP
  ASSERT_TRUE(door.WaitForText("Would you like to use an alias? Y/N")) << door.ScreenText();
  door.Type("n");
  ASSERT_TRUE(door.WaitForText("Make Selection")) << door.ScreenText();
  auto start = std::chrono::steady_clock::now();
  door.HangUp();
  EXPECT_EQ(door.WaitForExit(5000), 0);
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count(),
            1000);
  auto file = door.ReadFile(kPlayerFile);
  ASSERT_TRUE(file.has_value());
  ASSERT_EQ(file->size(), 2 * kPlayerRecordSize);
  PlayerRecord caller = DecodePlayerRecord(file->substr(kPlayerRecordSize));
  EXPECT_EQ(caller.Name, kCallerName);
  EXPECT_EQ(caller.LastPlayed, TodayText()) << "saved on the way out";
}

}  // namespace
}  // namespace lnr::e2e
