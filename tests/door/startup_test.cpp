#include "door/startup.h"

#include <gtest/gtest.h>

#include "door/command_line.h"
#include "door/door_config.h"
#include "door/door_io.h"
#include "door/local/console.h"
#include "door/supervision.h"
#include "door_fixture.h"
#include "scratch_dir.h"

namespace lnr::test {
namespace {

class DoorStartTest : public DoorFixture {
 protected:
  void SetUp() override {
    DoorFixture::SetUp();
    SetSysopTerminalAllowed(false);  // the test's own terminal stays out of it
    Config() = DoorConfig{};
    Caller() = CallerInfo{};
  }
  void TearDown() override {
    DoorCommandLine() = CommandLine{};
    Config() = DoorConfig{};
    Caller() = CallerInfo{};
    DoorFixture::TearDown();
  }
  ScratchDir dir;
};

TEST_F(DoorStartTest, MaintenanceSessionFromTheCommandLine) {
  dir.Write("LNROLL2.CTL", "BBSTYPE DOORSYS\r\nSTATFORE 14\r\n");
  dir.Write("usenew.del", "");
  SetDoorArguments({"/F", "-m2", "/V"});
  DoorStart("LNROLL.CTL");
  EXPECT_EQ(Config().DropFileType, kDropMaintenance);
  EXPECT_EQ(Config().ControlFileName, "LNROLL2.CTL");
  EXPECT_EQ(Caller().FirstName, "SYSTEM");
  EXPECT_TRUE(Session().LocalSession);
  EXPECT_TRUE(Session().LocalDisplayOff);
  EXPECT_TRUE(Supervision().TimeLimitArmed);
  EXPECT_TRUE(Supervision().AlternateDelay);  // the marker, in any letter case
  EXPECT_EQ(Session().CurrentFore, 7);  // the multitasker line ends in grey on black
  EXPECT_EQ(LocalScreen().RowText(1).substr(0, 23), "No Multiplexer Detected");
  EXPECT_EQ(Sent(), "");
}

TEST_F(DoorStartTest, LocalLogonNodeAndRip) {
  dir.Write("LNROLL.CTL", "SYSOPFIRST Big\r\nSYSOPLAST Al\r\n");
  SetDoorArguments({"7", "/l", "/R"});
  keyboard.keys = {'\r'};
  DoorStart("LNROLL.CTL");
  EXPECT_EQ(Config().NodeNumber, 7);
  EXPECT_EQ(Caller().FirstName, "BIG");
  EXPECT_EQ(Caller().GraphicsMode, 5);  // /R in a local session
  EXPECT_TRUE(Session().AnsiCaller);
}

}  // namespace
}  // namespace lnr::test
