#include "door/startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/command_line.h"
#include "door/door_config.h"
#include "door/door_io.h"
#include "door/local/console.h"
#include "door/supervision.h"
#include "door_fixture.h"
#include "support/scratch_dir.h"

namespace lnr::test {
namespace {

class DoorStartTest : public DoorFixture {
 protected:
  void SetUp() override {
    DoorFixture::SetUp();
    SetSysopTerminalAllowed(false);  // the test's own terminal stays out of it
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
  EXPECT_TRUE(Supervision().alternateDelay);  // the marker, in any letter case
  EXPECT_EQ(Session().CurrentFore, 7);        // the multitasker line ends in grey on black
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

// The sysop's screen after a local logon that asked for the last name: the box, the prompts
// and the multitasker line in green, each on its own row from column 1.
TEST_F(DoorStartTest, LocalLogonScreenAsTheSysopSeesIt) {
  dir.Write("LNROLL.CTL", "SYSOPFIRST Big\r\nSYSOPLAST Al\r\n");
  SetDoorArguments({"/L"});
  keyboard.keys = {'j', 'o', '\r', 'd', 'o', 'e', '\r'};
  DoorStart("LNROLL.CTL");
  const std::string rule(31, '\xC4');
  const std::vector<std::string> rows = {
      "",
      "\xDA" + rule + "\xBF",
      "\xB3          Local Logon          \xB3",
      "\xC0" + rule + "\xD9",
      "",
      "Please enter your name below (or leave blank for Big Al):",
      ">jo",
      "Please enter your last name:",
      ">doe",
      "No Multiplexer Detected",
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    std::string text = LocalScreen().RowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    EXPECT_EQ(text, rows[i]) << "row " << row;
  }
  EXPECT_EQ(LocalScreen().At(10, 1).attr, MakeAttr(2, 0));
  EXPECT_EQ(LocalScreen().At(11, 1).attr, MakeAttr(7, 0));  // grey again after the line
  EXPECT_EQ(Caller().FirstName, "JO");
  EXPECT_EQ(Caller().LastName, "DOE");
  EXPECT_EQ(Sent(), "");
}

}  // namespace
}  // namespace lnr::test
