#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "door/line/telnet_socket_line.h"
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
      {"PLAYER.DAT", [] { LoadStandingsTable(); }}, {"PLAYER.DAT", [] { PlayerFileRecordCount(); }},
      {"LNRWIN.DAT", [] { LastMonthWinner(1); }},   {"BALLSPD.CTL", [] { LoadSpeedSettings(); }},
      {"CENSOR.DAT", [] { RunBanter(); }},          {"LNROLL.MSG", [] { RunBanter(); }},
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

// A board may hand the door the caller's socket as stderr too: the report must not reach the
// caller there, whichever way the line came, yet a stderr of its own still gets it.
TEST_F(FileErrors, ReportStaysOffTheCallersLineOnStderr) {
  struct Case {
    const char* name;
    bool stdoutIsTheLine;  // a stdio caller: the socket on stdout too
    bool lineObject;       // the open line reads the socket
    bool socketHandle;     // the board passed the socket's handle
    bool reaches;
  };
  const Case cases[] = {
      {"the open line's socket", false, true, false, false},
      {"the socket handle the board passed", false, false, true, false},
      {"stdout of a caller on stdin/stdout", true, false, false, false},
      {"a socket that is not the caller's", false, false, false, true},
  };
  std::filesystem::create_directory(kPlayerFile);
  for (const Case& c : cases) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    TelnetSocketLine socketLine(dup(sv[0]), false);
    if (c.lineObject) SetDoorLine(&socketLine);
    if (c.socketHandle) Config().socketHandle = sv[0];
    Session().LocalSession = false;
    std::fflush(stdout);
    std::fflush(stderr);
    int savedOut = dup(STDOUT_FILENO), savedErr = dup(STDERR_FILENO);
    if (c.stdoutIsTheLine) dup2(sv[0], STDOUT_FILENO);
    dup2(sv[0], STDERR_FILENO);
    int code = Run([] { LoadStandingsTable(); });
    dup2(savedOut, STDOUT_FILENO);
    dup2(savedErr, STDERR_FILENO);
    close(savedOut);
    close(savedErr);
    SetDoorLine(&line);
    Config().socketHandle = -1;
    Session().LocalSession = true;
    EXPECT_EQ(code, 1) << c.name;
    fcntl(sv[1], F_SETFL, O_NONBLOCK);
    char buf[512];
    ssize_t got = read(sv[1], buf, sizeof buf);
    std::string said = got > 0 ? std::string(buf, static_cast<size_t>(got)) : "";
    EXPECT_EQ(said.find("I/O error reading PLAYER.DAT") != std::string::npos, c.reaches) << c.name << ": " << said;
    close(sv[0]);
    close(sv[1]);
  }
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
