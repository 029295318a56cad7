// lnrcfg in a pseudo-terminal, as a sysop runs it: first-time setup in an empty directory,
// then the node menu, a node file and the editor's X and Q.
#include <gtest/gtest.h>

#include "door/local/terminal_renderer.h"
#include "pty_harness.h"

namespace lnr::e2e {
namespace {

// Passed to each Start call here, so the harness runs this program in the pty.
const std::string kUtility = BinaryPath("lnrcfg");

// Waits for a text and then types the answer.
#define ANSWER(door, text, keys)                                  \
  do {                                                            \
    ASSERT_TRUE((door).WaitForText(text)) << (door).ScreenText(); \
    (door).Type(keys);                                            \
  } while (0)

// Most answers wait for their own prompt, so a reordered or missing question fails at that step
// instead of shifting later keys onto the wrong field.
TEST(CfgE2E, FirstTimeSetupWritesTheControlFile) {
  PtyDoor cfg;
  ASSERT_TRUE(cfg.Start({}, kUtility));
  ANSWER(cfg, "Slam any key!", " ");
  ANSWER(cfg, "Fill in ALL information", "Ann\r");
  cfg.Type("Lee\r");
  cfg.Type("The Pin Palace\r");
  // 14 is one past the last choice: the utility must refuse it, take a key, and ask again. The 1
  // that follows becomes BBSTYPE DOORSYS.
  ANSWER(cfg, "Enter Choice", "14\r");
  ANSWER(cfg, "Valid choices are 1 through 13", "k");
  cfg.Type("1\r");
  ANSWER(cfg, "pass the comport number", "n");
  ANSWER(cfg, "What comport number", "2\r");
  ANSWER(cfg, "DIGIBOARD", "n");
  ANSWER(cfg, "baudrate locked", "n");
  ANSWER(cfg, "FOSSIL driver", "n");
  // Three answers sent in one go; they end up as the single line PORT3 03E8 15, with the hex
  // letter in upper case.
  ANSWER(cfg, "JUST PRESS ENTER", "3\r03e8\r15\r");
  // Enter alone sets no limit, and the expected file has no line for it. Enter at the inactivity
  // question differs: it yields IDLEOUT 5.
  ANSWER(cfg, "Enter MAX minutes", "\r");
  ANSWER(cfg, "each day, just press ENTER", "3\r");
  ANSWER(cfg, "high score bulletins", "n");
  ANSWER(cfg, "straight throw key", "y");
  ANSWER(cfg, "Allow Alias Names?", "n");
  ANSWER(cfg, "inactivity timeout in minutes", "\r");
  ANSWER(cfg, "active in LOCAL sessions", "y");
  ANSWER(cfg, "choice of pin type", "1");
  ANSWER(cfg, "change Game colors", "n");
  // The question is phrased in the negative, so y is stored as COMMENTS N.
  ANSWER(cfg, "commentary turned OFF", "y");
  EXPECT_EQ(cfg.WaitForExit(), 0);
  EXPECT_EQ(cfg.ReadFile("LNROLL.CTL").value_or(""),
            "SYSOPFIRST Ann\r\nSYSOPLAST Lee\r\nBBSNAME The Pin Palace\r\nBBSTYPE DOORSYS\r\nGAMES 3\r\n"
            "STRAIGHT Y\r\nIDLEOUT 5\r\nLOCALOUT Y\r\nPINS Y\r\nCOL1 11\r\nCOL2 15\r\nCOL3 0\r\nCOL4 4\r\n"
            "COMMENTS N\r\nCOMPORT 2\r\nPORT3 03E8 15\r\n");
}

TEST(CfgE2E, NodeMenuAddsAndEditsANodeFile) {
  // Lower-case keys, a comment and the LANES line tell a byte-for-byte copy from a file the editor
  // has rewritten.
  const std::string handWritten = "; my board\r\nsysopfirst Ann\r\ngames 5 ; a day\r\nLANES Y\r\nPINS y\r\n";
  PtyDoor cfg;
  cfg.WriteFile("LNROLL.CTL", handWritten);
  ASSERT_TRUE(cfg.Start({}, kUtility));
  ANSWER(cfg, "going to update mode!", "");
  ANSWER(cfg, "Add a new node", "a");
  ANSWER(cfg, "node number you would like to add", "7\r");
  ASSERT_TRUE(cfg.WaitForText("[ Now editing " + cfg.Dir() + "/LNROLL7.CTL ]")) << cfg.ScreenText();
  EXPECT_EQ(cfg.ReadFile("LNROLL7.CTL").value_or(""), handWritten);
  EXPECT_NE(cfg.ScreenText().find("Games per day  : 5"), std::string::npos);

  // This change shows on the screen only; X then leaves the editor, and the node file must still
  // match the hand-written text.
  cfg.Type("h");
  ANSWER(cfg, "commentary turned OFF", "y");
  ANSWER(cfg, "Comments       : Inactive", "x");
  ANSWER(cfg, "Edit existing node", "a");
  ANSWER(cfg, "node number you would like to add", "7\r");
  ANSWER(cfg, "Node already exists!", "k");
  ANSWER(cfg, "Try again?", "q");
  EXPECT_EQ(cfg.ReadFile("LNROLL7.CTL").value_or(""), handWritten);  // X wrote nothing

  ANSWER(cfg, "Edit existing node", "e");
  ANSWER(cfg, "LNROLL7.CTL", "\x1b[B\r");
  ANSWER(cfg, "You chose file " + cfg.Dir() + "/LNROLL7.CTL", "k");
  // Q saves even with nothing edited, and saving rewrites the file: keys in upper case, the
  // comment and LANES gone, absent settings filled in, such as SYSOPLAST Sysop. No COMMENTS line
  // appears, so the change dropped by X did not linger.
  ANSWER(cfg, "Now editing", "q");
  ANSWER(cfg, "Edit existing node", "q");
  EXPECT_EQ(cfg.WaitForExit(), 0);
  EXPECT_EQ(cfg.ReadFile("LNROLL7.CTL").value_or(""),
            "SYSOPFIRST Ann\r\nSYSOPLAST Sysop\r\nBBSNAME A LaNeRoLLeR Board\r\nBBSTYPE LOCAL\r\nGAMES 5\r\n"
            "IDLEOUT \r\nPINS Y\r\nCOL1 11\r\nCOL2 15\r\nCOL3 0\r\nCOL4 4\r\n");
  EXPECT_EQ(cfg.ReadFile("LNROLL.CTL").value_or(""), handWritten);
}

TEST(CfgE2E, AMissingNodeFileEndsWithAnIoError) {
  PtyDoor cfg;
  cfg.WriteFile("LNROLL.CTL", "games 5\r\n");
  ASSERT_TRUE(cfg.Start({}, kUtility));
  // LNROLL.CTL goes away under the running utility: the copy fails, the load reports it.
  ASSERT_TRUE(cfg.WaitForText("Add a new node"));
  // Removed only once the menu is up, because starting without the file leads to first-time setup
  // instead.
  std::filesystem::remove(cfg.Dir() + "/LNROLL.CTL");
  cfg.Type("a");
  ANSWER(cfg, "node number you would like to add", "12\r");
  ASSERT_TRUE(cfg.WaitForText("I/O error")) << cfg.ScreenText();
  EXPECT_EQ(cfg.WaitForExit(), 1);
  EXPECT_FALSE(cfg.ReadFile("LNROLL12.CTL"));
}

TEST(CfgE2E, KilledItGivesTheTerminalBack) {
  PtyDoor cfg;
  ASSERT_TRUE(cfg.Start({}, kUtility));
  ASSERT_TRUE(cfg.WaitForText("Software Presents:"));
  cfg.Signal(SIGTERM);
  // The shell's convention for death by signal: SIGTERM is 15, so 143.
  EXPECT_EQ(cfg.WaitForExit(), 128 + SIGTERM);
  EXPECT_NE(cfg.Raw().rfind(kTerminalRestoreBytes), std::string::npos);
  // Killed before any question was answered, setup must leave no control file behind.
  EXPECT_FALSE(cfg.ReadFile("LNROLL.CTL"));
}

}  // namespace
}  // namespace lnr::e2e
