// The start-up in a real pseudo-terminal: the control file's absence, the local logon on the
// sysop's terminal, and a DOOR.SYS caller on stdin/stdout.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "door/local/terminal_renderer.h"
#include "door/local/version.h"
#include "pty_harness.h"
#include "support/drop_files.h"

namespace lnr::e2e {
namespace {

const std::string kProbe = BinaryPath("door_start_probe");

TEST(StartupE2E, MissingControlFileIsReportedOnTheSysopsScreen) {
  PtyDoor door;
  ASSERT_TRUE(door.Start({"/L"}, kProbe));
  ASSERT_TRUE(door.WaitForText("ERROR: Configuration file, LNROLL.CTL, is missing!")) << door.ScreenText();
  EXPECT_TRUE(door.WaitForText("ERROR: Expecting it in: /"));
  EXPECT_EQ(door.WaitForExit(), 1);
  EXPECT_NE(door.Raw().rfind(kTerminalRestoreBytes), std::string::npos);  // the terminal given back
}

// With the caller on stdin/stdout (or maybe there: an unknown BBSTYPE), a start-up error
// never reaches the line.
TEST(StartupE2E, StartUpErrorsSendNothingToACaller) {
  struct Case {
    const char* name;
    const char* control;  // nullptr: no control file
    int exitCode;
  };
  const Case cases[] = {
      {"missing control file", nullptr, 1},
      {"bad STATUS before FOSSIL", "BBSTYPE DOORSYS\r\nSTATUS MAYBE\r\nFOSSIL\r\n", 0},
      {"unknown BBSTYPE", "BBSTYPE FIDO\r\n", 0},
      {"bad STATUS with DOOR32.SYS", "BBSTYPE DOOR32\r\nSTATUS MAYBE\r\n", 0},
  };
  for (const Case& c : cases) {
    PtyDoor door(PtyStream::Caller);
    if (c.control) door.WriteFile("LNROLL4.CTL", c.control);
    ASSERT_TRUE(door.Start({"/M4"}, kProbe)) << c.name;
    EXPECT_EQ(door.WaitForExit(), c.exitCode) << c.name;
    EXPECT_EQ(door.Raw(), "") << c.name;
  }
}

// A caller on a socket (/S) or a serial line leaves this terminal to the sysop: a start-up
// error is shown there as on a local screen, and the log keeps its line; the caller gets nothing.
TEST(StartupE2E, StartUpErrorsOfABoardSessionReachTheSysopsTerminal) {
  struct Case {
    const char* name;
    bool socket;
    const char* control;  // nullptr: no control file
    const char* message;
    int exitCode;
  };
  const Case cases[] = {
      {"socket, missing control file", true, nullptr, "Configuration file, LNROLL.CTL, is missing!", 1},
      {"socket, unknown BBSTYPE", true, "BBSTYPE FIDO\r\n", "Invalid parameter", 0},
      {"socket, missing DOOR32.SYS", true, "BBSTYPE DOOR32\r\n", "Cannot load DOOR32.SYS", 0},
      {"serial line, bad STATUS", false, "BBSTYPE DOORSYS\r\nSTATUS MAYBE\r\nCOMPORT 9\r\n", "Invalid parameter", 0},
  };
  for (const Case& c : cases) {
    PtyDoor door;
    if (c.control) door.WriteFile("LNROLL.CTL", c.control);
    int sv[2] = {-1, -1};
    std::vector<std::string> args;
    if (c.socket) {
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
      fcntl(sv[1], F_SETFD, 0);  // the door's end survives the exec
      args.push_back("/S" + std::to_string(sv[1]));
    }
    ASSERT_TRUE(door.Start(args, kProbe)) << c.name;
    if (c.socket) close(sv[1]);
    const std::string report = std::string("ERROR: ") + c.message;
    EXPECT_TRUE(door.WaitForText(report)) << c.name << "\n" << door.ScreenText();
    EXPECT_EQ(door.WaitForExit(), c.exitCode) << c.name;
    EXPECT_NE(door.Raw().find('\a'), std::string::npos) << c.name;  // the bells, after the paint's text
    EXPECT_NE(door.Raw().rfind(kTerminalRestoreBytes), std::string::npos) << c.name;
    const std::string log = door.ReadFile("LNROLL1.LOG").value_or("");
    EXPECT_NE(log.find(std::string("error: ") + c.message), std::string::npos) << c.name << "\n" << log;
    if (c.socket) {
      char buf[64];
      EXPECT_LE(recv(sv[0], buf, sizeof buf, MSG_DONTWAIT), 0) << c.name;  // nothing for the caller
      close(sv[0]);
    }
  }
}

// A /S value that names no descriptor (a socket's path handed on as it is, nothing at all) is
// a bad switch: "Invalid parameter" on the sysop's terminal and in the log, and the door ends
// before any caller's line is opened.
TEST(StartupE2E, SocketSwitchThatNamesNoDescriptorIsAnInvalidParameter) {
  for (const char* arg : {"/Sunix:/bbs/wwiv/e/1/scratch/door.sock", "/S"}) {
    PtyDoor door;  // a serial node: this terminal is the sysop's
    door.WriteFile("LNROLL.CTL", "BBSTYPE DOORSYS\r\n");
    ASSERT_TRUE(door.Start({arg}, kProbe)) << arg;
    EXPECT_TRUE(door.WaitForText("ERROR: Invalid parameter")) << arg << "\n" << door.ScreenText();
    EXPECT_EQ(door.WaitForExit(), 0) << arg;
    const std::string log = door.ReadFile("LNROLL1.LOG").value_or("");
    EXPECT_NE(log.find(std::string("command line: ") + arg + " names no socket descriptor"), std::string::npos) << log;
    EXPECT_NE(log.find("end: error: Invalid parameter, exit code 0"), std::string::npos) << log;
    EXPECT_EQ(log.find("start:"), std::string::npos) << log;
  }
  // With the caller maybe on stdin/stdout the report stays off the line; the door still ends.
  PtyDoor door(PtyStream::Caller);
  door.WriteFile("LNROLL.CTL", "BBSTYPE DOOR32\r\nFOSSIL\r\n");
  ASSERT_TRUE(door.Start({"/N2", "/Sunix:/tmp/door.sock"}, kProbe));
  EXPECT_EQ(door.WaitForExit(), 0);
  EXPECT_EQ(door.Raw(), "");
  EXPECT_NE(door.ReadFile("LNROLL2.LOG").value_or("").find("error: Invalid parameter"), std::string::npos);
}

TEST(StartupE2E, LocalLogonOnTheSysopsTerminal) {
  PtyDoor door;
  door.WriteFile("LNROLL.CTL", "SYSOPFIRST Big\r\nSYSOPLAST Al\r\nBBSTYPE DOORSYS\r\n");
  ASSERT_TRUE(door.Start({"5", "-l"}, kProbe));
  ASSERT_TRUE(door.WaitForText("Local Logon")) << door.ScreenText();
  EXPECT_TRUE(door.WaitForText("Please enter your name below (or leave blank for Big Al):"));
  door.Type("john q public\r");
  ASSERT_TRUE(door.WaitForText("Caller: JOHN QPUBLIC")) << door.ScreenText();
  EXPECT_TRUE(door.WaitForText("Minutes: 120 Graphics: 3 Local: yes Node: 5"));
  door.Type("k");
  EXPECT_TRUE(door.WaitForText("Key: k")) << door.ScreenText();
  door.Type("x");
  EXPECT_EQ(door.WaitForExit(), 0);
  EXPECT_NE(door.Raw().rfind(kTerminalRestoreBytes), std::string::npos);
}

TEST(StartupE2E, LocalDisplayOffStillTakesTheSysopsKeys) {
  PtyDoor door;
  door.WriteFile("LNROLL.CTL", "BBSTYPE LOCAL\r\n");
  ASSERT_TRUE(door.Start({"/L", "/V"}, kProbe));
  ASSERT_TRUE(door.WaitForText("Local Logon")) << door.ScreenText();
  door.Type("ann lee\r");
  ASSERT_TRUE(door.WaitForText("Local screen mode turned off.")) << door.ScreenText();
  EXPECT_EQ(door.ScreenText().find("Caller:"), std::string::npos);  // drawn for nobody
  door.Type("kx");
  EXPECT_EQ(door.WaitForExit(), 0);
}

TEST(StartupE2E, TerminationDuringTheLogonGivesTheTerminalBack) {
  PtyDoor door;
  door.WriteFile("LNROLL.CTL", "BBSTYPE LOCAL\r\n");
  ASSERT_TRUE(door.Start({}, kProbe));
  ASSERT_TRUE(door.WaitForText("Local Logon"));
  door.Signal(SIGTERM);
  EXPECT_NE(door.WaitForExit(3000), -1);
  EXPECT_NE(door.Raw().rfind(kTerminalRestoreBytes), std::string::npos);
}

TEST(StartupE2E, DoorSysCallerOnStdinStdout) {
  PtyDoor door(PtyStream::Caller);
  door.WriteFile("LNROLL.CTL", "BBSTYPE DOORSYS\r\nFOSSIL\r\nMAXTIME 30\r\n");
  door.WriteFile("node2/door.sys", test::DoorSys({.port = "COM1:", .name = "Ed Wood"}));
  ASSERT_TRUE(door.Start({"/Pnode2"}, kProbe));
  ASSERT_TRUE(door.WaitForBytes("\033[!")) << door.Raw();  // the RIP query
  ASSERT_TRUE(door.WaitForText("Caller: ED WOOD")) << door.ScreenText();
  EXPECT_TRUE(door.WaitForText("Minutes: 30 Graphics: 3 Local: no Node: 1"));
  door.Type("z");
  EXPECT_TRUE(door.WaitForText("Key: z"));
  door.Type("x");
  EXPECT_EQ(door.WaitForExit(), 0);
  EXPECT_EQ(door.Raw().find("Local Logon"), std::string::npos);
  // The pty is the caller's line: the sysop's screen must not be painted onto it.
  EXPECT_EQ(door.Raw().find(kTerminalEnterBytes), std::string::npos);
  EXPECT_EQ(door.Raw().find("No Multiplexer"), std::string::npos);  // the sysop's, not the caller's
}

// Boards name the drop file or its directory bare on the command line; the log says how that
// was read and names the file opened as it is spelt on disk.
TEST(StartupE2E, DropFileNamedByAPathIsReadAndLoggedAsSpeltOnDisk) {
  struct Case {
    const char* name;
    std::string arg;      // after the scratch directory
    const char* reading;  // "": no path parameter
  };
  const Case cases[] = {
      {"file in another case", "/node1/DOOR.SYS", " read as the drop file "},
      {"directory", "/node1", " read as the drop-file path "},
      {"the /P switch", "", ""},
  };
  for (const Case& c : cases) {
    PtyDoor door(PtyStream::Caller);
    door.WriteFile("LNROLL.CTL", "BBSTYPE DOORSYS\r\nFOSSIL\r\n");
    door.WriteFile("node1/door.sys", test::DoorSys({.port = "COM1:", .name = "Ed Wood"}));
    const std::string arg = c.arg.empty() ? "/P" + door.Dir() + "/node1" : door.Dir() + c.arg;
    ASSERT_TRUE(door.Start({arg}, kProbe)) << c.name;
    ASSERT_TRUE(door.WaitForText("Caller: ED WOOD")) << c.name << "\n" << door.ScreenText();
    door.Type("zx");
    EXPECT_EQ(door.WaitForExit(), 0) << c.name;
    const std::string log = door.ReadFile("LNROLL1.LOG").value_or("");
    EXPECT_NE(log.find("drop file " + door.Dir() + "/node1/door.sys, line stdin/stdout"), std::string::npos)
        << c.name << "\n"
        << log;
    const std::string reading = "command line: " + arg + c.reading;
    EXPECT_EQ(log.find(reading) != std::string::npos, *c.reading != '\0') << c.name << "\n" << log;
  }
}

// Enter as CR LF (or CR NUL) is one key: the LF is not taken for the next "any key".
TEST(StartupE2E, CallerOnStdinStdoutSendsEnterAsOneKey) {
  for (const std::string& enter : {std::string("\r\n"), std::string("\r\0", 2)}) {
    PtyDoor door(PtyStream::Caller);
    door.WriteFile("LNROLL.CTL", "BBSTYPE DOORSYS\r\nFOSSIL\r\n");
    door.WriteFile("DOOR.SYS", test::DoorSys({.port = "COM1:", .name = "Ed Wood"}));
    ASSERT_TRUE(door.Start({}, kProbe));
    ASSERT_TRUE(door.WaitForText("Press a key: ")) << door.ScreenText();
    door.Type(enter);
    ASSERT_TRUE(door.WaitForText("Another key ends: ")) << door.ScreenText();
    EXPECT_EQ(door.WaitForExit(500), -1) << "the second half of Enter ended the wait";
    door.Type("x");
    EXPECT_EQ(door.WaitForExit(), 0);
  }
}

TEST(StartupE2E, SerialPortThatDoesNotOpenEndsTheDoor) {
  // The caller would be on /dev/ttyS8, so this pty is the sysop's terminal.
  PtyDoor door;
  door.WriteFile("LNROLL.CTL", "BBSTYPE DOORSYS\r\n");  // internal serial routines
  door.WriteFile("DOOR.SYS", test::DoorSys({.port = "COM9:", .name = "Ed Wood"}));
  ASSERT_TRUE(door.Start({}, kProbe));
  EXPECT_TRUE(door.WaitForText("Opening \"DOOR.SYS\"."));
  EXPECT_EQ(door.WaitForExit(), 1);
  EXPECT_EQ(door.Raw().find("Caller:"), std::string::npos);
  EXPECT_NE(door.Raw().rfind(kTerminalRestoreBytes), std::string::npos);
}

// A caller on a serial port leaves this terminal to the sysop, so a missing drop file is
// reported on it, not only in the log.
TEST(StartupE2E, MissingDropFileIsReportedOnTheSysopsScreen) {
  struct Case {
    const char* name;
    const char* control;
    const char* report;
  };
  const Case cases[] = {
      {"serial port", "BBSTYPE DOORSYS\r\n", "ERROR: Cannot load DOOR.SYS"},
      {"TriBBS, DigiBoard", "BBSTYPE TRIBBS\r\nDIGI\r\n", "ERROR: Cannot open TRIBBS.SYS"},
  };
  for (const auto& c : cases) {
    PtyDoor door;
    door.WriteFile("LNROLL.CTL", c.control);
    ASSERT_TRUE(door.Start({}, kProbe)) << c.name;
    EXPECT_TRUE(door.WaitForText(c.report)) << c.name << "\n" << door.ScreenText();
    EXPECT_EQ(door.WaitForExit(), 0) << c.name;
    EXPECT_EQ(door.Raw().find("Caller:"), std::string::npos) << c.name;
  }
}

TEST(StartupE2E, RipTerminalAnswersTheQuery) {
  PtyDoor door(PtyStream::Caller);
  door.WriteFile("LNROLL.CTL", "BBSTYPE DOORSYS\r\nFOSSIL\r\n");
  door.WriteFile("DOOR.SYS", test::DoorSys({.port = "COM1", .name = "Ed Wood"}));
  ASSERT_TRUE(door.Start({}, kProbe));
  ASSERT_TRUE(door.WaitForBytes("\033[!"));
  door.Type("RIPSCRIP015400");
  ASSERT_TRUE(door.WaitForText("Graphics: 5")) << door.ScreenText();
  door.Type("qx");
  EXPECT_EQ(door.WaitForExit(), 0);
}

// The character-set probe follows the RIP query in the same write; a terminal answers both in
// order and the door takes both answers.
TEST(StartupE2E, RipTerminalAnswersBothQueriesInOneGo) {
  PtyDoor door(PtyStream::Caller);
  door.WriteFile("LNROLL.CTL", "BBSTYPE DOORSYS\r\nFOSSIL\r\n");
  door.WriteFile("DOOR.SYS", test::DoorSys({.port = "COM1", .name = "Jos\x82 Ruiz"}));
  ASSERT_TRUE(door.Start({}, kProbe));
  ASSERT_TRUE(door.WaitForBytes("\033[!\x1B[0;30m\r\xE2\x94\x80\x1B[6n")) << door.Raw();
  door.Type("RIPSCRIP015400\x1B[2;2R");  // the cursor moved one cell: UTF-8
  ASSERT_TRUE(door.WaitForText("Graphics: 5")) << door.ScreenText();
  EXPECT_NE(door.Raw().find("Caller: JOS\xC3\xA9 RUIZ"), std::string::npos) << door.Raw();
  door.Type("qx");
  EXPECT_EQ(door.WaitForExit(), 0);
}

TEST(StartupE2E, HelpListsTheSwitches) {
  PtyDoor door;
  ASSERT_TRUE(door.Start({"--help"}, kProbe));
  EXPECT_EQ(door.WaitForExit(), 0);
  EXPECT_NE(door.Raw().find("/Mxx"), std::string::npos);
}

// Both programs answer --help and --version on the shell's terminal and end at once, with no
// control file around and nothing else drawn (the sysop's terminal is not taken).
TEST(StartupE2E, HelpAndVersionOfBothPrograms) {
  struct Case {
    const char* name;
    std::string binary;
    std::string arg;
    std::string want;
  } cases[] = {
      {"door version", BinaryPath("lnroll"), "--version", "lnroll " LNR_VERSION "\r\n"},
      {"utility version", BinaryPath("lnrcfg"), "--version", "lnrcfg " LNR_VERSION "\r\n"},
      {"utility help", BinaryPath("lnrcfg"), "--help", "usage: lnrcfg [--help | --version]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyDoor door;
    ASSERT_TRUE(door.Start({c.arg}, c.binary));
    EXPECT_EQ(door.WaitForExit(), 0);
    EXPECT_NE(door.Raw().find(c.want), std::string::npos) << door.Raw();
    EXPECT_EQ(door.Raw().find('\033'), std::string::npos) << door.Raw();
  }
}

// The release on the door's own screens is the one the build and the package carry.
TEST(StartupE2E, ScreensCarryTheBuildsRelease) { EXPECT_EQ(kDoorTitleText, "LaNeRoLLeR/v" LNR_VERSION); }

}  // namespace
}  // namespace lnr::e2e

namespace lnr::e2e {
namespace {

// The same start-up inside the game itself.
TEST(StartupE2E, LnrollWithoutControlFileReportsItAndEndsNonZero) {
  PtyDoor door;
  ASSERT_TRUE(door.Start({"/L"}));
  ASSERT_TRUE(door.WaitForText("ERROR: Configuration file, LNROLL.CTL, is missing!")) << door.ScreenText();
  EXPECT_TRUE(door.WaitForText("ERROR: Expecting it in: " + door.Dir()));
  EXPECT_EQ(door.WaitForExit(), 1);
}

TEST(StartupE2E, LnrollLocalLogonHandsTheNameToTheGame) {
  PtyDoor door;
  door.WriteFile("LNROLL.CTL", "SYSOPFIRST Demo\r\nSYSOPLAST Sysop\r\nBBSTYPE LOCAL\r\nGAMES 5\r\n");
  ASSERT_TRUE(door.Start({"/L"}));
  ASSERT_TRUE(door.WaitForText("(or leave blank for Demo Sysop):")) << door.ScreenText();
  door.Type("john q public\r");
  ASSERT_TRUE(door.WaitForText("John Qpublic")) << door.ScreenText();  // the status line
  EXPECT_EQ(door.ScreenText().find("Local Logon"), std::string::npos);
  door.Signal(SIGTERM);
  EXPECT_NE(door.WaitForExit(), -1);
  EXPECT_NE(door.Raw().rfind(kTerminalRestoreBytes), std::string::npos);
}

}  // namespace
}  // namespace lnr::e2e
