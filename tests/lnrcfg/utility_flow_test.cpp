#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "lnrcfg/file_picker.h"
#include "lnrcfg/node_files.h"
#include "lnrcfg/settings_editor.h"
#include "lnrcfg/utility.h"
#include "lnrcfg/utility_settings.h"
#include "support/failing_directory_reads.h"
#include "toolkit_fixture.h"

namespace lnr {
namespace {

class UtilityFlowTest : public ToolkitTest {
 protected:
  test::ScratchDir dir_;
};

TEST_F(UtilityFlowTest, AddNodeTakesTheDigitsAsTyped) {
  test::WriteBytes("LNROLL.CTL", "games 5\r\n");
  // -1 and 5x give the error box (one key each); 0 and an empty field ask again quietly.
  Type("-1\rk5x\rk0\r\r07\rX");
  AddNode();
  EXPECT_TRUE(keys.keys.empty());
  EXPECT_EQ(Utility().NodeText, "07");
  EXPECT_EQ(Utility().EditedPath, dir_.Path() + "/LNROLL07.CTL");
  EXPECT_EQ(test::ReadBytes("LNROLL07.CTL"), "games 5\r\n");
  EXPECT_EQ(Settings().GamesPerDay, "5");
  EXPECT_TRUE(Utility().EditMode);
}

TEST_F(UtilityFlowTest, AddNodeRefusesAnExistingNode) {
  test::WriteBytes("LNROLL.CTL", "games 5\r\n");
  test::WriteBytes("lnroll3.ctl", "games 1\r\n");
  Type("3\rkxt3\rkq");
  AddNode();
  EXPECT_TRUE(keys.keys.empty());
  EXPECT_EQ(test::ReadBytes("lnroll3.ctl"), "games 1\r\n");
  EXPECT_NE(con.screen.Text().find("Try again?"), std::string::npos);
}

TEST_F(UtilityFlowTest, PickControlFileFailureAndChoice) {
  Type("kk");  // the picker's "No files found" and then "You escaped!"
  EXPECT_EQ(PickControlFile(), "");
  EXPECT_NE(Row(12).find("You escaped! Press any key."), std::string::npos);

  test::WriteBytes("LNROLL.CTL", "");
  test::WriteBytes("lnroll2.ctl", "");
  test::WriteBytes("LNROLL.BAK", "");
  ::mkdir("LNROLL5.CTL", 0755);
  Press(kKeyEsc);  // not accepted
  Type(" ");       // details and back
  Type(" ");
  Press(kKeyEnd);
  Press(kKeyEnter);
  Type("k");
  EXPECT_EQ(PickControlFile(), dir_.Path() + "/lnroll2.ctl");
  EXPECT_NE(Row(12).find("You chose file " + dir_.Path() + "/lnroll2.ctl"), std::string::npos);
}

TEST_F(UtilityFlowTest, PickerListsMatchingFilesOnly) {
  test::WriteBytes("LNROLL.CTL", "12345");
  test::WriteBytes("lnroll12.ctl", "");
  test::WriteBytes("LNROLL.BAK", "");
  test::WriteBytes("XLNROLL.CTL", "");
  ::mkdir("LNROLL5.CTL", 0755);
  std::vector<PickEntry> entries;
  ASSERT_TRUE(ListMatchingFiles(".", "LNROLL*.CTL", entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Name, "LNROLL.CTL");
  EXPECT_EQ(entries[0].size, 5);
  EXPECT_EQ(entries[1].Name, "lnroll12.ctl");
  EXPECT_FALSE(ListMatchingFiles("no/such/dir", "*", entries));

  Type(" ");
  Press(kKeyEnter);
  PickFileSettings settings;
  settings.escAllowed = false;
  PickFileResult r;
  struct Peek final : ConsolePresenter {
    void Present(const Console& c) override { last = c.screen; }
    Screen last;
  } peek;
  UtilityToolkit().presenter = &peek;
  r = PickFile("LNROLL*.CTL", settings);
  UtilityToolkit().presenter = nullptr;
  EXPECT_EQ(r.code, kPickChosen);
  // The detail view was on screen: one row per file with its size.
  EXPECT_NE(peek.last.RowText(2).find("LNROLL.CTL"), std::string::npos);
  EXPECT_NE(peek.last.RowText(2).find("        5  "), std::string::npos);

  settings.escAllowed = true;
  Press(kKeyEsc);
  EXPECT_EQ(PickFile("LNROLL*.CTL", settings).code, kPickEscaped);
  Type("k");
  EXPECT_EQ(PickFile("*.NONE", settings).code, kPickNoMatch);
}

TEST_F(UtilityFlowTest, FirstRunWritesTheMainFileAndEnds) {
  // Sysop info, drop file 5, BBS passes the port, no DigiBoard, unlocked, no FOSSIL, standard
  // port, all BBS time, 1 game, no bulletins, no straight throw, no aliases, idle 5, no local
  // timeout, pin type 2, default colours, commentary on.
  Type("kA\rB\rC\r5\rynnn\r\r\r\r\rnnn\rn2nn");
  EXPECT_EQ(RunUtility(), 0);
  EXPECT_TRUE(keys.keys.empty());
  EXPECT_EQ(test::ReadBytes("LNROLL.CTL"),
            "SYSOPFIRST A\r\nSYSOPLAST B\r\nBBSNAME C\r\nBBSTYPE WWIV\r\nGAMES 1\r\nIDLEOUT 5\r\nCOL1 11\r\n"
            "COL2 15\r\nCOL3 0\r\nCOL4 4\r\n");
  EXPECT_FALSE(Utility().EditMode);
  // The title and the closing slide, on the fake clock.
  EXPECT_GE(clock.ms, 1800 + 25 * 50 + 1500);
  EXPECT_EQ(con.screen.cursorVisible, true);
  EXPECT_EQ(Row(1), std::string(80, ' '));
}

// A game directory that cannot be listed holds the sysop's lnroll.ctl for all the utility can
// tell: it stops with the error as for a file it cannot read, and the first-time set-up never
// writes a new control file over it.  The picker says it cannot list the directory.
TEST_F(UtilityFlowTest, ADirectoryThatCannotBeListedStopsTheUtility) {
  test::WriteBytes("lnroll.ctl", "the sysop's\r\n");
  test::FailingDirectoryReads failing;
  std::vector<PickEntry> entries;
  EXPECT_FALSE(ListMatchingFiles(".", "LNROLL*.CTL", entries));
  EXPECT_TRUE(entries.empty());
  struct Ended {};
  std::string said;
  ExitAndShellHooks().exit = [&](int, const std::string& message) {
    said = message;
    throw Ended{};
  };
  Type(" ");
  EXPECT_THROW(RunUtility(), Ended);
  ExitAndShellHooks().exit = [](int c, const std::string&) { std::exit(c); };
  EXPECT_NE(said.find("I/O error 75 (Value too large for defined data type) listing " + dir_.Path()), std::string::npos)
      << said;
  EXPECT_EQ(test::ReadBytes("lnroll.ctl"), "the sysop's\r\n");
  EXPECT_FALSE(std::filesystem::exists("LNROLL.CTL"));
}

// First-time answers that the directory does not take are not lost: the error box, then the
// editor on them, where Q saves once the cause is gone (here a file size limit of 0 stands
// for a full disk).
TEST_F(UtilityFlowTest, FirstRunSaveThatFailsOpensTheEditorOnTheAnswers) {
  struct Ended {};
  ExitAndShellHooks().exit = [](int, const std::string&) { throw Ended{}; };
  struct sigaction ignore {
  }, oldXfsz{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &oldXfsz);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit none = old;
  none.rlim_cur = 0;
  ::setrlimit(RLIMIT_FSIZE, &none);
  std::string box, editor;
  UtilityToolkit().keysRanOut = [&] {
    if (!box.empty()) return false;
    for (int row = 9; row <= 15; ++row) box += Row(row) + "\n";
    ::setrlimit(RLIMIT_FSIZE, &old);
    Type("k");
    UtilityToolkit().keysRanOut = [&] {
      if (!editor.empty()) return false;
      editor = Row(22) + Utility().EditedPath;
      Type("Q");
      return true;
    };
    return true;
  };
  Type("kA\rB\rC\r5\rynnn\r\r\r\r\rnnn\rn2nn");
  int code = -1;
  try {
    code = RunUtility();
  } catch (const Ended&) {
    ADD_FAILURE() << "the utility ended on the failed save";
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::sigaction(SIGXFSZ, &oldXfsz, nullptr);
  ExitAndShellHooks().exit = [](int c, const std::string&) { std::exit(c); };
  UtilityToolkit().keysRanOut = nullptr;
  EXPECT_EQ(code, 0);
  EXPECT_NE(box.find("I/O error 27 (File too large)"), std::string::npos) << box;
  EXPECT_NE(box.find("writing LNROLL.CTL"), std::string::npos) << box;
  EXPECT_NE(editor.find("QUIT and SAVE"), std::string::npos) << editor;
  EXPECT_NE(editor.find(dir_.Path() + "/LNROLL.CTL"), std::string::npos) << editor;
  EXPECT_EQ(test::ReadBytes("LNROLL.CTL"),
            "SYSOPFIRST A\r\nSYSOPLAST B\r\nBBSNAME C\r\nBBSTYPE WWIV\r\nGAMES 1\r\nIDLEOUT 5\r\nCOL1 11\r\n"
            "COL2 15\r\nCOL3 0\r\nCOL4 4\r\n");
  EXPECT_TRUE(keys.keys.empty());
}

}  // namespace
}  // namespace lnr
