/*
 * Checks how an argument list becomes a CommandLine record, how that record is laid over a
 * DoorConfig, and how data files are then found and read. Parsing mostly needs the strings alone,
 * but a bare path is also looked up on disk, so the tests that pass one build a ScratchDir first.
 * The lookup tests use relative names that must resolve inside that directory, so it is declared
 * before a file is made. Failures are provoked on purpose, by listings that break off and by files
 * that are not regular, and are told apart by their errno values.
 */
#include "door/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "door/door_io.h"
#include "door/file_lookup.h"
#include "support/failing_directory_reads.h"
#include "support/scratch_dir.h"

namespace lnr::test {
namespace {

TEST(CommandLineTest, SwitchesAreCaseInsensitiveWithEitherPrefix) {
  CommandLine c = ParseCommandLine({"/l"});
  EXPECT_EQ(c.mode, SessionMode::Local);
  EXPECT_EQ(ParseCommandLine({"-F"}).mode, SessionMode::Maintenance);
  EXPECT_EQ(ParseCommandLine({"/h"}).mode, SessionMode::Maintenance);
  // The value follows its letter with no blank between them, so "-n4" gives node 4 and "/b38400"
  // gives a locked rate of 38400.
  c = ParseCommandLine({"-n4", "/C2", "/b38400", "/r", "/v", "/W", "/E"});
  EXPECT_EQ(c.NodeNumber, 4);
  EXPECT_EQ(c.ComPort, 2);
  EXPECT_EQ(c.LockedBaud, 38400);
  EXPECT_TRUE(c.ForceRip && c.LocalDisplayOff && c.NetworkRelease);
}

// A bare number counts only as the first argument: "3" at the front is kept, while the same "3"
// after "/L" leaves firstNumber at 0. A lone "/" and a plain word are passed over without ending
// the parse.
TEST(CommandLineTest, OtherParametersAreIgnoredButAFirstNumberIsKept) {
  CommandLine c = ParseCommandLine({"3", "/", "x", "/Nabc"});
  EXPECT_EQ(c.firstNumber, 3);
  EXPECT_EQ(c.mode, SessionMode::Normal);
  EXPECT_EQ(c.NodeNumber, 0);  // not a number
  EXPECT_EQ(ParseCommandLine({"/L", "3"}).firstNumber, 0);
}

// A long suffix is cut, not refused, and letters are raised to upper case: "123" becomes "12" and
// "a" becomes "A".
TEST(CommandLineTest, ControlSuffixIsAtMostTwoCharacters) {
  EXPECT_EQ(ParseCommandLine({"/M12"}).controlSuffix, "12");
  EXPECT_EQ(ParseCommandLine({"/M123"}).controlSuffix, "12");
  EXPECT_EQ(ParseCommandLine({"/ma"}).controlSuffix, "A");
}

// The slash is added only where it is lacking, so a file name can be appended as it is. An empty
// value has to stay empty, since a slash added to nothing would name the root directory.
TEST(CommandLineTest, DropFilePathKeepsItsCaseAndEndsInSlash) {
  EXPECT_EQ(ParseCommandLine({"/P/srv/BBS/node1"}).DropFilePath, "/srv/BBS/node1/");
  EXPECT_EQ(ParseCommandLine({"-p/srv/BBS/node1/"}).DropFilePath, "/srv/BBS/node1/");
  EXPECT_EQ(ParseCommandLine({"/Pnode2"}).DropFilePath, "node2/");
  EXPECT_EQ(ParseCommandLine({"/P"}).DropFilePath, "");  // not the root directory
}

// Boards pass the drop file's path bare: /home/bbs/node1/door.sys is no /H.
TEST(CommandLineTest, PathThatExistsIsNotASwitch) {
  ScratchDir dir;
  dir.Write("node1/door.sys", "COM1:\r\n");
  dir.Write("node1/sub/x", "");
  const std::string node = dir.Path() + "/node1";
  // An empty path means that DropFilePath must stay unset and the argument is expected to be taken
  // as a switch.
  struct Case {
    const char* name;
    std::string arg;
    std::optional<std::string> path;
    std::optional<std::string> file;
  };
  // The file name comes back as the disk spells it, so "DOOR.SYS" yields "door.sys". A trailing
  // slash alone does not make a path: "/node2/" is missing and is still read as a switch.
  const Case cases[] = {
      {"Directory", node, node + "/", std::nullopt},
      {"DirectoryWithSlash", node + "/sub/", node + "/sub/", std::nullopt},
      {"DropFile", node + "/door.sys", node + "/", "door.sys"},
      {"DropFileInAnotherCase", node + "/DOOR.SYS", node + "/", "door.sys"},
      {"MissingFileIsASwitch", node + "/door32.sys", std::nullopt, std::nullopt},
      {"MissingDirectoryIsASwitch", dir.Path() + "/node2/", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const CommandLine cmd = ParseCommandLine({c.arg});
    EXPECT_EQ(cmd.DropFilePath, c.path) << c.name;
    EXPECT_EQ(cmd.dropFileName, c.file) << c.name;
    // This has to be an ASSERT, because the checks below index the first entry.
    ASSERT_EQ(cmd.pathReadings.size(), 1u) << c.name;  // the log says which reading was taken
    EXPECT_NE(cmd.pathReadings[0].find(c.arg), std::string::npos) << c.name;
    // The letter after the slash depends on where the scratch directory lies, so the text is
    // matched only up to the slash and the switch's own effect is left unchecked.
    if (!c.path) {
      EXPECT_NE(cmd.pathReadings[0].find("read as the switch /"), std::string::npos) << c.name;
      continue;
    }
    // Read as no switch at all: not the letter after the first "/" (T of /tmp, H of /home).
    EXPECT_EQ(cmd.mode, SessionMode::Normal) << c.name;
    EXPECT_FALSE(cmd.telnetOff) << c.name;
  }
  // Real switches keep their rules, slashes and all.
  EXPECT_EQ(ParseCommandLine({"/P" + node}).DropFilePath, node + "/");
  EXPECT_EQ(ParseCommandLine({"/D/dev/ttyUSB0"}).serialDevice, "/dev/ttyUSB0");
  EXPECT_EQ(ParseCommandLine({"/h"}).mode, SessionMode::Maintenance);
  // The list stays empty when there was no path to decide about, so ordinary switches add nothing
  // to the log, even those whose values hold slashes.
  EXPECT_TRUE(ParseCommandLine({"/P" + node}).pathReadings.empty());
  EXPECT_TRUE(ParseCommandLine({"/D/dev/ttyUSB0", "/S3", "/h"}).pathReadings.empty());
}

// An h after a single prefix means maintenance, so the mode is checked along with the help flag.
TEST(CommandLineTest, HelpIsNotTheMaintenanceSwitch) {
  CommandLine c = ParseCommandLine({"--help"});
  EXPECT_TRUE(c.help);
  EXPECT_EQ(c.mode, SessionMode::Normal);
  EXPECT_TRUE(ParseCommandLine({"/?"}).help);
}

// The word must match in full, in either case. "/LEAGUES" is one letter too long, so only its
// first letter counts and it selects local mode.
TEST(CommandLineTest, LeagueIsAWordSwitchNotTheLocalOne) {
  for (const char* arg : {"/LEAGUE", "-league", "/League"}) {
    CommandLine c = ParseCommandLine({arg});
    EXPECT_TRUE(c.leagueRun) << arg;
    EXPECT_EQ(c.mode, SessionMode::Normal) << arg;
  }
  EXPECT_FALSE(ParseCommandLine({"/L"}).leagueRun);
  EXPECT_FALSE(ParseCommandLine({"/LEAGUES"}).leagueRun);
  EXPECT_EQ(ParseCommandLine({"/LEAGUES"}).mode, SessionMode::Local);  // still the /L it always was
}

// A switch in the door's table is one the sysop can read about in --help; letters outside
// it are ignored.
TEST(CommandLineTest, EverySwitchIsInTheHelp) {
  // A letter added to the table without a line in the help text fails here.
  const std::string help = CommandLineHelp();
  for (char letter : SwitchLetters()) EXPECT_NE(help.find(std::string("/") + letter), std::string::npos) << letter;
  const CommandLine none = ParseCommandLine({"/A", "/G7", "/Z", "/Q"});
  DoorConfig config, untouched;
  // Comparing the whole record catches a stray change to any field, not just to those a switch is
  // known to set.
  ApplyCommandLine(none, config);
  EXPECT_TRUE(config == untouched);
  EXPECT_EQ(none.mode, SessionMode::Normal);
}

TEST(CommandLineTest, AppliesToTheConfig) {
  DoorConfig config;
  ApplyCommandLine(ParseCommandLine({"/N300", "/C3", "/P/tmp", "/V"}), config);
  // A node number of 300 is held at 255 by the time it reaches the config.
  EXPECT_EQ(config.NodeNumber, 255);
  EXPECT_EQ(config.ComPort, 3);
  EXPECT_EQ(config.DropFilePath, "/tmp/");
  EXPECT_TRUE(config.LocalDisplayOff);
}

TEST(FileLookupTest, AsWrittenThenAnyCase) {
  ScratchDir dir;
  dir.Write("door.sys", "lower\n");
  dir.Write("sub/PCBoard.SYS", "mixed");
  dir.Write("DOOR.SYS", "upper\r\n");
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadTextLines("door.sys", lines).Ok());
  EXPECT_EQ(lines, std::vector<std::string>{"lower"});
  // "Door.Sys" matches neither file as written, so the listing decides. Upper-case letters sort
  // before lower-case ones in ASCII, which puts DOOR.SYS ahead of door.sys.
  ASSERT_TRUE(ReadTextLines("Door.Sys", lines).Ok());
  EXPECT_EQ(lines, std::vector<std::string>{"upper"});  // first spelling in name order
  EXPECT_EQ(FindFile("sub/pcboard.sys"), "sub/PCBoard.SYS");
  EXPECT_EQ(FindFile(dir.Path() + "/SUB/pcboard.sys"), std::nullopt);  // directories as written
  // A directory of that name is no match, because only files are looked for.
  EXPECT_EQ(FindFile("sub"), std::nullopt);
  EXPECT_FALSE(ReadTextLines("missing.txt", lines).Ok());
}

// A listing that fails, at once or part-way, is that error, never "no such file": the door
// reports it instead of going on as if the board had written no drop file.
TEST(FileLookupTest, AFailedListingIsAnErrorNotAMissingFile) {
  ScratchDir dir;
  // With three files in the directory, a listing that breaks off after two reads cannot have been
  // complete.
  dir.Write("a.txt", "");
  dir.Write("b.txt", "");
  dir.Write("door.sys", "lower\n");
  // Starting from -1 shows that a successful lookup writes the 0 itself.
  int error = -1;
  EXPECT_EQ(FindFile("DOOR.SYS", &error), "door.sys");
  EXPECT_EQ(error, 0);
  EXPECT_EQ(FindFile("NONE.SYS", &error), std::nullopt);
  EXPECT_EQ(error, ENOENT);
  for (int after : {0, 2}) {
    SCOPED_TRACE(after);
    test::FailingDirectoryReads failing(after);
    EXPECT_EQ(FindFile("door.sys", &error), "door.sys") << "as written needs no listing";
    EXPECT_EQ(FindFile("DOOR.SYS", &error), std::nullopt);
    // EOVERFLOW is the error the failing listing brings in; ENOENT here would mean that the
    // failure had been taken for a missing file.
    EXPECT_EQ(error, EOVERFLOW);
    std::string bytes;
    EXPECT_EQ(ReadFileBytes("DOOR.SYS", bytes).error, EOVERFLOW);
    CommandLine cmd = ParseCommandLine({dir.Path() + "/DOOR.SYS"});
    ASSERT_EQ(cmd.pathReadings.size(), 1u);
    EXPECT_NE(cmd.pathReadings[0].find("cannot be looked up (Value too large"), std::string::npos)
        << cmd.pathReadings[0];
  }
}

// A FIFO, a device or an endless file in a data file's place is an error at once, never a
// wait: the alarm ends the test program if a read blocks.
TEST(FileLookupTest, OnlyRegularFilesAreRead) {
  // The opened flag tells a file that is not there from one that was reached but refused; only the
  // missing case expects false.
  struct Case {
    const char* name;
    std::function<void()> make;  // makes "data.fil"
    int error;
    bool opened;
  };
  // Links are followed, so the kind of the target decides the result.
  const Case cases[] = {
      {"regular file", [] { std::ofstream("data.fil") << "abc"; }, 0, true},
      {"missing", [] {}, ENOENT, false},
      {"directory", [] { mkdir("data.fil", 0755); }, EISDIR, true},
      {"FIFO", [] { mkfifo("data.fil", 0644); }, kNotRegularFile, true},
      {"link to /dev/zero", [] { symlink("/dev/zero", "data.fil"); }, kNotRegularFile, true},
      {"link to /dev/null", [] { symlink("/dev/null", "data.fil"); }, kNotRegularFile, true},
      {"link to a FIFO",
       [] {
         mkfifo("fifo", 0644);
         symlink("fifo", "data.fil");
       },
       kNotRegularFile, true},
      {"larger than the cap",
       [] {
         // The file must exist before truncate can stretch it, and stretching gives it one byte
         // more than the cap without writing that much data.
         std::ofstream("data.fil");
         truncate("data.fil", kLargestFileRead + 1);
       },
       EFBIG, true},
  };
  alarm(20);
  for (const Case& c : cases) {
    ScratchDir dir;
    c.make();
    // The old contents must be gone after a failure, and the flag starts at the opposite of what
    // is expected, so a call that left either alone would be noticed.
    std::string bytes = "old";
    bool opened = !c.opened;
    EXPECT_EQ(ReadRegularFile("data.fil", bytes, &opened).error, c.error) << c.name;
    EXPECT_EQ(opened, c.opened) << c.name;
    EXPECT_EQ(bytes, c.error == 0 ? "abc" : "") << c.name;
    EXPECT_EQ(ReadFileBytes("DATA.FIL", bytes).error, c.error == EISDIR ? ENOENT : c.error)
        << c.name;  // the lookup passes directories by
    // Existing is not the same as being readable: a directory or a FIFO counts as there, although
    // reading it is refused.
    EXPECT_EQ(FileExists("data.fil"), c.error != ENOENT) << c.name;
  }
  // The pending alarm is cancelled, or it would end the program during a later test.
  alarm(0);
  EXPECT_EQ(ReadErrorText(kNotRegularFile), "not a regular file");
}

// A line end closes a line and does not open another, so "a\r\n\r\n" is two lines, "a" and an
// empty one. Text after the last line end still counts as a line.
TEST(FileLookupTest, LinesEndWithCrLfOrLf) {
  EXPECT_EQ(SplitLines("a\r\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(SplitLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
  EXPECT_TRUE(SplitLines("").empty());
}

}  // namespace
}  // namespace lnr::test
