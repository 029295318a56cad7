// The whole door in a pseudo-terminal: a local visit from the logon to the closing screen,
// a DOOR.SYS caller on stdin/stdout, and a scripted game with every pause at zero.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "door/local/terminal_renderer.h"
#include "pty_harness.h"
#include "support/drop_files.h"

namespace lnr::e2e {
namespace {

// Shared by the two local visits, which start with /L. Later checks rest on these values: "Demo -
// The Pin Palace" on the closing screen joins SYSOPFIRST and BBSNAME, and GAMES 2 leaves one game
// after the scripted one.
const std::string kControl =
    "SYSOPFIRST Demo\r\nSYSOPLAST Sysop\r\nBBSNAME The Pin Palace\r\nBBSTYPE LOCAL\r\n"
    "GAMES 2\r\nSTRAIGHT Y\r\n";

// No pauses worth the name: messages, ball and curve bar all at 0 ms.
void ZeroPauses(PtyDoor& door) {
  door.WriteFile("MSGDELAY.CTL", "0\r\n");
  std::string ballSpeed;
  for (int i = 0; i < 16; ++i) ballSpeed += "0,0\r\n";
  door.WriteFile("BALLSPD.CTL", ballSpeed);
}

TEST(FlowE2E, LocalVisitFromLogonToClosingScreen) {
  PtyDoor door;
  door.WriteFile("LNROLL.CTL", kControl);
  ZeroPauses(door);
  ASSERT_TRUE(door.Start({"/L"}));
  ASSERT_TRUE(door.WaitForText("Please enter your name below")) << door.ScreenText();
  door.Type("zed lane\r");
  ASSERT_TRUE(door.WaitForText("Make Selection")) << door.ScreenText();
  EXPECT_TRUE(door.WaitForText("[I]nstructions"));
  EXPECT_TRUE(door.WaitForText("119:")) << door.Row(25);  // the countdown runs
  // The name was typed as "zed lane", so this also checks that the door capitalises each word. It
  // must start in the row's first column.
  EXPECT_EQ(door.Row(25).substr(0, 8), "Zed Lane");
  EXPECT_NE(door.Row(25).find("LaNeRoLLeR/v1.01"), std::string::npos);

  door.Type("q");
  ASSERT_TRUE(door.WaitForText(" Are you Sure [Y/N] ")) << door.ScreenText();
  door.Type("n");
  ASSERT_TRUE(door.WaitForText("Make Selection")) << door.ScreenText();
  // Both keys go out together, so the "y" may arrive before the question is drawn and must still
  // count as its answer.
  door.Type("qy");
  ASSERT_TRUE(door.WaitForText("SIMPLY the BEST Bowling Game EVER!")) << door.ScreenText();
  EXPECT_TRUE(door.WaitForText("Demo - The Pin Palace"));
  EXPECT_EQ(door.WaitForExit(), 0);
  EXPECT_NE(door.Raw().rfind(kTerminalRestoreBytes), std::string::npos);
  // Read only after the exit, when the door can no longer write. Leaving without a game still
  // stores one 105-byte record.
  auto player = door.ReadFile("PLAYER.DAT");
  ASSERT_TRUE(player.has_value());
  EXPECT_EQ(player->size(), 105u);
}

TEST(FlowE2E, DoorSysCallerSeesTheMenuAndLeaves) {
  PtyDoor door(PtyStream::Caller);
  door.WriteFile("LNROLL.CTL", "SYSOPFIRST Demo\r\nBBSNAME Lanes\r\nBBSTYPE DOORSYS\r\nFOSSIL\r\n");
  ZeroPauses(door);
  door.WriteFile("DOOR.SYS", test::DoorSys({.name = "Ed Wood", .minutes = "30"}));
  ASSERT_TRUE(door.Start({}));
  ASSERT_TRUE(door.WaitForBytes("\033[!"));  // the RIP query; no answer: ANSI
  ASSERT_TRUE(door.WaitForText("Make Selection")) << door.ScreenText();
  door.Type("Q");
  ASSERT_TRUE(door.WaitForText(" Are you Sure [Y/N] ")) << door.ScreenText();
  door.Type("Y");
  // Looks in the raw stream, which still holds the line if the screen is cleared on the way out.
  ASSERT_TRUE(door.WaitForBytes("SIMPLY the BEST Bowling Game EVER!"));
  EXPECT_EQ(door.WaitForExit(), 0);
}

TEST(FlowE2E, PlainTextCallerIsAskedForColoursAndNLeavesAtOnce) {
  PtyDoor door(PtyStream::Caller);
  door.WriteFile("LNROLL.CTL", "SYSOPFIRST Demo\r\nBBSNAME Lanes\r\nBBSTYPE DOORSYS\r\nFOSSIL\r\n");
  door.WriteFile("DOOR.SYS", test::DoorSys({.name = "Ed Wood", .minutes = "30", .graphics = "NG"}));
  ASSERT_TRUE(door.Start({}));
  ASSERT_TRUE(door.WaitForText("[N]o - Abort the game and go back to the board")) << door.ScreenText();
  EXPECT_TRUE(door.WaitForText("Can you see these colors?... RED   YELLOW   GREEN"));
  // "x" is no answer to the question: it must neither let the caller in nor stop the "n" after it
  // from working.
  door.Type("x");
  door.Type("n");
  EXPECT_EQ(door.WaitForExit(), 0);
  // Searches everything the door sent, so a menu shown briefly and then wiped would also be
  // caught.
  EXPECT_EQ(door.Raw().find("Make Selection"), std::string::npos);
}

// A whole game thrown with straight balls: with every pause at 0 it runs through at once.
TEST(FlowE2E, ScriptedGameRunsThroughWithoutPauses) {
  PtyDoor door;
  door.WriteFile("LNROLL.CTL", kControl);
  ZeroPauses(door);
  ASSERT_TRUE(door.Start({"/L"}));
  ASSERT_TRUE(door.WaitForText("Please enter your name below")) << door.ScreenText();
  door.Type("zed lane\r");
  ASSERT_TRUE(door.WaitForText("Make Selection")) << door.ScreenText();
  door.Type("s");
  ASSERT_TRUE(door.WaitForText("Player Information")) << door.ScreenText();

  // Started once the lane is up, so the logon is not part of the measured time.
  auto start = std::chrono::steady_clock::now();
  bool over = false;
  // Each turn throws and then waits up to 10 ms for the end-of-game prompt. The 400 turns cap the
  // waiting at about 4 s, but 200 fruitless waits already use up the 2.0 s allowed below.
  for (int i = 0; i < 400 && !over; ++i) {
    door.Type("5");
    over = door.WaitForText("Press [Enter]", 10);
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(over) << door.ScreenText();
  EXPECT_LT(seconds, 2.0);
  RecordProperty("game_seconds", std::to_string(seconds));
  EXPECT_NE(door.ScreenText().find("points Zed"), std::string::npos) << door.ScreenText();

  door.Type("\r");
  // Two games a day less the one just finished.
  ASSERT_TRUE(door.WaitForText("You have 1 game(s) Left.")) << door.ScreenText();
  door.Type("n");
  ASSERT_TRUE(door.WaitForText("See High Scores")) << door.ScreenText();
  door.Type("n");
  EXPECT_EQ(door.WaitForExit(), 0);
  auto player = door.ReadFile("PLAYER.DAT");
  ASSERT_TRUE(player.has_value());
  // Same size as after a visit without a game: the finished game updates the player's record and
  // adds no second one.
  ASSERT_EQ(player->size(), 105u);
}

}  // namespace
}  // namespace lnr::e2e
