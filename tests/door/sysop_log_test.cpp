#include "door/sysop_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door/door_config.h"
#include "door/file_lookup.h"
#include "door_fixture.h"
#include "support/scratch_dir.h"

namespace lnr::test {
namespace {

class SysopLogTest : public DoorFixture {
 protected:
  void SetUp() override {
    DoorFixture::SetUp();
    ResetSysopLog();
    SetSyslogEnabled(false);
    clock.now = DateTime{2026, 12, 23, 4, 5, 6, 0, 3};
  }
  void TearDown() override {
    ResetSysopLog();
    SetSyslogEnabled(true);
    DoorFixture::TearDown();
  }
  std::vector<std::string> Lines(const std::string& name) {
    std::vector<std::string> lines;
    if (!ReadTextLines(name, lines).Ok()) lines.clear();  // a log not written yet holds no lines
    return lines;
  }
  ScratchDir dir;
};

TEST_F(SysopLogTest, OneStampedLinePerEventInTheNodesFile) {
  Config().NodeNumber = 4;
  // An event logged before StartSysopLog is dropped, not kept for later, which is why two lines
  // are expected and not three.
  LogEvent(LogLevel::Info, "before the start-up: not logged");
  StartSysopLog();
  LogEvent(LogLevel::Info, "start: caller ED WOOD");
  LogEvent(LogLevel::Error, "error: Cannot load DOOR.SYS");
  const std::vector<std::string> lines = Lines("LNROLL4.LOG");
  ASSERT_EQ(lines.size(), 2u);
  const std::string stamp = "2026-12-23 04:05:06 node 4 [" + std::to_string(getpid()) + "] ";
  EXPECT_EQ(lines[0], stamp + "start: caller ED WOOD");
  EXPECT_EQ(lines[1], stamp + "error: Cannot load DOOR.SYS");
}

TEST_F(SysopLogTest, LogFileSettingAndNamesThatCannotForgeALine) {
  Config().logFileName = "bowling.log";
  StartSysopLog();
  LogEvent(LogLevel::Info, "start: caller EVIL\r\n2026-12-23 node 1 end: normal end\x1B[2J");
  const std::vector<std::string> lines = Lines("bowling.log");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("caller EVIL??2026-12-23 node 1 end: normal end?[2J"), std::string::npos) << lines[0];
}

// The rule of every file the door writes: a linked log is appended to where the link leads;
// a link that leads nowhere is not created through.
TEST_F(SysopLogTest, ALinkedLogIsFollowedAndADanglingOneIsNotCreatedThrough) {
  std::filesystem::create_directory("logs");
  dir.Write("logs/node.log", "old line\n");
  std::filesystem::create_symlink("logs/node.log", "LINKED.LOG");
  std::filesystem::create_symlink("logs/missing.log", "DANGLING.LOG");
  StartSysopLog();
  Config().logFileName = "LINKED.LOG";
  LogEvent(LogLevel::Info, "start: through the link");
  Config().logFileName = "DANGLING.LOG";
  LogEvent(LogLevel::Info, "start: nowhere");
  EXPECT_TRUE(std::filesystem::is_symlink("LINKED.LOG"));
  const std::vector<std::string> lines = Lines("logs/node.log");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("start: through the link"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("logs/missing.log"));
  EXPECT_TRUE(std::filesystem::is_symlink("DANGLING.LOG"));
}

// A FIFO in the log's place that nobody reads loses the line instead of holding the door in
// open(); one that is read still gets it.
TEST_F(SysopLogTest, LogThatIsAFifoNeverHoldsTheDoor) {
  ASSERT_EQ(mkfifo("fifo.log", 0644), 0);
  Config().logFileName = "fifo.log";
  StartSysopLog();
  alarm(10);  // an open that blocks ends the test program
  LogEvent(LogLevel::Info, "start: nobody reads this");
  int reader = open("fifo.log", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  LogEvent(LogLevel::Info, "start: read");
  alarm(0);
  char buf[256];
  ssize_t got = read(reader, buf, sizeof buf);
  close(reader);
  ASSERT_GT(got, 0);
  std::string text(buf, static_cast<size_t>(got));
  EXPECT_NE(text.find("start: read"), std::string::npos) << text;
  EXPECT_EQ(text.find("nobody"), std::string::npos) << text;
}

TEST_F(SysopLogTest, TheEndIsLoggedOnceWithTheFirstReason) {
  StartSysopLog();
  NoteEndReason("hang-up");
  NoteEndReason("error: later");  // follows from the hang-up
  LogEnd(0);
  // The second call writes nothing, so the exit code of the first one stands.
  LogEnd(1);
  const std::vector<std::string> lines = Lines("LNROLL1.LOG");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with("end: hang-up, exit code 0")) << lines[0];

  // The reset forgets both the reason and the fact that the end was logged. The file itself keeps
  // its earlier line, so the last line is the one to look at.
  ResetSysopLog();
  StartSysopLog();
  LogEnd(0);
  EXPECT_TRUE(Lines("LNROLL1.LOG").back().ends_with("end: normal end, exit code 0"));
}

}  // namespace
}  // namespace lnr::test
