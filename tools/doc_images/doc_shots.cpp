// The pictures of the sysop's guide, taken from real runs: the door with a DOOR.SYS caller on a
// pty (the caller's own stream, CP437 ANSI) and the utility on the sysop's terminal.  Each
// scenario leaves the screen it ends on as an .ans file in $LNR_SHOTS_DIR, which
// tools/render-doc-images.sh turns into PNGs with ansilove.  Built by `make docs-images` only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "door/local/dos_colour.h"
#include "door/local/version.h"
#include "line_bbs_node.h"
#include "pty_harness.h"
#include "socket_caller_node.h"

namespace lnr::e2e {
namespace {

const std::string kControl =
    "SYSOPFIRST Demo\r\nSYSOPLAST Sysop\r\nBBSNAME The Pin Palace\r\nBBSTYPE DOORSYS\r\nFOSSIL\r\n"
    "GAMES 5\r\nSTRAIGHT Y\r\nIDLEOUT 5\r\nCOL1 11\r\nCOL2 15\r\nCOL3 0\r\nCOL4 4\r\n";

// The grid as an ANSI file that draws it cell by cell: every row placed with a cursor move,
// a colour change only where the attribute changes.
std::string ScreenAsAnsi(const Screen& screen, int rows) {
  std::string out = "\x1B[0m\x1B[2J";
  int last = -1;
  for (int r = 1; r <= rows; ++r) {
    out += "\x1B[" + std::to_string(r) + ";1H";
    for (int c = 1; c <= kScreenCols; ++c) {
      const Cell& cell = screen.At(r, c);
      if (cell.attr != last) {
        last = cell.attr;
        out += WholeColourSgr(cell.attr & 0x08, cell.attr & 0x80, cell.attr, cell.attr >> 4);
      }
      out += cell.glyph ? static_cast<char>(cell.glyph) : ' ';
    }
  }
  return out + "\x1B[0m";
}

void Keep(const PtyDoor& door, const std::string& name, int rows = kScreenRows) {
  const char* dir = std::getenv("LNR_SHOTS_DIR");
  ASSERT_NE(dir, nullptr) << "set LNR_SHOTS_DIR";
  std::ofstream(std::string(dir) + "/" + name + ".ans", std::ios::binary) << ScreenAsAnsi(door.screen(), rows);
}

// A caller's door in `door`'s directory, every pause at 0 ms so the script runs at once.
void StartCaller(PtyDoor& door, const std::string& name) {
  door.WriteFile("LNROLL.CTL", kControl);
  door.WriteFile("DOOR.SYS", DoorSys(name));
  door.WriteFile("MSGDELAY.CTL", "0\r\n");
  std::string ballSpeed;
  for (int i = 0; i < 16; ++i) ballSpeed += "0,0\r\n";
  door.WriteFile("BALLSPD.CTL", ballSpeed);
  ASSERT_TRUE(door.Start({}));
  ASSERT_TRUE(door.WaitForText("Make Selection")) << door.ScreenText();
  ASSERT_TRUE(door.WaitForText("[" LNR_VERSION_TAG "]")) << door.ScreenText();
}

// Straight balls until the game is over; the door's own random pin action gives the score.
void PlayWholeGame(PtyDoor& door) {
  door.Type("s");
  ASSERT_TRUE(door.WaitForText("Player Information")) << door.ScreenText();
  bool over = false;
  for (int i = 0; i < 400 && !over; ++i) {
    door.Type("5");
    over = door.WaitForText("Press [Enter]", 10);
  }
  ASSERT_TRUE(over) << door.ScreenText();
  door.Type("\r");
  ASSERT_TRUE(door.WaitForText("game(s) Left.")) << door.ScreenText();
  door.Type("n");
  ASSERT_TRUE(door.WaitForText("See High Scores")) << door.ScreenText();
  door.Type("n");
  EXPECT_EQ(door.WaitForExit(), 0);
}

TEST(DocShots, MainScreen) {
  PtyDoor door(PtyStream::Caller);
  StartCaller(door, "Ed Wood");
  door.Settle(300);
  Keep(door, "main-screen");
}

TEST(DocShots, GameInProgress) {
  PtyDoor door(PtyStream::Caller);
  StartCaller(door, "Ed Wood");
  door.Type("s");
  ASSERT_TRUE(door.WaitForText("Player Information")) << door.ScreenText();
  // Four frames of straight balls, then the lane as the caller sees it before the next ball.
  for (int i = 0; i < 8; ++i) {
    door.Type("5");
    door.Settle(150);
  }
  door.Settle(300);
  Keep(door, "game-in-progress");
}

TEST(DocShots, StandingsBoard) {
  std::string players;
  for (const char* name : {"Ann Lee", "Bo Pinsetter", "Cy Gutter"}) {
    PtyDoor door(PtyStream::Caller);
    if (!players.empty()) door.WriteFile("PLAYER.DAT", players);
    StartCaller(door, name);
    PlayWholeGame(door);
    players = door.ReadFile("PLAYER.DAT").value_or("");
  }
  PtyDoor door(PtyStream::Caller);
  door.WriteFile("PLAYER.DAT", players);
  StartCaller(door, "Ann Lee");
  door.Type("h");
  ASSERT_TRUE(door.WaitForText("ScOReBOaRD")) << door.ScreenText();
  door.Type("1");  // the board by total pins
  door.Settle(1500);
  const std::string text = door.ScreenText();
  ASSERT_TRUE(text.find("ANN") != std::string::npos || text.find("Ann") != std::string::npos) << text;
  Keep(door, "standings");
}

TEST(DocShots, BanterWall) {
  PtyDoor door(PtyStream::Caller);
  door.WriteFile("LNROLL.MSG",
                 "`9Pinboy: `2Hey, where did all the bowlers go?\r\n"
                 "`3ANN LEE: `7Three strikes in a row tonight, beat that!\r\n"
                 "`3BO PINSETTER: `7Lane 2 curves left, I swear.\r\n"
                 "`3CY GUTTER: `7Somebody has to keep the gutters warm.\r\n"
                 "`3ED WOOD: `7Spare me the commentary ;)\r\n");
  StartCaller(door, "Ed Wood");
  door.Type("s");
  ASSERT_TRUE(door.WaitForText("Player Information")) << door.ScreenText();
  door.Type("o");
  ASSERT_TRUE(door.WaitForText("Bowlers Online Banter")) << door.ScreenText();
  door.Settle(3000);  // the question under the wall is typed out letter by letter
  Keep(door, "banter-wall");
}

TEST(DocShots, UtilityEditor) {
  PtyDoor cfg;
  cfg.WriteFile("LNROLL.CTL", kControl);
  ASSERT_TRUE(cfg.Start({}, BinaryPath("lnrcfg")));
  ASSERT_TRUE(cfg.WaitForText("going to update mode!")) << cfg.ScreenText();
  cfg.Type("");
  ASSERT_TRUE(cfg.WaitForText("Edit existing node")) << cfg.ScreenText();
  cfg.Type("e");
  ASSERT_TRUE(cfg.WaitForText("LNROLL.CTL")) << cfg.ScreenText();
  cfg.Type("\r");
  ASSERT_TRUE(cfg.WaitForText("You chose file")) << cfg.ScreenText();
  cfg.Type("k");
  ASSERT_TRUE(cfg.WaitForText("Now editing")) << cfg.ScreenText();
  cfg.Settle(500);
  Keep(cfg, "utility-editor");
  cfg.Type("x");
}

// lnrmon on a node whose caller is on a socket: the list, then the node with F1's help line.
TEST(DocShots, Monitor) {
  SocketCallerNode n;
  n.WriteFile("LNROLL.CTL",
              "SYSOPFIRST Demo\r\nBBSNAME The Pin Palace\r\nBBSTYPE DOORSYS\r\nCHARSET CP437\r\n"
              "GAMES 5\r\nSTRAIGHT Y\r\nCOL1 11\r\nCOL2 15\r\nCOL3 0\r\nCOL4 4\r\n");
  SetPauses(n.door(), 0, 0, 0);
  n.WriteFile("DOOR.SYS", DoorSys("Ed Wood"));
  ASSERT_TRUE(n.Start());
  ASSERT_TRUE(n.WaitForText("Make Selection")) << n.door().ScreenText();
  n.Type("s");
  ASSERT_TRUE(n.WaitForText("Player Information")) << n.door().ScreenText();
  for (int i = 0; i < 3; ++i) {  // a frame bowled and the next one begun
    n.Type("5");
    n.WaitUntil([&] { return n.door().screen().At(22, 11).glyph != 'O'; }, 2000);
    n.WaitUntil([&] { return n.door().screen().At(22, 11).glyph == 'O'; }, 10000);
  }
  PtyDoor mon;
  // The game directory under a board's usual name, for the picture's title.
  std::filesystem::create_directories(mon.Dir() + "/bbs/doors");
  std::filesystem::create_directory_symlink(n.door().Dir(), mon.Dir() + "/bbs/doors/lnroll");
  ASSERT_TRUE(mon.Start({"-d", "bbs/doors/lnroll"}, BinaryPath("lnrmon")));
  ASSERT_TRUE(mon.WaitForText("Ed Wood")) << mon.ScreenText();
  mon.Settle(300);
  Keep(mon, "monitor-list");
  mon.Type("\r");
  mon.Type("\x1bOP");  // F1
  ASSERT_TRUE(n.WaitUntil(
      [&] {
        mon.ReadWaiting();
        return mon.Row(25).find("F1=Help") != std::string::npos;
      },
      10000))
      << mon.ScreenText();
  Keep(mon, "monitor-node");
  mon.Type("\x1d");
}

}  // namespace
}  // namespace lnr::e2e
