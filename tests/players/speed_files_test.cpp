#include "players/speed_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/failing_directory_reads.h"
#include "support/scratch_dir.h"

namespace lnr {
namespace {

using test::ReadBytes;
using test::ScratchDir;
using test::WriteBytes;

TEST(SpeedFiles, ConnectSpeedChoosesTheLine) {
  struct Case {
    uint16_t speed;
    int line;
    BallSpeedPair builtIn;
  };
  const Case cases[] = {
      {0, 1, {30, 70}},      {1200, 2, {30, 60}},   {2400, 3, {35, 85}}, {14400, 8, {40, 90}},  {28800, 14, {40, 82}},
      {31200, 15, {40, 84}}, {33600, 16, {40, 86}}, {300, 16, {40, 86}}, {57600, 16, {40, 86}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BallSpeedLineFor(c.speed), c.line) << c.speed;
    EXPECT_EQ(BuiltInBallSpeed(c.line), c.builtIn) << c.speed;
  }
  EXPECT_EQ(ConnectSpeedText(28800), "28800");
  EXPECT_EQ(ConnectSpeedText(33600), "33600 or faster!!");
  EXPECT_EQ(ConnectSpeedText(0), "0");
}

TEST(SpeedFiles, BallSpeedLineIsSplitAtTheComma) {
  struct Case {
    const char* name;
    const char* line;
    BallSpeedPair pauses;
  };
  // Without a comma the ball pause is 0 and the line itself is the curve. A ball text that is no
  // usable number also gives 0, but the curve after the comma still counts: "4x,86" gives 0 and
  // 86.
  const Case cases[] = {
      {"plain pair", "40,86", {40, 86}},
      {"words after the curve", "35,100 fast callers", {35, 100}},
      {"curve cut to five characters", "40,123456", {40, 12345}},
      {"no comma: curve from the line", "55", {0, 55}},
      {"no comma, long line", "1234567", {0, 12345}},
      {"space after the comma cuts the curve", "40, 86", {40, 0}},
      {"leading spaces before the ball", "  40,86", {40, 86}},
      {"ball with junk", "4x,86", {0, 86}},
      {"empty line", "", {0, 0}},
      {"negative ball", "-40,86", {0, 86}},
      {"huge ball", "99999999999,1", {0, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseBallSpeedLine(c.line), c.pauses) << c.name;
}

TEST(SpeedFiles, MessageDelayFirstLine) {
  struct Case {
    const char* line;
    uint16_t delay;
  };
  // Numbers wrap at 16 bits: 65536 becomes 0, 70000 - 65536 = 4464, and -1 becomes 65535. A line
  // without a number falls back to 2000.
  const Case cases[] = {
      {"1500", 1500},  {"  750 ms", 750}, {"0", 0},   {"65536", 0},
      {"70000", 4464}, {"slow", 2000},    {"", 2000}, {"-1", 65535},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseMessageDelay(c.line), c.delay) << c.line;
}

TEST(SpeedFiles, MissingFilesGiveDefaultsAndMessageDelayFileIsCreated) {
  ScratchDir dir;
  SpeedSettings s;
  s.MessageDelay = 1;
  ASSERT_TRUE(ReadSpeedSettings(s, 2400).Ok());
  EXPECT_EQ(s.MessageDelay, 2000);
  EXPECT_EQ(s.BallDelay, 35);
  EXPECT_EQ(s.CurveDelay, 85);
  EXPECT_FALSE(s.ballSpeedFileUsed);
  EXPECT_EQ(s.SpeedText, "2400");
  EXPECT_EQ(s.ballDelayText, "35");
  EXPECT_EQ(s.curveDelayText, "85");
  EXPECT_EQ(ReadBytes("MSGDELAY.CTL"),
            "2000\r\n\r\nDefault without this file is 2000.\r\n"
            "Low  number - 0     = really fast, so fast you won't see it!!!\r\n"
            "High number - 65000 = really slow\r\n");
}

TEST(SpeedFiles, FilesPresentAreRead) {
  ScratchDir dir;
  WriteBytes("MSGDELAY.CTL", "500\r\nanything\r\n");
  WriteBytes("BALLSPD.CTL", "11,22\r\n33,44\r\n55,66\r\n77,88\r\n99,111\r\n");
  SpeedSettings s;
  ASSERT_TRUE(ReadSpeedSettings(s, 0).Ok());
  EXPECT_EQ(s.MessageDelay, 500);
  EXPECT_EQ((BallSpeedPair{s.BallDelay, s.CurveDelay}), (BallSpeedPair{11, 22}));
  EXPECT_TRUE(s.ballSpeedFileUsed);

  // A 14400 caller wants line 8 of a five-line file: no pauses at all.
  ASSERT_TRUE(ReadSpeedSettings(s, 14400).Ok());
  EXPECT_EQ((BallSpeedPair{s.BallDelay, s.CurveDelay}), (BallSpeedPair{0, 0}));
  EXPECT_TRUE(s.ballSpeedFileUsed);

  // LF-only line ends are read too, and a name in small letters is found.
  std::filesystem::remove("BALLSPD.CTL");
  WriteBytes("ballspd.ctl", "1,2\n3,4\n");
  ASSERT_TRUE(ReadSpeedSettings(s, 1200).Ok());
  EXPECT_EQ((BallSpeedPair{s.BallDelay, s.CurveDelay}), (BallSpeedPair{3, 4}));
}

TEST(SpeedFiles, UnreadableBallSpeedFileIsAnError) {
  ScratchDir dir;
  std::filesystem::create_directory("BALLSPD.CTL");  // opens, but cannot be read
  SpeedSettings s;
  EXPECT_FALSE(ReadSpeedSettings(s, 0).Ok());
}

// The sysop's files in small letters, in a directory that cannot be listed: an error, never the
// built-in pauses with a new MSGDELAY.CTL written beside the sysop's own.  Where names are
// found in any case by the system itself (Windows) no listing is needed: the sysop's files.
TEST(SpeedFiles, ADirectoryThatCannotBeListedIsAnError) {
  ScratchDir dir;
  WriteBytes("msgdelay.ctl", "500\r\n");
  WriteBytes("ballspd.ctl", "1,2\r\n");
  const bool namesInAnyCase = std::filesystem::exists("MSGDELAY.CTL");
  test::FailingDirectoryReads failing;
  SpeedSettings s;
  if (namesInAnyCase) {
    ASSERT_TRUE(ReadSpeedSettings(s, 0).Ok());
    EXPECT_EQ(s.MessageDelay, 500);
  } else {
    EXPECT_EQ(ReadSpeedSettings(s, 0).error, EOVERFLOW);
  }
  // Nothing new beside them (by listing: on Windows MSGDELAY.CTL is msgdelay.ctl).
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ballspd.ctl", "msgdelay.ctl"}));
}

}  // namespace
}  // namespace lnr
