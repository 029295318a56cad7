// Files that fail the door: a read-only game directory, a player file that is a directory or
// a dangling link, a disk that fills while the player file is written, a torn or oversized
// player file, huge control files, a drop file of junk, a FIFO or a device in a file's place.
// The door either goes on with a safe default or ends with a message naming the file; the
// player file is never left corrupted.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>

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
  r.LastPlayed = "01-05-2001";  // any save changes it early in the record
  return r;
}

const std::string kTwoBowlers = EncodePlayerRecord(Bowler("Al Bundy", 187)) + EncodePlayerRecord(Bowler(kCaller, 0));

std::string Junk(size_t size) {
  std::mt19937 gen(7);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

struct FileFault {
  const char* Name;
  std::function<void(SocketCallerNode&)> Prepare;
  bool ReachesMenu;                              // else the door stops during its start
  int ExitCode;                                  // when it stops by itself (after the menu: hang-up, 0)
  const char* Message;                           // on the sysop's terminal or in the log ("" none)
  std::function<void(SocketCallerNode&)> Check;  // the player file afterwards
};

void Control(SocketCallerNode& n, const std::string& extra = "") {
  n.WriteFile("LNROLL.CTL",
              "SYSOPFIRST Demo\r\nBBSNAME Lanes\r\nBBSTYPE DOORSYS\r\nCHARSET CP437\r\nGAMES 2\r\nLOGFILE " +
                  n.door().Dir() + "/NODE.LOG\r\n" + extra);
  SetPauses(n.door(), 0, 0, 0);
  n.WriteFile("DOOR.SYS", DoorSys(kCaller));
}
void Preload(SocketCallerNode& n, const std::string& settings) {
  n.door().SetEnv("LD_PRELOAD=" + kShim);
  n.door().SetEnv("ASAN_OPTIONS=verify_asan_link_order=0");
  for (size_t at = 0; at < settings.size();) {
    size_t end = settings.find(' ', at);
    if (end == std::string::npos) end = settings.size();
    n.door().SetEnv(settings.substr(at, end - at));
    at = end + 1;
  }
}

void FileIs(SocketCallerNode& n, const std::string& bytes) {
  auto now = n.door().ReadFile(kPlayerFile);
  ASSERT_TRUE(now.has_value());
  EXPECT_EQ(*now, bytes) << "the player file changed";
}
void NoFile(SocketCallerNode& n) { EXPECT_FALSE(std::filesystem::exists(n.door().Dir() + "/" + kPlayerFile)); }
// The bowlers before, untouched, and the caller's record after them, whole.
void CallerAddedAfter(SocketCallerNode& n, const std::string& before, size_t wholeBefore) {
  auto now = n.door().ReadFile(kPlayerFile);
  ASSERT_TRUE(now.has_value());
  ASSERT_EQ(now->size(), (wholeBefore + 1) * kPlayerRecordSize);
  EXPECT_EQ(now->substr(0, wholeBefore * kPlayerRecordSize), before.substr(0, wholeBefore * kPlayerRecordSize));
  EXPECT_EQ(DecodePlayerRecord(now->substr(wholeBefore * kPlayerRecordSize)).Name, kCaller);
}
void NoTemporaryLeft(SocketCallerNode& n) {
  for (const auto& e : std::filesystem::directory_iterator(n.door().Dir()))
    EXPECT_EQ(e.path().filename().string().find("PLAYER.DAT."), std::string::npos) << e.path();
}

const FileFault kFaults[] = {
    {"ReadOnlyDirectoryNewCaller",
     [](SocketCallerNode& n) {
       Control(n);
       Preload(n, "LNR_FAULT_READONLY=1");
     },
     false, 1, "writing PLAYER.DAT: Read-only file system", NoFile},
    {"ReadOnlyDirectoryReturningCaller",
     [](SocketCallerNode& n) {
       Control(n);
       n.WriteFile(kPlayerFile, kTwoBowlers);
       Preload(n, "LNR_FAULT_READONLY=1");
     },
     true, 0, "writing PLAYER.DAT: Read-only file system", [](SocketCallerNode& n) { FileIs(n, kTwoBowlers); }},
    {"PlayerFileIsADirectory",
     [](SocketCallerNode& n) {
       Control(n);
       std::filesystem::create_directory(n.door().Dir() + "/" + kPlayerFile);
     },
     false, 1, "PLAYER.DAT: Is a directory",
     [](SocketCallerNode& n) { EXPECT_TRUE(std::filesystem::is_directory(n.door().Dir() + "/" + kPlayerFile)); }},
    {"PlayerFileIsADanglingLink",
     [](SocketCallerNode& n) {
       Control(n);
       std::filesystem::create_symlink("/nonexistent-lnr-dir/PLAYER.DAT", n.door().Dir() + "/" + kPlayerFile);
     },
     false, 1, "writing PLAYER.DAT: No such file or directory",
     [](SocketCallerNode& n) { EXPECT_TRUE(std::filesystem::is_symlink(n.door().Dir() + "/" + kPlayerFile)); }},
    {"DiskFillsWhileANewCallerIsAdded",
     [](SocketCallerNode& n) {
       Control(n);
       n.WriteFile(kPlayerFile, kTwoBowlers.substr(0, kPlayerRecordSize));
       Preload(n, "LNR_FAULT_SPACE=50 LNR_FAULT_FILE=PLAYER.DAT");
     },
     false, 1, "writing PLAYER.DAT: No space left on device",
     [](SocketCallerNode& n) { FileIs(n, kTwoBowlers.substr(0, kPlayerRecordSize)); }},
    {"DiskFillsWhileTheRecordIsSaved",
     [](SocketCallerNode& n) {
       Control(n);
       n.WriteFile(kPlayerFile, kTwoBowlers);
       Preload(n, "LNR_FAULT_SPACE=50 LNR_FAULT_FILE=PLAYER.DAT");
     },
     true, 0, "writing PLAYER.DAT: No space left on device",
     [](SocketCallerNode& n) {
       FileIs(n, kTwoBowlers);
       NoTemporaryLeft(n);
     }},
    {"TornPlayerFile",
     [](SocketCallerNode& n) {
       Control(n);
       n.WriteFile(kPlayerFile, kTwoBowlers.substr(0, kPlayerRecordSize + 40));
     },
     true, 0, "", [](SocketCallerNode& n) { CallerAddedAfter(n, kTwoBowlers, 1); }},
    {"OversizedPlayerFile",
     [](SocketCallerNode& n) {
       Control(n);
       std::string many;
       for (int i = 0; i < 40000; ++i) many += EncodePlayerRecord(Bowler("Bowler " + std::to_string(i), i % 300));
       n.WriteFile(kPlayerFile, many);
     },
     true, 0, "",
     [](SocketCallerNode& n) {
       auto now = n.door().ReadFile(kPlayerFile);
       ASSERT_TRUE(now.has_value());
       ASSERT_EQ(now->size(), 40001 * kPlayerRecordSize);
       EXPECT_EQ(DecodePlayerRecord(now->substr(40000 * kPlayerRecordSize)).Name, kCaller);
       EXPECT_EQ(DecodePlayerRecord(now->substr(39999 * kPlayerRecordSize)).Name, "Bowler 39999");
     }},
    {"ControlFileOfTenThousandLines",
     [](SocketCallerNode& n) {
       std::string lines;
       for (int i = 0; i < 10000; ++i) lines += "COMMENT" + std::to_string(i) + " nothing\r\n";
       Control(n, lines);
     },
     true, 0, "", [](SocketCallerNode& n) { EXPECT_TRUE(n.Player(kCaller).has_value()); }},
    {"ControlFileLineOfOneMegabyte",
     [](SocketCallerNode& n) { Control(n, "BBSNAME " + std::string(1 << 20, 'B') + "\r\n"); }, true, 0, "",
     [](SocketCallerNode& n) { EXPECT_TRUE(n.Player(kCaller).has_value()); }},
    // Something other than a regular file in a file's place: at once that file's error, never a
    // door held in open() or reading /dev/zero without end.
    {"PlayerFileIsAFifo",
     [](SocketCallerNode& n) {
       Control(n);
       ASSERT_EQ(mkfifo((n.door().Dir() + "/" + kPlayerFile).c_str(), 0644), 0);
     },
     false, 1, "reading PLAYER.DAT: not a regular file",
     [](SocketCallerNode& n) { EXPECT_TRUE(std::filesystem::is_fifo(n.door().Dir() + "/" + kPlayerFile)); }},
    {"PlayerFileLinkedToDevZero",
     [](SocketCallerNode& n) {
       Control(n);
       std::filesystem::create_symlink("/dev/zero", n.door().Dir() + "/" + kPlayerFile);
     },
     false, 1, "reading PLAYER.DAT: not a regular file",
     [](SocketCallerNode& n) { EXPECT_TRUE(std::filesystem::is_symlink(n.door().Dir() + "/" + kPlayerFile)); }},
    {"DropFileIsAFifo",
     [](SocketCallerNode& n) {
       Control(n);
       std::filesystem::remove(n.door().Dir() + "/DOOR.SYS");
       ASSERT_EQ(mkfifo((n.door().Dir() + "/DOOR.SYS").c_str(), 0644), 0);
     },
     false, 0, "DOOR.SYS: not a regular file", NoFile},
    {"ControlFileIsAFifo",
     [](SocketCallerNode& n) {
       Control(n);
       std::filesystem::remove(n.door().Dir() + "/LNROLL.CTL");
       ASSERT_EQ(mkfifo((n.door().Dir() + "/LNROLL.CTL").c_str(), 0644), 0);
     },
     false, 1, "Configuration file, LNROLL.CTL, is missing!", NoFile},
    {"DropFileOfBinaryJunk",
     [](SocketCallerNode& n) {
       Control(n);
       n.WriteFile("DOOR.SYS", Junk(4096));
     },
     // Its time left reads as none: the visit ends at once, as for a caller out of time.
     false, 0, "the caller's time is up", NoFile},
};

void PrintTo(const FileFault& f, std::ostream* os) { *os << f.Name; }

class FileFaultAt : public testing::TestWithParam<FileFault> {};

TEST_P(FileFaultAt, ClearMessageOrSafeDefaultAndTheFileWhole) {
  const FileFault& f = GetParam();
  SocketCallerNode n;
  f.Prepare(n);
  ASSERT_TRUE(n.Start(false, false));
  // Past the RIP query (when the door gets that far) and the alias question (no alias).
  bool rip = false;
  ASSERT_TRUE(
      n.WaitUntil([&] { return !n.door().Running() || (rip = n.Received().find("\033[!") != std::string::npos); },
                  10000));
  if (rip) n.Type("..............");
  if (f.ReachesMenu) {
    for (int i = 0; i < 100 && !n.WaitForText("Make Selection", 100); ++i) n.Type("n");
    ASSERT_TRUE(n.WaitForText("Make Selection")) << n.door().ScreenText();
    ASSERT_GE(n.HangUp(), 0);
  } else {
    for (int i = 0; i < 100 && n.door().Running(); ++i) {
      n.Type("n");
      n.WaitUntil([&] { return !n.door().Running(); }, 100);
    }
    ASSERT_GE(n.TimeToExit(), 0) << "the door did not stop: " << n.door().ScreenText();
  }
  // The log named in the control file, or the node's own when there is no control file to name it.
  std::string said = n.door().Raw() + n.door().ReadFile("NODE.LOG").value_or("") +
                     n.door().ReadFile("LNROLL1.LOG").value_or("");
  EXPECT_EQ(n.ExitCode(), f.ExitCode) << said.substr(said.size() > 3000 ? said.size() - 3000 : 0);
  if (*f.Message) {
    EXPECT_NE(said.find(f.Message), std::string::npos) << said.substr(said.size() > 3000 ? said.size() - 3000 : 0);
  }
  f.Check(n);
}

INSTANTIATE_TEST_SUITE_P(Faults, FileFaultAt, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<FileFault>& i) { return std::string(i.param.Name); });

}  // namespace
}  // namespace lnr::e2e
