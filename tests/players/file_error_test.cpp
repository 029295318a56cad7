#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <filesystem>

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
