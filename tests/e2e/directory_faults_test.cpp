// The game directory as sysops set it up and as other nodes leave it: a directory that takes
// no new file (files writable, the directory not), a sticky directory of another user's files,
// and a lock another node holds without end.  The caller's game and remark still land, and a
// stuck lock never holds a door past a hang-up or a signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "files/shared_file.h"
#include "players/player_file.h"
#include "socket_caller_node.h"

namespace lnr::e2e {
namespace {

const std::string kShim = std::string(LNR_BINARY_DIR) + "/lnr_file_fault_shim.so";
const std::string kCaller = "Ed Wood";

PlayerRecord Bowler(const std::string& name, int pins) {
  PlayerRecord r = MakePlayerRecord(name, "", 2);
  r.TotalPins = static_cast<int16_t>(pins);
  r.HighGame = static_cast<int16_t>(pins);
  r.Average = static_cast<int16_t>(pins);
  r.Games = pins > 0 ? 1 : 0;
  r.LastPlayed = "01-05-2001";
  return r;
}

void Prepare(SocketCallerNode& n, const std::string& fault) {
  n.WriteFile("LNROLL.CTL",
              "SYSOPFIRST Demo\r\nBBSNAME Lanes\r\nBBSTYPE DOORSYS\r\nCHARSET CP437\r\nGAMES 2\r\n"
              "STRAIGHT Y\r\nLOGFILE " +
                  n.door().Dir() + "/NODE.LOG\r\n");
  SetPauses(n.door(), 0, 0, 0);
  n.WriteFile("DOOR.SYS", DoorSys(kCaller));
  n.WriteFile(kPlayerFile, EncodePlayerRecord(Bowler("Al Bundy", 187)) + EncodePlayerRecord(Bowler(kCaller, 0)));
  n.WriteFile("LNROLL.MSG", "`%Al: `2first\r\n");
  n.WriteFile("CENSOR.DAT", "FUCK\r\n");
  if (fault.empty()) return;
  n.door().SetEnv("LD_PRELOAD=" + kShim);
  n.door().SetEnv("ASAN_OPTIONS=verify_asan_link_order=0");
  n.door().SetEnv(fault);
}

std::string Log(SocketCallerNode& n) { return n.door().ReadFile("NODE.LOG").value_or(""); }

class NoNewFile : public testing::TestWithParam<const char*> {};

// A remark on the wall in the middle of a game, then the game ended with Q: the remark and
// the game are both on disk, written in place, and the door ends normally.
TEST_P(NoNewFile, TheGameAndTheRemarkLandInPlace) {
  SocketCallerNode n;
  Prepare(n, GetParam());
  ASSERT_TRUE(n.Start());
  ASSERT_TRUE(n.WaitForText("Make Selection")) << n.door().ScreenText();
  n.Type("s");
  ASSERT_TRUE(n.WaitUntil([&] { return n.door().screen().At(22, 11).glyph == 'O'; }, 10000)) << n.door().ScreenText();
  for (int i = 0; i < 50 && !n.WaitForText("Would you like to add a line?", 200); ++i) n.Type("o");
  n.Type("y");
  ASSERT_TRUE(n.WaitForText("Enter your thoughts now:")) << n.door().ScreenText();
  n.Type("in place\r");
  ASSERT_TRUE(n.WaitForText("in place")) << n.door().ScreenText();
  ASSERT_TRUE(n.WaitUntil([&] { return n.door().ScreenText().find("any key!") != std::string::npos; }, 10000));
  n.Type(" ");
  ASSERT_TRUE(n.WaitUntil([&] { return n.door().screen().At(22, 11).glyph == 'O'; }, 10000)) << n.door().ScreenText();
  for (int i = 0; i < 50 && !n.WaitForText("Are you Sure", 200); ++i) n.Type("q");
  n.Type("y");
  ASSERT_GE(n.TimeToExit(), 0) << n.door().ScreenText();
  EXPECT_EQ(n.ExitCode(), 0) << Log(n);

  EXPECT_NE(n.door().ReadFile("LNROLL.MSG").value_or("").find("`%Ed: "), std::string::npos) << Log(n);
  auto records = n.PlayerFile();
  ASSERT_TRUE(records.has_value());
  ASSERT_EQ(records->size(), 2u);
  EXPECT_EQ((*records)[0].TotalPins, 187);
  EXPECT_EQ((*records)[1].Name, kCaller);
  EXPECT_EQ((*records)[1].Games, 1) << "the game was not saved: " << Log(n);
  EXPECT_NE((*records)[1].LastPlayed, "01-05-2001");
  EXPECT_NE(Log(n).find("PLAYER.DAT cannot be replaced"), std::string::npos) << Log(n);
  for (const auto& e : std::filesystem::directory_iterator(n.door().Dir()))
    EXPECT_EQ(e.path().filename().string().find(".lnrtmp-"), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(Directories, NoNewFile, testing::Values("LNR_FAULT_NEWFILE=1", "LNR_FAULT_STICKY=1"),
                         [](const testing::TestParamInfo<const char*>& i) {
                           return std::string(i.index == 0 ? "DirectoryNotWritable" : "StickyDirectoryOfAnotherUser");
                         });

// Another node holds the player file's lock and never lets go (stopped, or stuck on a dead
// disk).  A door waiting for it at start-up still ends at the caller's hang-up or a signal.
struct StuckLockCase {
  const char* Name;
  int Signal;  // 0: the caller hangs up
};

void PrintTo(const StuckLockCase& c, std::ostream* os) { *os << c.Name; }

class StuckLock : public testing::TestWithParam<StuckLockCase> {};

int HoldLock(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  if (fd < 0 || fcntl(fd, F_OFD_SETLK, &fl) != 0) return -1;
  return fd;
}

TEST_P(StuckLock, DoesNotHoldTheDoor) {
  SocketCallerNode n;
  Prepare(n, "");
  const std::string before = *n.door().ReadFile(kPlayerFile);
  int held = HoldLock(n.door().Dir() + "/PLAYER.LCK");
  ASSERT_GE(held, 0);
  ASSERT_TRUE(n.Start());
  n.Pump(500);  // waiting for the lock now
  // It waits out the grace an ending door gives a lock's holder, then gives up.
  const int limit = kLockWaitWhenEndingMs + 4000;
  int ms = GetParam().Signal ? n.SignalDoor(GetParam().Signal, limit) : n.HangUp(limit);
  close(held);
  ASSERT_GE(ms, 0) << "the door still waits for the lock";
  EXPECT_LT(ms, kLockWaitWhenEndingMs + 2000);
  EXPECT_EQ(n.ExitCode(), 0);
  EXPECT_NE(Log(n).find("gave up waiting for PLAYER.LCK"), std::string::npos) << Log(n);
  EXPECT_EQ(*n.door().ReadFile(kPlayerFile), before) << "written without the lock";
}

INSTANTIATE_TEST_SUITE_P(Endings, StuckLock,
                         testing::Values(StuckLockCase{"HangUp", 0}, StuckLockCase{"Sigterm", SIGTERM},
                                         StuckLockCase{"Sighup", SIGHUP}),
                         [](const testing::TestParamInfo<StuckLockCase>& i) { return std::string(i.param.Name); });

// A save waits for a lock another node holds for a while; the door is told to end during the
// wait.  The holder lets go within the grace an ending door gives it: the save lands at once
// and the door ends through its exit sequence.
class LockLetGoWhileEnding : public testing::TestWithParam<StuckLockCase> {};

TEST_P(LockLetGoWhileEnding, TheSaveLandsAndTheDoorEnds) {
  SocketCallerNode n;
  Prepare(n, "");
  ASSERT_TRUE(n.Start());
  ASSERT_TRUE(n.WaitForText("Make Selection")) << n.door().ScreenText();
  int held = HoldLock(n.door().Dir() + "/PLAYER.LCK");
  ASSERT_GE(held, 0);
  n.Type("h");  // the standings: the day's date is saved first
  n.Pump(300);
  ASSERT_EQ(n.Player(kCaller)->LastPlayed, "01-05-2001") << "saved without the lock";
  if (GetParam().Signal)
    n.door().Signal(GetParam().Signal);
  else
    shutdown(n.CallerFd(), SHUT_RDWR);
  n.Pump(300);
  close(held);
  const int ms = n.TimeToExit(kLockWaitWhenEndingMs + 4000);
  ASSERT_GE(ms, 0) << "the door still waits for the lock";
  EXPECT_LT(ms, kLockWaitWhenEndingMs) << "the save waited out the grace";
  EXPECT_EQ(n.ExitCode(), 0);
  EXPECT_EQ(Log(n).find("gave up waiting"), std::string::npos) << Log(n);
  auto saved = n.Player(kCaller);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->LastPlayed, TodayText().date) << Log(n);
}

INSTANTIATE_TEST_SUITE_P(Endings, LockLetGoWhileEnding,
                         testing::Values(StuckLockCase{"HangUp", 0}, StuckLockCase{"Sigterm", SIGTERM},
                                         StuckLockCase{"Sighup", SIGHUP}),
                         [](const testing::TestParamInfo<StuckLockCase>& i) { return std::string(i.param.Name); });

// A lock held for a while is waited for, and the wait is logged.
TEST(SlowLock, ALongWaitIsLoggedAndTheVisitGoesOn) {
  SocketCallerNode n;
  Prepare(n, "");
  int held = HoldLock(n.door().Dir() + "/PLAYER.LCK");
  ASSERT_GE(held, 0);
  ASSERT_TRUE(n.Start());
  ASSERT_TRUE(n.WaitUntil([&] { return Log(n).find("waiting for PLAYER.LCK") != std::string::npos; }, 8000)) << Log(n);
  close(held);
  ASSERT_TRUE(n.WaitForText("Make Selection")) << n.door().ScreenText();
  EXPECT_NE(Log(n).find("got PLAYER.LCK after"), std::string::npos) << Log(n);
  ASSERT_GE(n.HangUp(), 0);
}

}  // namespace
}  // namespace lnr::e2e
