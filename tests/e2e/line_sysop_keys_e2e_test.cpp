// The sysop's function keys from the local terminal in a local session, as an xterm sends
// them: the help line, the time adjustment, the information lines, the chat during a game
// and the eject.
#include <gtest/gtest.h>

#include <string>

#include "pty_harness.h"

namespace lnr::e2e {
namespace {

constexpr const char* kF1 = "\x1bOP";
constexpr const char* kF2 = "\x1bOQ";
constexpr const char* kF3 = "\x1bOR";
constexpr const char* kF7 = "\x1b[18~";
constexpr const char* kF10 = "\x1b[21~";

// Lets the door run until the text has left the screen (true) or 10 s pass.
bool WaitUntilGone(PtyDoor& door, const std::string& text) {
  for (int i = 0; i < 200; ++i) {
    if (door.ScreenText().find(text) == std::string::npos) return true;
    door.Settle(50);
  }
  return false;
}

void StartLocalVisit(PtyDoor& door) {
  door.WriteFile("LNROLL.CTL", "SYSOPFIRST Demo\r\nSYSOPLAST Sysop\r\nBBSTYPE LOCAL\r\nGAMES 2\r\nSTRAIGHT Y\r\n");
  door.WriteFile("MSGDELAY.CTL", "0\r\n");
  ASSERT_TRUE(door.Start({"/L"}));
  ASSERT_TRUE(door.WaitForText("Please enter your name below")) << door.ScreenText();
  door.Type("zed lane\r");
  ASSERT_TRUE(door.WaitForText("Make Selection")) << door.ScreenText();
  ASSERT_TRUE(door.WaitForText("119:")) << door.Row(25);
}

TEST(SysopKeysE2E, StatusRowKeysAndInformationLines) {
  PtyDoor door;
  StartLocalVisit(door);
  door.Type(kF1);
  ASSERT_TRUE(door.WaitForText(" F1=Help \xB3 F2=Chat")) << door.Row(25);
  door.Type(kF1);
  ASSERT_TRUE(door.WaitForText("Zed Lane")) << door.Row(25);
  door.Type(kF7);
  ASSERT_TRUE(door.WaitForText("124:")) << door.Row(25);
  door.Type(kF3);
  ASSERT_TRUE(door.WaitForText("BALLSPD.CTL NOT used!")) << door.Row(24);
  door.Type(kF3);
  ASSERT_TRUE(WaitUntilGone(door, "BALLSPD.CTL NOT used!")) << door.Row(24);
  door.Type(kF2);
  ASSERT_TRUE(door.WaitForText("Chat will only work while a game is in progress.")) << door.Row(24);
  door.Type(kF10);
  ASSERT_TRUE(door.WaitForText("The SYSOP has terminated the game and is returning you to the BBS!"));
  EXPECT_EQ(door.WaitForExit(), 0);
}

TEST(SysopKeysE2E, ChatDuringAGameThenEject) {
  PtyDoor door;
  StartLocalVisit(door);
  door.Type("s");
  ASSERT_TRUE(door.WaitForText("Your High game")) << door.ScreenText();
  door.Type(kF2);
  ASSERT_TRUE(door.WaitForText("The Pin Boy wants to chat with you.")) << door.ScreenText();
  door.Type("hi there");
  ASSERT_TRUE(door.WaitForText("\xAFhi there")) << door.ScreenText();
  door.Type("\x1b");
  ASSERT_TRUE(WaitUntilGone(door, "The Pin Boy")) << door.ScreenText();
  EXPECT_TRUE(door.WaitForText("Your High game")) << "the game's panel is drawn again";
  door.Type(kF10);
  ASSERT_TRUE(door.WaitForText("The SYSOP has terminated the game"));
  EXPECT_EQ(door.WaitForExit(), 0);
  auto player = door.ReadFile("PLAYER.DAT");
  ASSERT_TRUE(player.has_value());
  EXPECT_EQ(player->size(), 105u);
}

}  // namespace
}  // namespace lnr::e2e
