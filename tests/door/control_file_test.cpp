/*
 * Checks how control file text becomes a DoorConfig, at three depths: the table of key names,
 * lines applied in memory, and whole files read through ReadControlFile. The last of these also
 * takes in the switches held in DoorCommandLine(), which must be set before the read because they
 * choose the file and compete with its lines. Config(), Session() and the command line are shared
 * by the whole program, so the tests set or reset what they depend on. Two further tests check
 * where an error report may appear.
 */
#include "door/control_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "door/command_line.h"
#include "door/control_syntax.h"
#include "door/error_report.h"
#include "door/local/console.h"
#include "door_fixture.h"
#include "support/scratch_dir.h"

namespace lnr::test {
namespace {

// Starts from fresh defaults, so no call sees the effect of another. Without a second argument the
// lines must also be accepted with status Ok, which means the table rows for unknown keys check
// that such lines are tolerated and not just without effect.
DoorConfig Read(const std::vector<std::string>& lines, ControlStatus expect = ControlStatus::Ok) {
  DoorConfig c;
  SetControlDefaults(c);
  EXPECT_EQ(ApplyControlLines(lines, c), expect);
  return c;
}

// The name doubles as the test's name in googletest, so it must be unique and made of letters and
// digits. The check is a function, so one row can look at several fields, including one that must
// stay unchanged.
struct LineCase {
  const char* name;
  std::string line;
  std::function<bool(const DoorConfig&)> holds;
};
// A failing case is named in the message, not shown as its bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ControlLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ControlLineTest, HasItsEffect) {
  const LineCase& c = GetParam();
  EXPECT_TRUE(c.holds(Read({c.line}))) << "line: " << c.line;
}

// Rows that expect no effect compare the whole config with this one, so a stray change to any
// field that the comparison covers fails them.
const DoorConfig kDefaults = [] {
  DoorConfig c;
  SetControlDefaults(c);
  return c;
}();

// Limits differ by key: GAMES 123 keeps "12", a sysop name 31 characters, a league board 30 and
// the JSON path 80. Numbers do not fall back to the default: MAXTIME abc gives 0, not 999, and
// 70000 stops at 65535. The port address is hexadecimal but its IRQ is decimal, so 15 stays 15. A
// semicolon as first or second character disables the line, while one later on ends a value. Only
// blanks separate words, so "PINS\tY" is one unknown key.
INSTANTIATE_TEST_SUITE_P(
    Table, ControlLineTest,
    ::testing::Values(
        LineCase{"KeysAreCaseInsensitive", "bbstype doorsys", [](auto& c) { return c.DropFileType == kDropDoorSys; }},
        LineCase{"KeywordsAreCaseInsensitive", "BBSTYPE Doorsys",
                 [](auto& c) { return c.DropFileType == kDropDoorSys; }},
        LineCase{"TwoAm", "BBSTYPE 2AM", [](auto& c) { return c.DropFileType == kDrop2am; }},
        LineCase{"BlanksThenSemicolonIsAnUnknownKey", "  ; comment", [](auto& c) { return c == kDefaults; }},
        LineCase{"SemicolonInsideKey", "ab;c 5", [](auto& c) { return c == kDefaults; }},
        LineCase{"SecondCharacterSemicolon", "a;b 5", [](auto& c) { return c == kDefaults; }},
        LineCase{"CommentLine", ";x 5", [](auto& c) { return c == kDefaults; }},
        LineCase{"CommentedSecondCharacter", "M;AXTIME 5", [](auto& c) { return c.MaxMinutes == 999; }},
        LineCase{"StraightLowerY", "STRAIGHT y", [](auto& c) { return c.StraightAllowed; }},
        LineCase{"StraightYes", "STRAIGHT Yes", [](auto& c) { return c.StraightAllowed; }},
        LineCase{"StraightNo", "STRAIGHT No", [](auto& c) { return !c.StraightAllowed; }},
        LineCase{"NameFromTheAliasField", "dropalias y", [](auto& c) { return c.NameFromAlias && !c.AliasAllowed; }},
        LineCase{"NameFromTheRealNameField", "DROPALIAS No", [](auto& c) { return c == kDefaults; }},
        LineCase{"CommentsOff", "COMMENTS n", [](auto& c) { return !c.CommentaryOn; }},
        LineCase{"CommentsBare", "COMMENTS", [](auto& c) { return c.CommentaryOn; }},
        LineCase{"PortWithIrq", "PORT2 2F8 3", [](auto& c) { return c.PortBase[2] == 0x2F8 && c.PortIrq[2] == 3; }},
        LineCase{"PortWithoutIrq", "PORT2 2F8", [](auto& c) { return c.PortBase[2] == 0x2F8 && c.PortIrq[2] == 0; }},
        LineCase{"PortLowerHex", "port3 3e8 15", [](auto& c) { return c.PortBase[3] == 0x3E8 && c.PortIrq[3] == 15; }},
        LineCase{"GamesCutToTwo", "GAMES 123", [](auto& c) { return c.GamesPerDay == "12"; }},
        LineCase{"MaxTimeUnreadable", "MAXTIME abc", [](auto& c) { return c.MaxMinutes == 0; }},
        LineCase{"MaxTimeBeyondSixteenBits", "MAXTIME 70000", [](auto& c) { return c.MaxMinutes == 65535; }},
        LineCase{"BbsNameCommentCut", "BBSNAME The Pin Palace ; our board",
                 [](auto& c) { return c.BbsName == "The Pin Palace"; }},
        LineCase{"SysopNameKeepsCaseAndIsCut", "SYSOPFIRST " + std::string(40, 'x'),
                 [](auto& c) { return c.SysopFirst == std::string(31, 'x'); }},
        LineCase{"StatusOff", "STATUS off", [](auto& c) { return !c.StatusLineOn; }},
        LineCase{"StatusColours", "STATFORE 14", [](auto& c) { return c.StatusFore == 14 && c.StatusBack == 1; }},
        LineCase{"Fossil", "FOSSIL", [](auto& c) { return c.Fossil && !c.ExtendedFossil; }},
        LineCase{"ExtendedFossilSetsBoth", "xfossil", [](auto& c) { return c.Fossil && c.ExtendedFossil; }},
        LineCase{"Digi", "DIGI", [](auto& c) { return c.DigiBoard; }},
        LineCase{"ColourOne", "COLOR1", [](auto& c) { return c.AnsiFlagIsOne; }},
        LineCase{"ColourNumbers", "COL3 123", [](auto& c) { return c.Colour3 == 12; }},
        LineCase{"IdleOutText", "IDLEOUT 5 ; minutes", [](auto& c) { return c.IdleMinutes == "5"; }},
        LineCase{"BulletinPathKeepsCase", "ANSIBULL /bbs/Text/Bowl.ans",
                 [](auto& c) { return c.AnsiBulletin == "/bbs/Text/Bowl.ans"; }},
        LineCase{"WebBulletinPaths", "HTMLBULL /var/www/Bowl/index.html ; the page",
                 [](auto& c) { return c.HtmlBulletin == "/var/www/Bowl/index.html" && c.JsonBulletin.empty(); }},
        LineCase{"JsonFeedPathCut", "jsonbull " + std::string(90, 'j'),
                 [](auto& c) { return c.JsonBulletin == std::string(80, 'j'); }},
        LineCase{"TabIsPartOfAWord", "PINS\tY", [](auto& c) { return !c.PinStyleOne; }},
        LineCase{"RecognisedWithoutEffect", "LANES Y", [](auto& c) { return c == kDefaults; }},
        LineCase{"Door32", "BBSTYPE door32", [](auto& c) { return c.DropFileType == kDropDoor32; }},
        LineCase{"CharsetUtf8", "CHARSET utf-8", [](auto& c) { return c.Charset == CallerCharset::Utf8; }},
        LineCase{"CharsetCp437", "CHARSET CP437", [](auto& c) { return c.Charset == CallerCharset::Cp437; }},
        LineCase{"CharsetUnknownIsDetected", "CHARSET EBCDIC", [](auto& c) { return c == kDefaults; }},
        LineCase{"LogFileKeepsCase", "LOGFILE logs/Node.log ; per node",
                 [](auto& c) { return c.LogFileName == "logs/Node.log"; }},
        LineCase{"LeagueName", "league Pin Masters ; monthly", [](auto& c) { return c.League == "Pin Masters"; }},
        LineCase{"LeagueBoardCutAt30", "LEAGUEBOARD " + std::string(40, 'b'),
                 [](auto& c) { return c.LeagueBoard == std::string(30, 'b'); }},
        LineCase{"LeagueAddresses", "LEAGUEADDR 2:250/17.3",
                 [](auto& c) { return c.LeagueAddr == "2:250/17.3" && c.LeagueHub.empty(); }},
        LineCase{"LeagueHub", "LEAGUEHUB 2:250/1", [](auto& c) { return c.LeagueHub == "2:250/1"; }},
        LineCase{"LeagueKeyKeepsCase", "LEAGUEKEY Sh4red-Secret",
                 [](auto& c) { return c.LeagueKey == "Sh4red-Secret"; }},
        LineCase{"LeagueDirectories", "LEAGUEOUT /var/spool/binkd/Outbound",
                 [](auto& c) { return c.LeagueOut == "/var/spool/binkd/Outbound"; }},
        LineCase{"LeagueInbound", "LEAGUEIN /var/spool/binkd/inbound",
                 [](auto& c) { return c.LeagueIn == "/var/spool/binkd/inbound"; }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ControlFileTest, DefaultsAreTheStandardBoard) {
  const DoorConfig& c = kDefaults;
  EXPECT_EQ(c.MaxMinutes, 999);
  EXPECT_EQ(c.DropFileType, kDropLocal);
  EXPECT_TRUE(c.StatusLineOn);
  EXPECT_EQ(c.StatusFore, 7);
  EXPECT_EQ(c.StatusBack, 1);
  // The port tables are indexed by the port number itself, 1 to 4, as in the PORT2 rows, which
  // fill element 2.
  EXPECT_EQ(c.PortBase[4], 0x2E8);
  EXPECT_EQ(c.PortIrq[1], 4);
  EXPECT_TRUE(c.CommentaryOn);
  EXPECT_FALSE(c.Fossil);
  EXPECT_FALSE(c.NameFromAlias);  // the drop file's real-name field, as ever
}

// A later N must undo an earlier Y, and a later Y an earlier N. The last line still carries its
// carriage return, which must not spoil the value.
TEST(ControlFileTest, LaterLinesWinAndYesNoIsDecidedAtTheEnd) {
  DoorConfig c = Read({"GAMES 3", "ALIAS Y", "GAMES 5", "ALIAS N", "COMMENTS N", "COMMENTS Y\r"});
  EXPECT_EQ(c.GamesPerDay, "5");
  EXPECT_FALSE(c.AliasAllowed);
  EXPECT_TRUE(c.CommentaryOn);
}

// These two keys refuse a value they do not know, and STATUS also refuses a missing one. That is
// stricter than CHARSET, where an unknown name leaves the default, or COMMENTS, which may stand
// bare.
TEST(ControlFileTest, InvalidValuesStopTheReader) {
  Read({"BBSTYPE FIDO"}, ControlStatus::InvalidParameter);
  Read({"STATUS MAYBE"}, ControlStatus::InvalidParameter);
  Read({"STATUS"}, ControlStatus::InvalidParameter);
}

// The cut comes before the line is split. In the second line the 7 is character 269, so it is gone
// before GAMES is read and the value stays "4". The first name is cut again, to the 71 characters
// a board name may have.
TEST(ControlFileTest, LongLinesAreCutAt255) {
  std::string line = "BBSNAME " + std::string(300, 'b');
  EXPECT_EQ(Read({line}).BbsName, std::string(71, 'b'));
  std::string longComment = "GAMES 4 " + std::string(260, ' ') + "7";
  EXPECT_EQ(Read({longComment}).GamesPerDay, "4");
}

// The suffix is cut to two characters here as well, so the limit does not depend on the switch
// parser having applied it.
TEST(ControlFileTest, NodeSuffixGoesBeforeTheExtension) {
  EXPECT_EQ(ControlFileNameWith("LNROLL.CTL", ""), "LNROLL.CTL");
  EXPECT_EQ(ControlFileNameWith("LNROLL.CTL", "2"), "LNROLL2.CTL");
  EXPECT_EQ(ControlFileNameWith("LNROLL.CTL", "123"), "LNROLL12.CTL");
}

// Zero also stands for failure, so a caller cannot tell a bad word from a written 0. The range is
// 2147483647 either way, and one more gives 0 instead of a clamped value. Leading zeros do not
// count towards that limit. One sign is allowed, and a blank anywhere makes the word invalid.
TEST(ReadDecimalTest, WholeWordOrZero) {
  EXPECT_EQ(ReadDecimal("42"), 42);
  EXPECT_EQ(ReadDecimal("-3"), -3);
  EXPECT_EQ(ReadDecimal("4x"), 0);
  EXPECT_EQ(ReadDecimal(""), 0);
  EXPECT_EQ(ReadDecimal("99999999999"), 0);
  EXPECT_EQ(ReadDecimal("+7"), 7);
  EXPECT_EQ(ReadDecimal("2147483647"), 2147483647L);
  EXPECT_EQ(ReadDecimal("-2147483647"), -2147483647L);
  EXPECT_EQ(ReadDecimal("2147483648"), 0);
  EXPECT_EQ(ReadDecimal("000000000000000000012"), 12);
  EXPECT_EQ(ReadDecimal(" 5"), 0);
  EXPECT_EQ(ReadDecimal("-"), 0);
  EXPECT_EQ(ReadDecimal("+-5"), 0);
}

// Gives each test an empty directory and a command line without switches. The directory is a
// member, so it exists before SetUp runs and outlasts TearDown.
class ControlFileReadTest : public DoorFixture {
 protected:
  void SetUp() override {
    DoorFixture::SetUp();
    DoorCommandLine() = CommandLine{};
  }
  void TearDown() override {
    // The command line outlives the fixture, so switches left in it would reach later tests in the
    // same program.
    DoorCommandLine() = CommandLine{};
    DoorFixture::TearDown();
  }
  ScratchDir dir;
};

// /m3 picks LNROLL3.CTL. Its COMPORT 2 beats /c4, but it has no line for the baud rate, so /b19200
// stands. /L goes the other way and beats the BBSTYPE line.
TEST_F(ControlFileReadTest, LinesOverrideSwitchesAndSessionSwitchesOverrideBbsType) {
  dir.Write("LNROLL3.CTL", "BBSTYPE DOORSYS\r\nCOMPORT 2\r\n");
  DoorCommandLine() = ParseCommandLine({"/m3", "/c4", "/b19200", "/L"});
  ReadControlFile("LNROLL.CTL");
  EXPECT_EQ(Config().ComPort, 2);
  EXPECT_EQ(Config().LockedBaud, 19200);
  EXPECT_EQ(Config().DropFileType, kDropLocal);
  EXPECT_EQ(Config().ControlFileName, "LNROLL3.CTL");
}

// Here the switch beats the line, unlike COMPORT. /U alone means UTF-8, and /Uauto clears the
// file's choice back to Unset.
TEST_F(ControlFileReadTest, CharsetSwitchWinsOverTheSharedFile) {
  dir.Write("LNROLL.CTL", "CHARSET CP437\r\n");
  struct Case {
    std::vector<std::string> args;
    CallerCharset expected;
  };
  const Case cases[] = {
      {{}, CallerCharset::Cp437},         {{"/U"}, CallerCharset::Utf8},      {{"-uutf8"}, CallerCharset::Utf8},
      {{"/Uauto"}, CallerCharset::Unset}, {{"/Ukoi8"}, CallerCharset::Cp437},  // an unknown name changes nothing
  };
  for (const Case& c : cases) {
    DoorCommandLine() = ParseCommandLine(c.args);
    // The file is read again on each pass, so its CP437 is what a pass without a usable switch
    // must end with, whatever the pass before it left.
    ReadControlFile("LNROLL.CTL");
    EXPECT_EQ(Config().Charset, c.expected) << (c.args.empty() ? "" : c.args[0]);
  }
}

TEST_F(ControlFileReadTest, FindsALowerCaseFileAndFallsBack) {
  dir.Write("lnroll.ctl", "GAMES 7\n");
  ReadControlFile("LNROLL.CTL");
  EXPECT_EQ(Config().GamesPerDay, "7");

  // LNROLL7.CTL does not exist, and the result is 9 and not 7: the fallback is Kestrel.ctl, not
  // the file without the suffix, which is still there. The config goes on naming the file that was
  // asked for.
  dir.Write("Kestrel.ctl", "GAMES 9\n");
  DoorCommandLine() = ParseCommandLine({"/M7"});
  ReadControlFile("LNROLL.CTL");
  EXPECT_EQ(Config().GamesPerDay, "9");
  EXPECT_EQ(Config().ControlFileName, "LNROLL7.CTL");
}

// Maintenance overrides the file's BBSTYPE in the same way as the local switch does.
TEST_F(ControlFileReadTest, MaintenanceSwitchWins) {
  dir.Write("LNROLL.CTL", "BBSTYPE PCB15\r\n");
  DoorCommandLine() = ParseCommandLine({"-h"});
  ReadControlFile("LNROLL.CTL");
  EXPECT_EQ(Config().DropFileType, kDropMaintenance);
}

using ControlFileDeathTest = ControlFileReadTest;

// The call ends the process, so googletest runs it in a child and matches what that writes to
// stderr. The scratch directory is empty, so the fallback file is missing too. A suite name ending
// in DeathTest makes googletest run the suite ahead of the others.
TEST_F(ControlFileDeathTest, MissingFileIsReportedLocallyAndEndsWithNonZeroCode) {
  DoorCommandLine() = ParseCommandLine({"/M7"});
  EXPECT_EXIT({ ReadControlFile("LNROLL.CTL"); }, ::testing::ExitedWithCode(1),
              "ERROR: Configuration file, LNROLL7.CTL, is missing!\n.*ERROR: Expecting it in: /");
}

TEST_F(ControlFileReadTest, ErrorReportIsForTheSysopOnly) {
  DoorErrorReport("Invalid parameter");
  EXPECT_EQ(Sent(), "");
  // The 25 characters include the blank after the text, which shows that the message ends there.
  EXPECT_EQ(LocalScreen().RowText(1).substr(0, 25), "ERROR: Invalid parameter ");
  EXPECT_EQ(LocalConsole().bells, 4u);
  // The pause that leaves the sysop time to read is counted on the fixture's clock.
  EXPECT_EQ(clock.slept, 2000);
}

// At start-up, before the drop file says where the caller is, a board's stdin and stdout may
// be the caller's socket, and stderr with them: the report stays off it, yet reaches a stderr
// of its own.
TEST_F(ControlFileReadTest, ErrorReportStaysOffTheCallersLineOnStderr) {
  const std::pair<const char*, bool> cases[] = {{"stdin, stdout and stderr one socket", false},
                                                {"stderr a socket of its own", true}};
  for (const auto& [name, ownStderr] : cases) {
    Session() = DoorSession{};  // as at start-up: nothing known of the caller
    // In each pair, element 0 takes the place of a standard stream and element 1 is the far end,
    // where the test looks for what arrived.
    int caller[2], other[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, caller), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, other), 0);
    // Text still buffered from the test program would otherwise be written to the sockets once the
    // descriptors are swapped.
    std::fflush(stdout);
    std::fflush(stderr);
    int saved[3] = {dup(STDIN_FILENO), dup(STDOUT_FILENO), dup(STDERR_FILENO)};
    dup2(caller[0], STDIN_FILENO);
    dup2(caller[0], STDOUT_FILENO);
    dup2(ownStderr ? other[0] : caller[0], STDERR_FILENO);
    DoorErrorReport("Invalid parameter");
    // The streams go back before anything is checked, because googletest prints its failures to
    // stdout. The copies were saved in descriptor order, so the index is also the number to
    // restore.
    for (int fd = 0; fd < 3; ++fd) {
      dup2(saved[fd], fd);
      close(saved[fd]);
    }
    const int reader = ownStderr ? other[1] : caller[1];
    // In the shared case nothing may have been sent, and a blocking read would then wait for good.
    // This way it returns -1 at once.
    fcntl(reader, F_SETFL, O_NONBLOCK);
    char buf[256];
    ssize_t got = read(reader, buf, sizeof buf);
    // The length is tested first because a failed read gives -1, which is no valid size for the
    // string. The report must be found exactly when stderr has its own socket.
    EXPECT_EQ(got > 0 &&
                  std::string(buf, static_cast<size_t>(got)).find("ERROR: Invalid parameter") != std::string::npos,
              ownStderr)
        << name;
    for (int fd : {caller[0], caller[1], other[0], other[1]}) close(fd);
  }
}

}  // namespace
}  // namespace lnr::test

namespace lnr {
namespace {

// Walks the table in both directions, so a key whose name does not lead back to it is caught. Port
// and Col are the exceptions, since their bare names are incomplete and must not resolve.
TEST(ControlKeys, OneListNamesEveryKey) {
  for (const ControlKeyName& k : kControlKeys) {
    EXPECT_EQ(ControlKeyText(k.key), k.name);
    if (k.key == ControlKey::Port || k.key == ControlKey::Col) {
      EXPECT_FALSE(ControlKeyOf(k.name)) << k.name << " needs its number";
    } else {
      ASSERT_TRUE(ControlKeyOf(k.name)) << k.name;
      EXPECT_EQ(ControlKeyOf(k.name)->key, k.key) << k.name;
    }
  }
  struct Case {
    const char* word;
    std::optional<ControlKey> key;
    int number;
  };
  // The digit is part of the word and must be in range: PORT takes 1 to 4, and COL5 is refused.
  // COLOR1 is a key of its own with number 0, not a Col with a number. Capitals are required here,
  // so the reader's tolerance of "bbstype" does not come from this lookup. LANES is not in the
  // list, although the reader accepts such a line without effect.
  const Case cases[] = {
      {"PORT1", ControlKey::Port, 1},  {"PORT4", ControlKey::Port, 4}, {"PORT0", std::nullopt, 0},
      {"PORT5", std::nullopt, 0},      {"COL3", ControlKey::Col, 3},   {"COL5", std::nullopt, 0},
      {"COLOR", std::nullopt, 0},      {"LANES", std::nullopt, 0},     {"COLOR1", ControlKey::Color1, 0},
      {"sysopfirst", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const auto got = ControlKeyOf(c.word);
    // Both sides must agree on whether there is a key before either is dereferenced below.
    ASSERT_EQ(got.has_value(), c.key.has_value()) << c.word;
    if (got) {
      EXPECT_EQ(got->key, *c.key) << c.word;
      EXPECT_EQ(got->number, c.number) << c.word;
    }
  }
  // The blank after the key stays even when the value is empty.
  EXPECT_EQ(ControlFileLine(ControlKey::BbsType, ""), "BBSTYPE ");
  EXPECT_EQ(ControlFileLine(ControlKey::Monitor, "OFF"), "MONITOR OFF");
}

}  // namespace
}  // namespace lnr
