#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "players/banter.h"
#include "players/bulletins.h"
#include "players/winners.h"
#include "screen_fixture.h"

namespace lnr {
namespace {

using test::PlayersScreen;

class FileErrors : public PlayersScreen {};

TEST_F(FileErrors, UnreadablePlayerFileEndsTheRunNamingFileAndError) {
  std::filesystem::create_directory(kPlayerFile);
  bool saved = false;
  Hooks().SavePlayer = [&] { saved = true; };
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Run([] { LoadStandingsTable(); }), 1);
  std::string message = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(saved);  // the exit sequence ran first
  EXPECT_NE(message.find("reading PLAYER.DAT: Is a directory"), std::string::npos) << message;
}

// A FIFO or a device in a data file's place, or a link to /dev/zero, is reported as that file's
// read error at once: before, the door waited in open() for good or read /dev/zero to its end.
TEST_F(FileErrors, DataFileThatIsNoRegularFileIsItsReadError) {
  struct Case {
    const char* file;
    std::function<void()> reads;
  };
  const Case files[] = {
      {"PLAYER.DAT", [] { LoadStandingsTable(); }},
      {"PLAYER.DAT", [] { PlayerFileRecordCount(); }},
      {"LNRWIN.DAT", [] { LastMonthWinner(1); }},
      {"BALLSPD.CTL", [] { LoadSpeedSettings(); }},
      {"CENSOR.DAT", [] { RunBanter(); }},
      {"LNROLL.MSG", [] { RunBanter(); }},
  };
  const std::pair<const char*, std::function<void(const char*)>> kinds[] = {
      {"FIFO", [](const char* f) { mkfifo(f, 0644); }},
      {"link to /dev/zero", [](const char* f) { symlink("/dev/zero", f); }},
  };
  alarm(30);  // a read that blocks ends the test program
  for (const Case& c : files) {
    for (const auto& [kind, make] : kinds) {
      SCOPED_TRACE(std::string(c.file) + " as a " + kind);
      std::filesystem::remove("CENSOR.DAT");
      std::filesystem::remove("LNROLL.MSG");
      make(c.file);
      ::testing::internal::CaptureStderr();
      EXPECT_EQ(Run(c.reads), 1);
      std::string message = ::testing::internal::GetCapturedStderr();
      EXPECT_NE(message.find(std::string("reading ") + c.file + ": not a regular file"), std::string::npos) << message;
      std::filesystem::remove(c.file);
    }
  }
  alarm(0);
}

TEST_F(FileErrors, BulletinThatCannotBeWrittenEndsTheRun) {
  Config().BulletinsOn = true;
  Config().AnsiBulletin = "no/such/dir/LNROLL.ANS";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Run(WriteBulletins), 1);
  std::string message = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("writing no/such/dir/LNROLL.ANS: No such file or directory"), std::string::npos) << message;
}

TEST_F(FileErrors, RemoteCallersTerminalOnStderrGetsNoReport) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::filesystem::create_directory(kPlayerFile);
  Session().LocalSession = false;
  std::fflush(stderr);
  int savedStderr = dup(STDERR_FILENO);
  dup2(slave, STDERR_FILENO);
  int code = Run([] { LoadStandingsTable(); });
  dup2(savedStderr, STDERR_FILENO);
  close(savedStderr);
  Session().LocalSession = true;
  EXPECT_EQ(code, 1);
  fcntl(master, F_SETFL, O_NONBLOCK);
  char buf[256];
  EXPECT_LE(read(master, buf, sizeof buf), 0) << "the report reached a terminal that may be the caller's";
  close(slave);
  close(master);
}

}  // namespace
}  // namespace lnr
