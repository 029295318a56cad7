/*
 * Checks how the drop files of many bulletin board programs are turned into one DoorConfig and one
 * CallerInfo. Most tests build a file in memory and send it through Parse, or through ParseDoor32
 * where the kind of an open handle matters; both end with FinishDropFile. The configuration is
 * input as well as output, so settings such as MaxMinutes, Fossil or nameFromAlias must be in
 * place before parsing. The ReadDropFileTest cases run ReadDropFile itself on the global state,
 * with scratch files or typed keys, and the last test reads the sample files.
 */
#include "door/drop_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/command_line.h"
#include "door/control_file.h"
#include "door/door_io.h"
#include "door/file_lookup.h"
#include "door/local/console.h"
#include "door/local_logon.h"
#include "door_fixture.h"
#include "support/drop_files.h"
#include "support/scratch_dir.h"

namespace lnr::test {
namespace {

// Lines joined with CR LF, as DOS boards write them.
std::string Crlf(const std::vector<std::string>& lines) {
  std::string s;
  // The last line gets its line end too, so the text never stops in the middle of a line.
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Both results of a parse, kept together because a drop file changes the configuration (port,
// node, board name) as well as the caller.
struct Parsed {
  DoorConfig config;
  CallerInfo caller;
};

// Works on a copy of the given configuration, so one prepared DoorConfig can serve several calls.
// FinishDropFile receives no type argument, so the type is stored in the configuration before
// either step runs. A failed parse is reported but does not stop the test.
Parsed Parse(uint8_t type, const std::string& bytes, DoorConfig config = {}) {
  Parsed p{config, {}};
  p.config.DropFileType = type;
  EXPECT_TRUE(ParseDropFile(type, bytes, p.config, p.caller));
  FinishDropFile(p.config, p.caller);
  return p;
}

// The number after COM is the port, whatever the case and with or without the colon. Port 0 means
// a local session, and text without a port number, such as LOCAL, counts as port 0.
TEST(DoorSysTest, PortSelectsLineOrLocalSession) {
  struct Case {
    const char* name;
    const char* line1;
    int port;
    bool local;
  };
  const Case cases[] = {
      {"LocalPort", "COM0:", 0, true},  {"SecondPort", "COM2:", 2, false},  {"WithoutColon", "COM2", 2, false},
      {"LowerCase", "com1:", 1, false}, {"TwoDigits", "COM10:", 10, false}, {"Garbage", "LOCAL", 0, true},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(kDropDoorSys, test::DoorSys({.port = c.line1, .name = "JOHN PUBLIC", .minutes = "30"}));
    EXPECT_EQ(p.config.ComPort, c.port) << c.name;
    EXPECT_EQ(p.caller.LocalSession, c.local) << c.name;
  }
}

// With a locked speed in the file, Baud follows it (19200) while ConnectSpeed keeps the caller's
// own 38400. Words after the first name are joined, so "q public" becomes QPUBLIC.
TEST(DoorSysTest, CallerFieldsFromAnLfOnlyFile) {
  Parsed p = Parse(kDropDoorSys,
                   test::DoorSys({.lockedBaud = "19200", .name = "john q public", .minutes = "45", .end = "\n"}));
  EXPECT_EQ(p.caller.FirstName, "JOHN");
  EXPECT_EQ(p.caller.LastName, "QPUBLIC");
  EXPECT_EQ(p.caller.MinutesLeft, 45);
  EXPECT_EQ(p.caller.ConnectSpeed, 38400);
  EXPECT_EQ(p.caller.Baud, 19200);
  EXPECT_EQ(p.caller.GraphicsMode, 3);
}

// RIP gives mode 5, GR mode 3 and NG mode 1; blanks after the text or the number do no harm.
// MaxMinutes only lowers the time: 200 becomes 60 under a cap of 60.
TEST(DoorSysTest, GraphicsModeAndTimeCap) {
  EXPECT_EQ(Parse(kDropDoorSys, test::DoorSys({.name = "A B", .graphics = "RIP"})).caller.GraphicsMode, 5);
  EXPECT_EQ(Parse(kDropDoorSys, test::DoorSys({.name = "A B", .graphics = "NG"})).caller.GraphicsMode, 1);
  EXPECT_EQ(Parse(kDropDoorSys, test::DoorSys({.name = "A B", .graphics = "GR "})).caller.GraphicsMode, 3);
  DoorConfig capped;
  capped.MaxMinutes = 60;
  EXPECT_EQ(Parse(kDropDoorSys, test::DoorSys({.name = "A B", .minutes = "200"}), capped).caller.MinutesLeft, 60);
  EXPECT_EQ(Parse(kDropDoorSys, test::DoorSys({.name = "A B", .minutes = "45 "})).caller.MinutesLeft, 45);
}

// DOOR32.SYS as boards write it: comm type, handle, baud, BBS software, user number, real
// name, alias, security, time left, emulation, node.
std::string Door32(const std::string& comm, const std::string& handle, const std::string& minutes,
                   const std::string& emulation = "1", const std::string& real = "Ed Wood", const char* end = "\r\n") {
  // The eleven lines in file order. Alias, user number, security and node 3 are fixed, so tests
  // that need other values there build their lines themselves.
  const std::string l[] = {comm,    handle, "38400", "Synchronet 3.20a", "7", real,
                           "eddie", "60",   minutes, emulation,          "3"};
  std::string s;
  for (const auto& x : l) s += x + end;
  return s;
}

// Descriptor 7 is a socket and 9 a serial line in these tests; nothing else is open.
const HandleProbe kProbe{[](int fd) { return fd == 7; }, [](int fd) { return fd == 9; }};

// Calls ReadDoor32Sys directly in order to pass kProbe. The outcome then depends on the two
// descriptors named there and not on what the test process happens to have open.
Parsed ParseDoor32(const std::string& bytes, DoorConfig config = {}) {
  Parsed p{config, {}};
  ReadDoor32Sys(SplitLines(bytes), kProbe, p.config, p.caller);
  FinishDropFile(p.config, p.caller);
  return p;
}

// The comm type alone does not decide. Type 0 with handle 7 is a socket because the probe says so,
// with -1 it is stdin/stdout, and with 0 or 12 it is local. Types 1 and 2 fall back to
// stdin/stdout when the handle is not of their kind. A type that is no number is local even beside
// an open socket.
TEST(Door32SysTest, CommTypeAndHandleChooseTheLine) {
  enum Via { Local, Socket, Serial, Stdio };
  struct Case {
    const char* name;
    const char* comm;
    const char* handle;
    Via via;
  };
  const Case cases[] = {
      {"LocalLogon", "0", "0", Local},
      {"SynchronetStdioDoor", "0", "-1", Stdio},
      {"SynchronetSocketDoor", "2", "7", Socket},
      {"MysticOnUnixStdio", "2", "0", Stdio},
      {"SocketThatIsNotOpen", "2", "12", Stdio},
      {"WwivOnUnixSocket", "0", "7", Socket},
      {"TypeZeroOtherHandleIsLocal", "0", "12", Local},
      {"SerialHandle", "1", "9", Serial},
      {"SerialHandleNotATerminal", "1", "12", Stdio},
      {"UnreadableTypeIsLocal", "telnet", "7", Socket},
  };
  for (const Case& c : cases) {
    Parsed p = ParseDoor32(Door32(c.comm, c.handle, "45"));
    EXPECT_EQ(p.caller.LocalSession, c.via == Local) << c.name;
    // At most one way to the caller may be set: an unused handle is -1, and Fossil stands for
    // stdin/stdout.
    EXPECT_EQ(p.config.socketHandle, c.via == Socket ? 7 : -1) << c.name;
    EXPECT_EQ(p.config.serialHandle, c.via == Serial ? 9 : -1) << c.name;
    EXPECT_EQ(p.config.Fossil, c.via == Stdio) << c.name;
    EXPECT_EQ(p.caller.Baud, c.via == Local ? 0 : 38400) << c.name;
  }
}

// A socket already in the configuration beats each of these pairs, the local one and the working
// serial one included, and neither serialHandle nor Fossil may be set beside it.
TEST(Door32SysTest, SocketFromTheCommandLineWinsOverThePair) {
  struct Case {
    const char* name;
    const char* comm;
    const char* handle;
  };
  const Case cases[] = {
      {"EnigmaSocketDoor", "2", "-1"}, {"TelnetTypeHandleZero", "2", "0"},
      {"StdioPair", "0", "-1"},        {"SerialPair", "1", "9"},
      {"LocalPair", "0", "0"},
  };
  for (const Case& c : cases) {
    DoorConfig config;
    config.socketHandle = 7;  // /S7, an open socket
    Parsed p = ParseDoor32(Door32(c.comm, c.handle, "45"), config);
    EXPECT_EQ(p.config.socketHandle, 7) << c.name;
    EXPECT_EQ(p.config.serialHandle, -1) << c.name;
    EXPECT_FALSE(p.config.Fossil) << c.name;
    EXPECT_FALSE(p.caller.LocalSession) << c.name;
    EXPECT_EQ(p.caller.Baud, 38400) << c.name;
    EXPECT_EQ(p.caller.FirstName, "ED") << c.name;  // the caller still comes from the file
    EXPECT_EQ(p.caller.MinutesLeft, 45) << c.name;
  }
}

TEST(Door32SysTest, StdioKeepsAnExtendedFossilAndDropsASwitchedSocket) {
  DoorConfig config;
  config.Fossil = config.ExtendedFossil = true;
  // The probe does not know 5 as a socket, unlike the 7 in the test above, so it is cleared and
  // the pair 2, 0 leads to stdin/stdout. ExtendedFossil has to survive that choice.
  config.socketHandle = 5;  // from /S5, but the drop file says stdin/stdout
  Parsed p = ParseDoor32(Door32("2", "0", "45"), config);
  EXPECT_TRUE(p.config.ExtendedFossil);
  EXPECT_EQ(p.config.socketHandle, -1);
}

// FOSSIL or XFOSSIL in the control file: the caller is on stdin/stdout whatever the pair says.
// WWIV's STDIO mode writes 0 with the caller's socket, still open in the door but pumped by
// WWIV itself; taking it would put door and board on the caller's line at once.
TEST(Door32SysTest, FossilPutsACallerOnStdinStdoutWhateverThePairSays) {
  enum Via { Local, Stdio, Socket };
  struct Case {
    const char* name;
    const char* comm;
    const char* handle;
    Via via;
  };
  const Case cases[] = {
      {"WwivStdioModeWithItsSocket", "0", "7", Stdio},
      {"TelnetTypeWithAnOpenSocket", "2", "7", Stdio},
      {"SerialHandle", "1", "9", Stdio},
      {"SynchronetStdioDoor", "0", "-1", Stdio},
      {"MysticOnUnix", "2", "0", Stdio},
      {"LocalLogonStaysLocal", "0", "0", Local},
      {"TypeZeroOtherHandleStaysLocal", "0", "12", Local},
  };
  // Both switches must choose the same line; the only difference allowed is that ExtendedFossil
  // comes out as it went in.
  for (const bool extended : {false, true}) {
    for (const Case& c : cases) {
      DoorConfig config;
      config.Fossil = true;  // FOSSIL; XFOSSIL sets both
      config.ExtendedFossil = extended;
      Parsed p = ParseDoor32(Door32(c.comm, c.handle, "45"), config);
      const std::string name = std::string(c.name) + (extended ? " (XFOSSIL)" : " (FOSSIL)");
      EXPECT_EQ(p.caller.LocalSession, c.via == Local) << name;
      EXPECT_EQ(p.config.socketHandle, -1) << name;
      EXPECT_EQ(p.config.serialHandle, -1) << name;
      // Fossil stays set even for the two local pairs, so it cannot be used by itself to tell a
      // remote caller from a local one.
      EXPECT_TRUE(p.config.Fossil) << name;
      EXPECT_EQ(p.config.ExtendedFossil, extended) << name;
      EXPECT_EQ(p.caller.FirstName, "ED") << name;  // the caller still comes from the file
    }
  }
  // The node's own command line still wins: a socket named by /S is the line with FOSSIL too.
  DoorConfig named;
  named.Fossil = true;
  // Here the named socket beats the Fossil setting as well as the stdin/stdout pair. Handle 7 is
  // open according to kProbe, which this depends on.
  named.socketHandle = 7;
  Parsed p = ParseDoor32(Door32("0", "-1", "45"), named);
  EXPECT_EQ(p.config.socketHandle, 7);
  EXPECT_FALSE(p.caller.LocalSession);
}

// Line 9 is minutes, but WWIV (named on line 4) writes seconds: 8 minutes left is 480.  From
// other boards a figure beyond a whole day is taken as seconds, as before.
TEST(Door32SysTest, TimeLeftIsSecondsWhenWwivWroteIt) {
  struct Case {
    const char* software;  // line 4
    const char* left;      // line 9
    int minutes;
  };
  // Seconds are divided by 60 and rounded down, so 59 gives 0. The name matches in any case and
  // after leading blanks, but must be a word of its own at the start of the line: "WWIV/5.8"
  // counts, "WWIVnet" does not. 90000 seconds give 1500 minutes, which is beyond a day and must
  // not be divided again.
  const Case cases[] = {
      {"WWIV 5.8.0.3617", "480", 8},
      {"WWIV 5.8.0.3617", "3600", 60},
      {"WWIV 5.8.0.3617", "5400", 90},
      {"WWIV 5.8.0.3617", "90000", 1500},  // seconds once, never divided twice
      {"WWIV 5.8.0.3617", "59", 0},
      {"wwiv 5.7", "1200", 20},
      {"  WWIV", "600", 10},
      {"WWIV/5.8", "120", 2},
      {"Synchronet 3.20a", "480", 480},
      {"Synchronet 3.20a", "1440", 1440},
      {"Synchronet 3.20a", "5400", 90},  // beyond a day: seconds
      {"Mystic 1.12 A48", "45", 45},
      {"ENiGMA 0.0.14-beta", "480", 480},
      {"WWIVnet gateway", "480", 480},  // not WWIV's own name
      {"A WWIV fan's board", "480", 480},
      {"", "480", 480},
  };
  DoorConfig unlimited;
  // The highest cap keeps MaxMinutes from cutting results such as 1500.
  unlimited.MaxMinutes = 65535;
  for (const Case& c : cases) {
    const std::vector<std::string> lines = {"2",     "7",  "38400", c.software, "7", "Ed Wood",
                                            "eddie", "60", c.left,  "1",        "3"};
    EXPECT_EQ(ParseDoor32(Crlf(lines), unlimited).caller.MinutesLeft, c.minutes) << c.software << " / " << c.left;
  }
}

TEST(Door32SysTest, CallerNameTimeEmulationAndNode) {
  Parsed p = ParseDoor32(Door32("2", "7", "45", "1", "john q public", "\n"));
  EXPECT_EQ(p.caller.FirstName, "JOHN");
  EXPECT_EQ(p.caller.LastName, "QPUBLIC");
  EXPECT_EQ(p.caller.MinutesLeft, 45);
  EXPECT_EQ(p.config.NodeNumber, 3);
  EXPECT_EQ(p.config.BbsName, DoorConfig{}.BbsName);  // line 4 is the BBS software

  // An empty real name is replaced by the alias even though aliases were not asked for.
  EXPECT_EQ(ParseDoor32(Door32("2", "7", "45", "1", "")).caller.FirstName, "EDDIE");  // no real name

  struct Case {
    const char* minutes;
    int expected;
  };
  // 1440 is exactly one day and still counts as minutes; 5400 is more than that, so it is read as
  // seconds and gives 90. An empty line gives 0.
  const Case times[] = {{"1440", 1440}, {"5400", 90}, {"3600", 60}, {"30", 30}, {"", 0}};
  DoorConfig unlimited;
  unlimited.MaxMinutes = 65535;
  for (const Case& c : times)
    EXPECT_EQ(ParseDoor32(Door32("0", "7", c.minutes), unlimited).caller.MinutesLeft, c.expected) << c.minutes;

  // Emulation 0 is mode 1 and 3 is mode 5; the other values, the unlisted-looking 4 included, give
  // mode 3.
  const std::pair<const char*, int> modes[] = {{"0", 1}, {"1", 3}, {"2", 3}, {"3", 5}, {"4", 3}};
  for (const auto& [emulation, mode] : modes)
    EXPECT_EQ(ParseDoor32(Door32("2", "7", "45", emulation)).caller.GraphicsMode, mode) << emulation;
}

// Whose name is the player's: the drop file's real-name field (the default) or, with
// DROPALIAS, its alias field where the format has one.  A field left empty gives the other.
TEST(DropNameTest, RealNameOrAliasField) {
  std::vector<std::string> door32 = {"2",  "7", "38400", "Synchronet 3.20a", "12", "Ed Wood", "Eddie", "100",
                                     "60", "1", "1"};
  // The copies are taken from the complete record first, and each then loses one name. Two blanks
  // count as an empty field just as an empty string does.
  std::vector<std::string> door32NoAlias = door32, door32NoReal = door32;
  door32NoAlias[6] = "";
  door32NoReal[5] = "  ";
  std::vector<std::string> doorSys(52, "");
  doorSys[0] = "COM1:";
  doorSys[9] = "Ed Wood";
  doorSys[35] = " Eddie V ";
  std::vector<std::string> doorSysShort(doorSys.begin(), doorSys.begin() + 31);  // the 31-line form
  std::vector<std::string> dorinfo = {"BOARD", "SYS", "OP", "COM1", "19200 BAUD,N,8,1", "0", "ED", "WOOD"};
  struct Case {
    const char* name;
    uint8_t type;
    std::vector<std::string> lines;
    bool alias;
    const char* first;
    const char* last;
  };
  const Case cases[] = {
      {"DOOR32.SYS real name", kDropDoor32, door32, false, "ED", "WOOD"},
      {"DOOR32.SYS alias, line 7", kDropDoor32, door32, true, "EDDIE", ""},
      {"DOOR32.SYS alias missing", kDropDoor32, door32NoAlias, true, "ED", "WOOD"},
      {"DOOR32.SYS real name missing", kDropDoor32, door32NoReal, false, "EDDIE", ""},
      {"DOOR.SYS real name, line 10", kDropDoorSys, doorSys, false, "ED", "WOOD"},
      {"DOOR.SYS alias, line 36", kDropDoorSys, doorSys, true, "EDDIE", "V"},
      {"DOOR.SYS of 31 lines has no alias", kDropDoorSys, doorSysShort, true, "ED", "WOOD"},
      {"DORINFO has no alias field", kDropRbbs, dorinfo, true, "ED", "WOOD"},
  };
  for (const Case& c : cases) {
    DoorConfig config;
    config.nameFromAlias = c.alias;
    Parsed p = Parse(c.type, Crlf(c.lines), config);
    EXPECT_EQ(p.caller.FirstName, c.first) << c.name;
    EXPECT_EQ(p.caller.LastName, c.last) << c.name;
  }
}

// The node number has no effect on this name, in contrast to the DORINFO files below.
TEST(Door32SysTest, TypeNameAndErrorText) {
  EXPECT_EQ(DropFileName(kDropDoor32, 4), "DOOR32.SYS");
  EXPECT_EQ(DropFileError(kDropDoor32, 4), "Cannot load DOOR32.SYS");
}

// Lines missing from the end read as empty instead of failing the parse: no name, 0 minutes and
// graphics mode 1.
TEST(DoorSysTest, ShortFileGivesEmptyValues) {
  Parsed p = Parse(kDropDoorSys, "COM1:\r\n");
  EXPECT_EQ(p.caller.FirstName, "");
  EXPECT_EQ(p.caller.MinutesLeft, 0);
  EXPECT_EQ(p.caller.GraphicsMode, 1);
}

// The blanks between later words are removed, and each part is cut to 31 characters. The variables
// are used again on purpose: CHER must clear the QPUBLIC left in last by the call before.
TEST(DropNameTest, FirstWordThenTheRestRunTogether) {
  std::string first, last;
  SplitName("JOHN Q PUBLIC", first, last);
  EXPECT_EQ(first, "JOHN");
  EXPECT_EQ(last, "QPUBLIC");
  SplitName("CHER", first, last);
  EXPECT_EQ(first, "CHER");
  EXPECT_EQ(last, "");
  SplitName(std::string(40, 'A') + " " + std::string(40, 'B'), first, last);
  EXPECT_EQ(first.size(), 31u);
  EXPECT_EQ(last.size(), 31u);
}

std::vector<std::string> Dorinfo(const std::string& port, const std::string& speed, const std::string& graphics) {
  return {"THE PIN PALACE", "JOE", "SYSOP", port, speed, "0", "Jane", "Doe", "Springfield", graphics, "100", "75"};
}

// The same number means different things by type: "1" is mode 2 for kDropRbbs but 3 for
// kDropQuick, and "0" is 1 or 2. AnsiFlagIsOne gives kDropRbbs the mode 3 reading of "1".
TEST(DorinfoTest, GraphicsByBoardType) {
  struct Case {
    const char* name;
    uint8_t type;
    bool colour1;
    const char* value;
    int mode;
  };
  const Case cases[] = {
      {"RbbsPlain", kDropRbbs, false, "0", 1},      {"RbbsColour", kDropRbbs, false, "1", 2},
      {"RbbsAnsi", kDropRbbs, false, "2", 3},       {"RbbsColour1", kDropRbbs, true, "1", 3},
      {"QuickAnsi", kDropQuick, false, "1", 3},     {"QuickPlain", kDropQuick, false, "0", 2},
      {"PaddedNumber", kDropRbbs, false, " 2 ", 3},
  };
  for (const Case& c : cases) {
    DoorConfig config;
    config.AnsiFlagIsOne = c.colour1;
    Parsed p = Parse(c.type, Crlf(Dorinfo("COM1", "19200 BAUD,N,8,1", c.value)), config);
    EXPECT_EQ(p.caller.GraphicsMode, c.mode) << c.name;
  }
}

// The speed is the number at the start of its line; the text after it is ignored. Port 0, speed 0
// or the word local instead of a speed is each enough to make the session local.
TEST(DorinfoTest, PortSpeedNameAndTime) {
  Parsed p = Parse(kDropRbbs, Crlf(Dorinfo("COM2", "19200 BAUD,N,8,1", "2")));
  EXPECT_EQ(p.config.ComPort, 2);
  EXPECT_EQ(p.caller.Baud, 19200);
  EXPECT_EQ(p.caller.ConnectSpeed, 19200);
  EXPECT_FALSE(p.caller.LocalSession);
  EXPECT_EQ(p.caller.FirstName, "JANE");
  EXPECT_EQ(p.caller.LastName, "DOE");
  EXPECT_EQ(p.caller.MinutesLeft, 75);
  EXPECT_TRUE(Parse(kDropRbbs, Crlf(Dorinfo("COM0", "19200 BAUD", "2"))).caller.LocalSession);
  EXPECT_TRUE(Parse(kDropRbbs, Crlf(Dorinfo("COM1", "0 BAUD", "2"))).caller.LocalSession);
  EXPECT_TRUE(Parse(kDropRbbs, Crlf(Dorinfo("COM1", "local baud", "2"))).caller.LocalSession);
}

// One character has to hold the node: 1 to 9 are digits, then 10 is A, 12 is C and 35 is Z.
TEST(DorinfoTest, NodeNamesInBaseThirtySix) {
  EXPECT_EQ(DropFileName(kDropRbbs, 3), "DORINFO3.DEF");
  EXPECT_EQ(DropFileName(kDropQuick, 12), "DORINFOC.DEF");
  EXPECT_EQ(DropFileName(kDropRbbs, 10), "DORINFOA.DEF");
  EXPECT_EQ(DropFileName(kDropRbbs, 35), "DORINFOZ.DEF");
  EXPECT_EQ(DropFileError(kDropRbbs, 12), "Can't open DORINFOC.DEF");
}

std::vector<std::string> Chain(const std::string& seconds) {
  std::vector<std::string> l(23, "");
  l[1] = "Mary Ann Smith";
  l[13] = "1";
  l[14] = "1";
  l[15] = seconds;
  l[19] = "2400";
  l[20] = "2";
  l[21] = "Lucky Strike BBS";
  l[22] = "Big Al Jones";
  return l;
}

TEST(ChainTxtTest, SecondsLeftInTheirSeveralForms) {
  struct Case {
    const char* name;
    const char* seconds;
    int minutes;
  };
  const Case cases[] = {
      {"TwoBlanksAndDecimals", "  3600.00", 60},
      {"RoundsDown", "150.75", 2},
      {"BareInteger", "2700", 45},
      {"OneDecimal", "3600.0", 60},
      {"Unreadable", "lots", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Parse(kDropWwiv, Crlf(Chain(c.seconds))).caller.MinutesLeft, c.minutes) << c.name;
}

// This format also supplies the board and sysop names, which overwrite the configuration. The
// sysop is split like the caller but keeps its letter case: "AlJones" against "ANNSMITH".
TEST(ChainTxtTest, ReplacesBoardAndSysopNames) {
  Parsed p = Parse(kDropWwiv, Crlf(Chain("600.00")));
  EXPECT_EQ(p.caller.FirstName, "MARY");
  EXPECT_EQ(p.caller.LastName, "ANNSMITH");
  EXPECT_EQ(p.caller.GraphicsMode, 3);
  EXPECT_FALSE(p.caller.LocalSession);
  EXPECT_EQ(p.caller.Baud, 2400);
  EXPECT_EQ(p.config.ComPort, 2);
  EXPECT_EQ(p.config.BbsName, "Lucky Strike BBS");
  EXPECT_EQ(p.config.SysopFirst, "Big");
  EXPECT_EQ(p.config.SysopLast, "AlJones");
  auto local = Chain("600.00");
  local[13] = "0";
  local[14] = "0";
  p = Parse(kDropWwiv, Crlf(local));
  EXPECT_TRUE(p.caller.LocalSession);
  EXPECT_EQ(p.caller.GraphicsMode, 1);
}

TEST(InfoBbsTest, Fields) {
  Parsed p = Parse(kDropPhoenix, Crlf({"Ann Lee", "9600", "3", "", "false", "", "33", "TRUE"}));
  EXPECT_EQ(p.caller.FirstName, "ANN");
  EXPECT_EQ(p.caller.Baud, 9600);
  EXPECT_EQ(p.config.ComPort, 3);
  EXPECT_FALSE(p.caller.LocalSession);
  EXPECT_EQ(p.caller.MinutesLeft, 33);
  EXPECT_EQ(p.caller.GraphicsMode, 3);
  p = Parse(kDropPhoenix, Crlf({"Ann Lee", "9600", "3", "", "True", "", "33", "true"}));
  EXPECT_TRUE(p.caller.LocalSession);
  EXPECT_EQ(p.caller.GraphicsMode, 1);  // only an exact TRUE is ANSI
}

// Name, time, graphics, local or remote, port and speed are picked from a file of 31 lines by
// position, so the empty lines between them matter. The word LOCAL alone makes the session local,
// although port and speed are still given.
TEST(CallinfoBbsTest, Fields) {
  std::vector<std::string> l(31, "");
  l[0] = "Bo Didd Ley";
  l[4] = "50";
  l[5] = "color";
  l[27] = "remote";
  l[28] = "COM4";
  l[30] = "14400";
  Parsed p = Parse(kDropDorinfo1, Crlf(l));
  EXPECT_EQ(p.caller.LastName, "DIDDLEY");
  EXPECT_EQ(p.caller.MinutesLeft, 50);
  EXPECT_EQ(p.caller.GraphicsMode, 3);
  EXPECT_FALSE(p.caller.LocalSession);
  EXPECT_EQ(p.config.ComPort, 4);
  EXPECT_EQ(p.caller.ConnectSpeed, 14400);
  l[27] = "LOCAL";
  EXPECT_TRUE(Parse(kDropDorinfo1, Crlf(l)).caller.LocalSession);
}

TEST(SfdoorsDatTest, PortDecidesLocal) {
  std::vector<std::string> l = {"7", "sam spade", "", "", "0", "1", "20", "", "", "true"};
  Parsed p = Parse(kDropSpitfire, Crlf(l));
  EXPECT_EQ(p.caller.FirstName, "SAM");
  EXPECT_FALSE(p.caller.LocalSession);  // the port line replaces the speed line's verdict
  EXPECT_EQ(p.caller.MinutesLeft, 20);
  EXPECT_EQ(p.caller.GraphicsMode, 3);
  l[5] = "0";
  EXPECT_TRUE(Parse(kDropSpitfire, Crlf(l)).caller.LocalSession);
}

TEST(JumperDatTest, GraphicsFromTwoLines) {
  // The two graphics lines are independent flags. TRUE on the last line gives mode 3, TRUE only on
  // the line before it gives 2, and neither gives 1.
  auto make = [](const char* colour, const char* ansi) {
    std::vector<std::string> l(16, "");
    l[4] = "Pat";
    l[5] = "O Brien";
    l[7] = "40";
    l[8] = "1";
    l[9] = "2400";
    l[14] = colour;
    l[15] = ansi;
    return Crlf(l);
  };
  Parsed p = Parse(kDrop2am, make("FALSE", "TRUE"));
  EXPECT_EQ(p.caller.FirstName, "PAT");
  EXPECT_EQ(p.caller.LastName, "O BRIEN");  // the whole line
  EXPECT_EQ(p.caller.GraphicsMode, 3);
  EXPECT_FALSE(p.caller.LocalSession);
  EXPECT_EQ(Parse(kDrop2am, make("TRUE", "FALSE")).caller.GraphicsMode, 2);
  EXPECT_EQ(Parse(kDrop2am, make("FALSE", "FALSE")).caller.GraphicsMode, 1);
}

// The last line is the locked speed and becomes Baud, while the line before it is the speed of the
// connection. A locked speed of 0 makes the session local even with port 2 and a connection at
// 28800.
TEST(TribbsSysTest, NodeAndLockedSpeed) {
  std::vector<std::string> l(14, "");
  l[1] = "lee van cleef";
  l[5] = "Y";
  l[6] = "25";
  l[10] = "0";
  l[11] = "2";
  l[12] = "28800";
  l[13] = "57600";
  Parsed p = Parse(kDropTribbs, Crlf(l));
  EXPECT_EQ(p.config.NodeNumber, 1);  // node 0 counts as 1
  EXPECT_EQ(p.config.ComPort, 2);
  EXPECT_EQ(p.config.LockedBaud, 57600);
  EXPECT_EQ(p.caller.Baud, 57600);
  EXPECT_EQ(p.caller.ConnectSpeed, 28800);
  EXPECT_EQ(p.caller.GraphicsMode, 3);
  EXPECT_EQ(p.caller.LastName, "VANCLEEF");
  EXPECT_FALSE(p.caller.LocalSession);
  l[13] = "0";
  EXPECT_TRUE(Parse(kDropTribbs, Crlf(l)).caller.LocalSession);
}

// In this Microsoft binary format the last byte is the exponent and the top bit of the third byte
// the sign. An exponent of 0 means zero whatever the other bytes hold, which the zero row proves
// with a non-zero mantissa. Ten is 0.625 times 2 to the power 4.
TEST(MbfTest, ExactValues) {
  const uint8_t one[4] = {0, 0, 0, 0x81}, half[4] = {0, 0, 0, 0x80}, minusOne[4] = {0, 0, 0x80, 0x81},
                ten[4] = {0, 0, 0x20, 0x84}, zero[4] = {0x12, 0x34, 0x56, 0}, big[4] = {0, 0xA0, 0x0C, 0x8F};
  EXPECT_EQ(MbfToDouble(one), 1.0);
  EXPECT_EQ(MbfToDouble(half), 0.5);
  EXPECT_EQ(MbfToDouble(minusOne), -1.0);
  EXPECT_EQ(MbfToDouble(ten), 10.0);
  EXPECT_EQ(MbfToDouble(zero), 0.0);
  EXPECT_EQ(MbfToDouble(big), 18000.0);
}

// A PCBoard 12 record: speed at 10, name at 14, graphics at 57, three MBF times at 72.
std::string Pcb12(const std::string& speed, const std::string& name, char graphics, const std::string& t72,
                  const std::string& t76, const std::string& t80) {
  std::string r(128, ' ');
  r.replace(10, speed.size(), speed);
  // The name must be at most 25 characters, or the padding length would wrap around. The padding
  // is NUL, not blank, so that a parser which keeps it shows up in the name comparison.
  std::string n = name + std::string(25 - name.size(), '\0');
  r.replace(14, 25, n);
  r[57] = graphics;
  // Each time must be exactly 4 bytes long; any other size would shift the rest and change the
  // record's length of 128.
  r.replace(72, 4, t72);
  r.replace(76, 4, t76);
  r.replace(80, 4, t80);
  return r;
}
// The lengths are given because these values contain NUL bytes, at which a plain C string would
// end.
const std::string k3600("\x00\x00\x61\x8C", 4), k1800("\x00\x00\x61\x8B", 4), k90("\x00\x00\x34\x87", 4),
    k18000("\x00\xA0\x0C\x8F", 4), kZero(4, '\0');

// The first two times add up and the third is taken off: 3600 and 1800 seconds give 90 minutes,
// and 3600 less 1800 gives 30. Unlike the text formats this one rounds, so 90 seconds become 2
// minutes. 18000 seconds would be 300 minutes but stop at 255.
TEST(Pcboard12Test, SpeedNameAndMinutes) {
  Parsed p = Parse(kDropPcb12, Pcb12("19", "JOHN PUBLIC", '1', k3600, k1800, kZero));
  EXPECT_EQ(p.caller.Baud, 19200);
  EXPECT_FALSE(p.caller.LocalSession);
  EXPECT_EQ(p.caller.FirstName, "JOHN");
  EXPECT_EQ(p.caller.LastName, "PUBLIC");  // no NULs from the padding
  EXPECT_EQ(p.caller.GraphicsMode, 3);
  EXPECT_EQ(p.caller.MinutesLeft, 90);
  EXPECT_EQ(Parse(kDropPcb12, Pcb12("12", "A B", '0', k90, kZero, kZero)).caller.MinutesLeft, 2);  // 1.5 rounds up
  EXPECT_EQ(Parse(kDropPcb12, Pcb12("24", "A B", '0', k18000, kZero, kZero)).caller.MinutesLeft, 255);
  EXPECT_EQ(Parse(kDropPcb12, Pcb12("12", "A B", '0', k3600, kZero, k1800)).caller.MinutesLeft, 30);
  EXPECT_EQ(Parse(kDropPcb12, Pcb12("24", "A", '0', kZero, kZero, kZero)).caller.GraphicsMode, 1);
}

TEST(Pcboard12Test, SpeedCodes) {
  const std::pair<const char*, int> cases[] = {{"12", 1200},  {"24", 2400}, {"48", 4800}, {"96", 9600},
                                               {"19", 19200}, {"38", 300},  {"L ", 0}};
  // The code stands for the speed without its last digits, as in 24 for 2400. An L in place of a
  // number gives speed 0 and a local session.
  for (auto [code, bps] : cases) {
    Parsed p = Parse(kDropPcb12, Pcb12(code, "A B", '1', kZero, kZero, kZero));
    EXPECT_EQ(p.caller.Baud, bps) << code;
    EXPECT_EQ(p.caller.LocalSession, code[0] == 'L') << code;
  }
}

// A PCBoard 14/15 record.
std::string Pcb14(char ansi, const std::string& speed, const std::string& first, const std::string& full, int minutes,
                  char port, uint8_t flags) {
  std::string r(128, ' ');
  r[11] = ansi;
  // Padding first and cutting afterwards gives each field its exact width for short and long input
  // alike, so the offsets after it stay right. The speed is filled with blanks, the names with
  // NULs.
  r.replace(13, 5, (speed + "     ").substr(0, 5));
  r.replace(25, 15, (first + std::string(15, '\0')).substr(0, 15));
  r.replace(84, 25, (full + std::string(25, '\0')).substr(0, 25));
  // The minutes are two bytes, low byte first: 300 is stored as 0x2C, 0x01.
  r[109] = static_cast<char>(minutes & 0xFF);
  r[110] = static_cast<char>((minutes >> 8) & 0xFF);
  r[125] = port;
  r[127] = static_cast<char>(flags);
  return r;
}

// The first name comes from its own field, without the leading blanks, and the last name from the
// full name. 300 minutes pass here, so the limit of 255 belongs to the older record. Flag value 2
// changes the mode to 5 for kDropPcb15 alone.
TEST(Pcboard14Test, Fields) {
  Parsed p = Parse(kDropPcb14, Pcb14('Y', "14400", "  BETTY", "BETTY RUBBLE", 300, '2', 2));
  EXPECT_EQ(p.caller.GraphicsMode, 3);  // the RIP flag counts for PCB15 only
  EXPECT_EQ(p.caller.Baud, 14400);
  EXPECT_EQ(p.caller.FirstName, "BETTY");
  EXPECT_EQ(p.caller.LastName, "RUBBLE");
  EXPECT_EQ(p.caller.MinutesLeft, 300);
  EXPECT_EQ(p.config.ComPort, 2);
  EXPECT_FALSE(p.caller.LocalSession);
  EXPECT_EQ(Parse(kDropPcb15, Pcb14('Y', "14400", "B", "B R", 1, '2', 2)).caller.GraphicsMode, 5);
  EXPECT_EQ(Parse(kDropPcb15, Pcb14('N', "14400", "B", "B R", 1, '2', 0)).caller.GraphicsMode, 1);
}

TEST(Pcboard14Test, NoSpeedOrPortIsLocal) {
  std::string local = Pcb14('Y', "0", "B", "B R", 1, '2', 0);
  // Written straight after the five bytes of the speed field, over blanks that Pcb14 leaves there.
  local.replace(18, 5, "Local");
  Parsed p = Parse(kDropPcb14, local);
  EXPECT_TRUE(p.caller.LocalSession);
  EXPECT_EQ(p.config.ComPort, 0);  // a speed of 0 drops the port
  EXPECT_TRUE(Parse(kDropPcb14, Pcb14('Y', "2400", "B", "B R", 1, '0', 0)).caller.LocalSession);
}

// A record needs 128 bytes. Unlike the text formats, where missing lines read as empty, one byte
// less makes the parse fail.
TEST(PcboardTest, ShortRecordIsAnError) {
  DoorConfig config;
  CallerInfo caller;
  EXPECT_FALSE(ParseDropFile(kDropPcb12, std::string(127, ' '), config, caller));
  EXPECT_FALSE(ParseDropFile(kDropPcb15, "", config, caller));
}

class ReadDropFileTest : public DoorFixture {
 protected:
  // Files written here are found by ReadDropFile through relative paths, with or without a
  // DropFilePath in front.
  ScratchDir dir;
};

// The file on disk is in lower case while the door looks for DOOR.SYS, so the lookup must not
// depend on case. The 200 minutes in the file are cut to the 90 allowed.
TEST_F(ReadDropFileTest, FindsTheBoardsSpellingUnderThePath) {
  dir.Write("node1/door.sys",
            test::DoorSys({.port = "COM0:", .name = "Ed Wood", .minutes = "200", .graphics = "NG", .end = "\n"}));
  Config().DropFileType = kDropDoorSys;
  Config().DropFilePath = "node1/";
  Config().MaxMinutes = 90;
  ReadDropFile();
  EXPECT_EQ(Caller().FirstName, "ED");
  EXPECT_EQ(Caller().MinutesLeft, 90);
  EXPECT_TRUE(Session().LocalSession);
  EXPECT_FALSE(Session().AnsiCaller);
  EXPECT_NE(LocalScreen().Text().find("Opening \"DOOR.SYS\"."), std::string::npos);
}

// There is no file and no key is queued, so the name and the 120 minutes must come from the door
// itself.
TEST_F(ReadDropFileTest, MaintenanceSessionAsksNothing) {
  Config().DropFileType = kDropMaintenance;
  ReadDropFile();
  EXPECT_EQ(Caller().FirstName, "SYSTEM");
  EXPECT_EQ(Caller().LastName, "MAINTENANCE");
  EXPECT_EQ(Caller().MinutesLeft, 120);
  EXPECT_TRUE(Session().LocalSession);
  EXPECT_TRUE(Session().AnsiCaller);
}

void TypeLocally(QueueKeyboard& keyboard, const std::string& keys) {
  // Going through unsigned char keeps bytes of 0x80 and above positive; a signed char would turn
  // them into negative key codes.
  for (char c : keys) keyboard.keys.push_back(static_cast<unsigned char>(c));
}

TEST_F(ReadDropFileTest, LocalLogonTakesATypedName) {
  SetControlDefaults(Config());
  Config().DropFileType = kDropLocal;
  DoorCommandLine().firstNumber = 3;
  // The backspace removes the first o, which is then typed again, and the double blank must not
  // leave an empty word in the name. The Enter ends the input.
  TypeLocally(keyboard, "jo\bohn q  public\r");
  ReadDropFile();
  EXPECT_EQ(Caller().FirstName, "JOHN");
  EXPECT_EQ(Caller().LastName, "QPUBLIC");
  EXPECT_EQ(Caller().MinutesLeft, 120);
  EXPECT_EQ(Caller().GraphicsMode, 3);
  EXPECT_EQ(Config().NodeNumber, 3);
  EXPECT_TRUE(Session().LocalSession);
  const Screen& s = LocalScreen();
  // The frame is 33 columns wide: a corner, 31 line characters and a corner, given as single bytes
  // of the DOS character set.
  EXPECT_EQ(s.RowText(2).substr(0, 33), "\xDA" + std::string(31, '\xC4') + "\xBF");
  EXPECT_EQ(s.RowText(3).substr(0, 33), "\xB3          Local Logon          \xB3");
  EXPECT_EQ(s.RowText(6).substr(0, 55), "Please enter your name below (or leave blank for The Sy");
  EXPECT_EQ(s.RowText(7).substr(0, 15), ">john q  public");
  EXPECT_EQ(Sent(), "");  // the logon is the sysop's, not the caller's
}

// The sysop's terminal may send BS or DEL for Backspace; the logon's line takes both.
TEST_F(ReadDropFileTest, LocalLogonLineTakesBsAndDelAsBackspace) {
  for (char backspace : {'\b', '\x7f'}) {
    // Each round needs an empty screen with the cursor at the top, because the text is looked for
    // on row 1.
    LocalConsole() = Console{};
    TypeLocally(keyboard, std::string("bsX") + backspace + "Y\r");
    EXPECT_EQ(ReadLocalLine(60), "bsY") << static_cast<int>(backspace);
    // The blank in the fourth column shows that the backspace itself was not drawn as a character.
    EXPECT_EQ(LocalScreen().RowText(1).substr(0, 4), "bsY ") << static_cast<int>(backspace);
  }
}

TEST_F(ReadDropFileTest, LocalLogonAsksForAMissingLastName) {
  Config().DropFileType = kDropLocal;
  // LF must end the first answer as CR does. One word gives no last name, so a second question
  // follows, and its answer is run together to VANDYKE.
  TypeLocally(keyboard, "cher\nvan dyke\r");  // the first Enter typed ahead, as LF
  ReadDropFile();
  EXPECT_EQ(Caller().FirstName, "CHER");
  EXPECT_EQ(Caller().LastName, "VANDYKE");
  EXPECT_NE(LocalScreen().Text().find("Please enter your last name:"), std::string::npos);
}

TEST_F(ReadDropFileTest, LocalLogonEmptyAnswerIsTheSysop) {
  SetControlDefaults(Config());
  Config().SysopFirst = "Big";
  Config().SysopLast = "Al";
  Config().DropFileType = kDropLocal;
  // The 0 marks an extended key and must swallow the 59 after it. Taken alone, 59 is a semicolon
  // and would make the answer non-empty.
  keyboard.keys = {0, 59, '\r'};  // F1 is no text
  ReadDropFile();
  EXPECT_EQ(Caller().FirstName, "BIG");
  EXPECT_EQ(Caller().LastName, "AL");
}

TEST_F(ReadDropFileTest, LocalLogonWithoutKeyboardIsTheSysop) {
  // With no keyboard installed the logon must not wait for a key. It falls back to the sysop name
  // set by SetControlDefaults, whose first word is The.
  SetLocalKeyboard(nullptr);
  SetControlDefaults(Config());
  Config().DropFileType = kDropLocal;
  ReadDropFile();
  EXPECT_EQ(Caller().FirstName, "THE");
}

using ReadDropFileDeathTest = ReadDropFileTest;

// EXPECT_EXIT runs the call in a child process, so the test goes on and can try a second type. The
// exit code is 0 even though an error is reported; the message is a regular expression, hence the
// escaped dots.
TEST_F(ReadDropFileDeathTest, MissingFileEndsWithItsReport) {
  Config().DropFileType = kDropDoorSys;
  EXPECT_EXIT(ReadDropFile(), ::testing::ExitedWithCode(0), "ERROR: Cannot load DOOR.SYS");
  Config().DropFileType = kDropPcb15;
  EXPECT_EXIT(ReadDropFile(), ::testing::ExitedWithCode(0),
              "ERROR: \\.\\.\\. Unable to open pcboard.sys file\\.\\.\\.");
}

TEST_F(ReadDropFileDeathTest, TruncatedRecordIsAReadError) {
  // 100 bytes are fewer than the 128 of a record. The file is found, so the report must be a read
  // error and not a failure to open.
  dir.Write("PCBOARD.SYS", std::string(100, ' '));
  Config().DropFileType = kDropPcb12;
  EXPECT_EXIT(ReadDropFile(), ::testing::ExitedWithCode(0), "ERROR: Read error in PCBOARD.SYS");
}

}  // namespace
}  // namespace lnr::test

namespace lnr::test {
namespace {

TEST(ExamplesTest, SampleFilesReadAsDocumented) {
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(std::string(LNR_SOURCE_DIR) + "/examples/DOOR.SYS", bytes).Ok());
  Parsed p = Parse(kDropDoorSys, bytes);
  EXPECT_EQ(p.caller.FirstName, "ED");
  EXPECT_EQ(p.caller.LastName, "WOOD");
  EXPECT_EQ(p.caller.MinutesLeft, 60);
  EXPECT_EQ(p.config.ComPort, 1);
  EXPECT_EQ(p.caller.GraphicsMode, 3);

  // A socket door's DOOR32.SYS (descriptor 5 is no socket here, so it reads as stdin/stdout).
  ASSERT_TRUE(ReadFileBytes(std::string(LNR_SOURCE_DIR) + "/examples/DOOR32.SYS", bytes).Ok());
  // kProbe is used here too, so descriptor 5 counts as closed even if the test process has
  // something open under that number.
  Parsed d = ParseDoor32(bytes);
  EXPECT_EQ(d.caller.FirstName, "ED");
  EXPECT_EQ(d.caller.MinutesLeft, 60);
  EXPECT_FALSE(d.caller.LocalSession);
  EXPECT_EQ(d.config.NodeNumber, 1);

  std::vector<std::string> lines;
  ASSERT_TRUE(ReadTextLines(std::string(LNR_SOURCE_DIR) + "/examples/LNROLL.CTL", lines).Ok());
  DoorConfig c;
  // The defaults come first because the control lines are applied on top of them; a setting the
  // file does not mention keeps its default.
  SetControlDefaults(c);
  EXPECT_EQ(ApplyControlLines(lines, c), ControlStatus::Ok);
  EXPECT_EQ(c.DropFileType, kDropLocal);
  EXPECT_EQ(c.BbsName, "The Pin Palace");
  EXPECT_FALSE(c.Fossil);
}

}  // namespace
}  // namespace lnr::test
