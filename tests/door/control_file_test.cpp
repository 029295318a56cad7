/*
 * Checks the way from control-file text to a DoorConfig: a line is split into key and value, the
 * value is judged by the key's row in the table, and the result is stored over the defaults. Many
 * tests hand lines straight to ApplyControlLines, while the fixture tests write a real file and
 * call ReadControlFile, which also weighs the switches in DoorCommandLine, so those are set first.
 * The error report is tested for where its text may go. The last tests walk the key table itself
 * and turn values back into lines.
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
#include "door/control_keys.h"
#include "door/error_report.h"
#include "door/file_lookup.h"
#include "door/local/ascii.h"
#include "door/local/console.h"
#include "door/sysop_log.h"
#include "door_fixture.h"
#include "support/scratch_dir.h"

namespace lnr::test {
namespace {

// Each call starts from fresh defaults, so a test sees the effect of its own lines only. The
// status check is an EXPECT because an ASSERT cannot be used in a function that returns a value;
// the config comes back even when the status is wrong.
DoorConfig Read(const std::vector<std::string>& lines, ControlStatus expect = ControlStatus::Ok) {
  DoorConfig c;
  SetControlDefaults(c);
  EXPECT_EQ(ApplyControlLines(lines, c), expect);
  return c;
}

// The predicate gets the whole config, so one case can check two fields together or demand that
// nothing changed at all.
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

// Cases for lines that must have no effect compare against this whole record, so a change to any
// field fails them. At namespace scope it can be read by predicates that capture nothing.
const DoorConfig kDefaults = [] {
  DoorConfig c;
  SetControlDefaults(c);
  return c;
}();

// The digit in a PORT key is the array index, the base is read as hex and the IRQ as decimal:
// "port3 3e8 15" gives PortBase[3] 0x3E8 and PortIrq[3] 15. An unreadable MAXTIME becomes 0, not
// the default 999, and 70000 is held at 65535. Only a blank ends the key, so "PINS", a tab and "Y"
// form one unknown word. A comment after a value goes together with the blanks before it. Case
// names become test names, so they must be unique and made of letters and digits.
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
        LineCase{"NameFromTheAliasField", "dropalias y", [](auto& c) { return c.nameFromAlias && !c.AliasAllowed; }},
        LineCase{"NameFromTheRealNameField", "DROPALIAS No", [](auto& c) { return c == kDefaults; }},
        LineCase{"CommentsOff", "COMMENTS n", [](auto& c) { return !c.CommentaryOn; }},
        LineCase{"CommentsBare", "COMMENTS", [](auto& c) { return c.CommentaryOn; }},
        LineCase{"PortWithIrq", "PORT2 2F8 3", [](auto& c) { return c.PortBase[2] == 0x2F8 && c.PortIrq[2] == 3; }},
        LineCase{"PortWithoutIrq", "PORT2 2F8", [](auto& c) { return c.PortBase[2] == 0x2F8 && c.PortIrq[2] == 0; }},
        LineCase{"PortLowerHex", "port3 3e8 15", [](auto& c) { return c.PortBase[3] == 0x3E8 && c.PortIrq[3] == 15; }},
        LineCase{"GamesOfTwo", "GAMES 12", [](auto& c) { return c.GamesPerDay == "12"; }},
        LineCase{"GamesLongerThanTwoAreLeftOut", "GAMES 123", [](auto& c) { return c == kDefaults; }},
        LineCase{"MaxTimeUnreadable", "MAXTIME abc", [](auto& c) { return c.MaxMinutes == 0; }},
        LineCase{"MaxTimeBeyondSixteenBits", "MAXTIME 70000", [](auto& c) { return c.MaxMinutes == 65535; }},
        LineCase{"BbsNameCommentCut", "BBSNAME The Pin Palace ; our board",
                 [](auto& c) { return c.BbsName == "The Pin Palace"; }},
        LineCase{"SysopNameKeepsCase", "SYSOPFIRST " + std::string(30, 'x') + "X",
                 [](auto& c) { return c.SysopFirst == std::string(30, 'x') + "X"; }},
        LineCase{"SysopNameTooLongIsLeftOut", "SYSOPFIRST " + std::string(32, 'x'),
                 [](auto& c) { return c.SysopFirst == "The"; }},
        LineCase{"StatusOff", "STATUS off", [](auto& c) { return !c.StatusLineOn; }},
        LineCase{"StatusColours", "STATFORE 14", [](auto& c) { return c.StatusFore == 14 && c.StatusBack == 1; }},
        LineCase{"Fossil", "FOSSIL", [](auto& c) { return c.Fossil && !c.ExtendedFossil; }},
        LineCase{"ExtendedFossilSetsBoth", "xfossil", [](auto& c) { return c.Fossil && c.ExtendedFossil; }},
        LineCase{"Digi", "DIGI", [](auto& c) { return c.DigiBoard; }},
        LineCase{"ColourOne", "COLOR1", [](auto& c) { return c.AnsiFlagIsOne; }},
        LineCase{"ColourNumbers", "COL3 12", [](auto& c) { return c.Colour3 == 12; }},
        LineCase{"ColourOfThreeDigitsIsLeftOut", "COL3 123", [](auto& c) { return c.Colour3 == 0; }},
        LineCase{"IdleOutText", "IDLEOUT 5 ; minutes", [](auto& c) { return c.IdleMinutes == "5"; }},
        LineCase{"BulletinPathKeepsCase", "ANSIBULL /bbs/Text/Bowl.ans",
                 [](auto& c) { return c.AnsiBulletin == "/bbs/Text/Bowl.ans"; }},
        LineCase{"WebBulletinPaths", "HTMLBULL /var/www/Bowl/index.html ; the page",
                 [](auto& c) { return c.htmlBulletin == "/var/www/Bowl/index.html" && c.jsonBulletin.empty(); }},
        LineCase{"JsonFeedPathOfEighty", "jsonbull " + std::string(80, 'j'),
                 [](auto& c) { return c.jsonBulletin == std::string(80, 'j'); }},
        LineCase{"JsonFeedPathTooLongIsNeverCut", "jsonbull " + std::string(81, 'j'),
                 [](auto& c) { return c.jsonBulletin.empty(); }},
        LineCase{"TabIsPartOfAWord", "PINS\tY", [](auto& c) { return !c.PinStyleOne; }},
        LineCase{"RecognisedWithoutEffect", "LANES Y", [](auto& c) { return c == kDefaults; }},
        LineCase{"Door32", "BBSTYPE door32", [](auto& c) { return c.DropFileType == kDropDoor32; }},
        LineCase{"CharsetUtf8", "CHARSET utf-8", [](auto& c) { return c.charset == CallerCharset::Utf8; }},
        LineCase{"CharsetCp437", "CHARSET CP437", [](auto& c) { return c.charset == CallerCharset::Cp437; }},
        LineCase{"CharsetUnknownIsDetected", "CHARSET EBCDIC", [](auto& c) { return c == kDefaults; }},
        LineCase{"LogFileKeepsCase", "LOGFILE logs/Node.log ; per node",
                 [](auto& c) { return c.logFileName == "logs/Node.log"; }},
        LineCase{"LeagueName", "league Pin Masters ; monthly", [](auto& c) { return c.league == "Pin Masters"; }},
        LineCase{"LeagueBoardTooLongIsLeftOut", "LEAGUEBOARD " + std::string(31, 'b'),
                 [](auto& c) { return c.leagueBoard.empty(); }},
        LineCase{"LeagueAddresses", "LEAGUEADDR 2:250/17.3",
                 [](auto& c) { return c.leagueAddr == "2:250/17.3" && c.leagueHub.empty(); }},
        LineCase{"LeagueHub", "LEAGUEHUB 2:250/1", [](auto& c) { return c.leagueHub == "2:250/1"; }},
        LineCase{"LeagueKeyKeepsCase", "LEAGUEKEY Sh4red-Secret",
                 [](auto& c) { return c.leagueKey == "Sh4red-Secret"; }},
        LineCase{"LeagueDirectories", "LEAGUEOUT /var/spool/binkd/Outbound",
                 [](auto& c) { return c.leagueOut == "/var/spool/binkd/Outbound"; }},
        LineCase{"LeagueInbound", "LEAGUEIN /var/spool/binkd/inbound",
                 [](auto& c) { return c.leagueIn == "/var/spool/binkd/inbound"; }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ControlFileTest, DefaultsAreTheStandardBoard) {
  const DoorConfig& c = kDefaults;
  EXPECT_EQ(c.MaxMinutes, 999);
  EXPECT_EQ(c.DropFileType, kDropLocal);
  EXPECT_TRUE(c.StatusLineOn);
  EXPECT_EQ(c.StatusFore, 7);
  EXPECT_EQ(c.StatusBack, 1);
  // Ports are indexed by COM number, so index 4 is COM4 and index 1 is COM1, with their customary
  // PC settings.
  EXPECT_EQ(c.PortBase[4], 0x2E8);
  EXPECT_EQ(c.PortIrq[1], 4);
  EXPECT_TRUE(c.CommentaryOn);
  EXPECT_FALSE(c.Fossil);
  EXPECT_FALSE(c.nameFromAlias);  // the drop file's real-name field, as ever
}

TEST(ControlFileTest, LaterLinesWinAndYesNoIsDecidedAtTheEnd) {
  // The last line still carries its carriage return, as text from a DOS file may, and must count
  // as a plain Y.
  DoorConfig c = Read({"GAMES 3", "ALIAS Y", "GAMES 5", "ALIAS N", "COMMENTS N", "COMMENTS Y\r"});
  EXPECT_EQ(c.GamesPerDay, "5");
  EXPECT_FALSE(c.AliasAllowed);
  EXPECT_TRUE(c.CommentaryOn);
}

// A value outside a key's fixed set is an error here, and so is a bare STATUS. This differs from
// an overlong value or an unknown CHARSET, which leave the status at Ok.
TEST(ControlFileTest, InvalidValuesStopTheReader) {
  Read({"BBSTYPE FIDO"}, ControlStatus::InvalidParameter);
  Read({"STATUS MAYBE"}, ControlStatus::InvalidParameter);
  Read({"STATUS"}, ControlStatus::InvalidParameter);
}

// A line is cut at 255; a value that the cut shortened is not all there, so it is left out
// as one too long, while a cut that falls in the comment or in trailing blanks loses nothing.
TEST(ControlFileTest, LongLinesAreCutAt255) {
  EXPECT_EQ(Read({"BBSNAME " + std::string(300, 'b')}).BbsName, kDefaults.BbsName);
  // The 7 stands at column 269, beyond the cut. The visible "4" is therefore only part of the
  // value, and the whole line is dropped rather than read as 4 games.
  EXPECT_EQ(Read({"GAMES 4 " + std::string(260, ' ') + "7"}).GamesPerDay, "");
  EXPECT_EQ(Read({"GAMES 4 ;" + std::string(300, 'x')}).GamesPerDay, "4");
  EXPECT_EQ(Read({"GAMES 4" + std::string(300, ' ')}).GamesPerDay, "4");
  // The key, its blank and "/var/log/" take 17 characters, so 240 more make 257 and run past the
  // cut, while 230 make 247 and fit.
  EXPECT_EQ(Read({"LOGFILE /var/log/" + std::string(240, 'l')}).logFileName, "");
  EXPECT_EQ(Read({"LOGFILE /var/log/" + std::string(230, 'l')}).logFileName, "/var/log/" + std::string(230, 'l'));
}

// Each key has one width; a value longer than it is refused whole, with the key's name for
// the log, and the key keeps what it had before that line.
TEST(ControlFileTest, ValuesLongerThanTheirKeyAreRefusedByName) {
  // The pointer to member lets one loop check the string field of every key in the list.
  struct Case {
    const char* key;
    size_t width;
    std::string DoorConfig::*field;
  };
  const Case cases[] = {
      {"SYSOPFIRST", 31, &DoorConfig::SysopFirst},     {"SYSOPLAST", 31, &DoorConfig::SysopLast},
      {"BBSNAME", 71, &DoorConfig::BbsName},           {"GAMES", 2, &DoorConfig::GamesPerDay},
      {"IDLEOUT", 10, &DoorConfig::IdleMinutes},       {"ANSIBULL", 80, &DoorConfig::AnsiBulletin},
      {"ASCIIBULL", 80, &DoorConfig::AsciiBulletin},   {"HTMLBULL", 80, &DoorConfig::htmlBulletin},
      {"JSONBULL", 80, &DoorConfig::jsonBulletin},     {"LEAGUE", 30, &DoorConfig::league},
      {"LEAGUEBOARD", 30, &DoorConfig::leagueBoard},   {"LEAGUEADDR", 23, &DoorConfig::leagueAddr},
      {"LEAGUEHUB", 23, &DoorConfig::leagueHub},       {"LEAGUEKEY", 64, &DoorConfig::leagueKey},
      {"LEAGUEOUT", 128, &DoorConfig::leagueOut},      {"LEAGUEIN", 128, &DoorConfig::leagueIn},
      {"MONITORGROUP", 32, &DoorConfig::monitorGroup},
  };
  for (const Case& c : cases) {
    // Different digits show which line was stored. For GAMES the field must hold "77", with "888"
    // refused.
    const std::string fits(c.width, '7'), over(c.width + 1, '8');
    DoorConfig d;
    SetControlDefaults(d);
    std::vector<std::string> refused;
    // A refused line is reported only through the list; the status stays Ok and reading goes on.
    ASSERT_EQ(ApplyControlLines({std::string(c.key) + " " + fits, std::string(c.key) + " " + over}, d, &refused),
              ControlStatus::Ok);
    EXPECT_EQ(d.*c.field, fits) << c.key;
    ASSERT_EQ(refused.size(), 1u) << c.key;
    EXPECT_EQ(refused[0],
              std::string(c.key) + " is longer than " + std::to_string(c.width) + " characters: line left out");
    // The message quotes the key and its width, and none of the widths contains "88", so finding
    // it would mean that the value itself had leaked into the log.
    EXPECT_EQ(refused[0].find("88"), std::string::npos) << "the value is never logged";
  }
}

// At most two characters of the suffix are used, so "123" turns LNROLL.CTL into LNROLL12.CTL.
TEST(ControlFileTest, NodeSuffixGoesBeforeTheExtension) {
  EXPECT_EQ(ControlFileNameWith("LNROLL.CTL", ""), "LNROLL.CTL");
  EXPECT_EQ(ControlFileNameWith("LNROLL.CTL", "2"), "LNROLL2.CTL");
  EXPECT_EQ(ControlFileNameWith("LNROLL.CTL", "123"), "LNROLL12.CTL");
}

// A zero result may mean a real zero or an unreadable word, and callers cannot tell which. The
// limit is 2147483647 either side of zero, and one more gives 0, not a clamped number. Leading
// zeros do not count towards the size, and a single sign is allowed, though not without digits.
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

class ControlFileReadTest : public DoorFixture {
 protected:
  // Each test gets its own directory, so a control file written by one test cannot be picked up by
  // the next.
  ScratchDir dir;
};

TEST_F(ControlFileReadTest, LinesOverrideSwitchesAndSessionSwitchesOverrideBbsType) {
  dir.Write("LNROLL3.CTL", "BBSTYPE DOORSYS\r\nCOMPORT 2\r\n");
  // The "/m3" picks LNROLL3.CTL. Its COMPORT 2 beats "/c4", the rate from "/b19200" stands because
  // no line names it, and "/L" beats the BBSTYPE line.
  DoorCommandLine() = ParseCommandLine({"/m3", "/c4", "/b19200", "/L"});
  ReadControlFile("LNROLL.CTL");
  EXPECT_EQ(Config().ComPort, 2);
  EXPECT_EQ(Config().LockedBaud, 19200);
  EXPECT_EQ(Config().DropFileType, kDropLocal);
  EXPECT_EQ(Config().ControlFileName, "LNROLL3.CTL");
}

// Precedence runs the other way from COMPORT: here the switch beats the line in the file. "/Uauto"
// even takes back the file's choice and leaves the charset unset, while the unknown "/Ukoi8" lets
// CP437 stand.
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
    ReadControlFile("LNROLL.CTL");
    EXPECT_EQ(Config().charset, c.expected) << (c.args.empty() ? "" : c.args[0]);
  }
}

// The 111-character path a board once had cut into a file named "sta": left out, and the
// log (named by a later line of the same file) says which key.
TEST_F(ControlFileReadTest, RefusedLinesAreLoggedByKey) {
  const std::string path = "/srv/bbs/doors/lnroll/" + std::string(75, 'b') + "/standings.ans";
  // The parts are 22, 75 and 14 characters long. With its key the line is 120, well under the 255
  // cut, so it is the key's width of 80 that refuses it.
  ASSERT_EQ(path.size(), 111u);
  dir.Write("LNROLL.CTL", "BULLITENS Y\r\nANSIBULL " + path + "\r\nLOGFILE door.log\r\n");
  // Log state outlives a single test, so it is cleared first. Logging starts before the file is
  // read, yet the log's name arrives only with the LOGFILE line, so the earlier refusal has to be
  // kept until then.
  ResetSysopLog();
  SetSyslogEnabled(false);
  StartSysopLog();
  ReadControlFile("LNROLL.CTL");
  EXPECT_EQ(Config().AnsiBulletin, "");
  EXPECT_TRUE(Config().BulletinsOn);
  std::vector<std::string> log;
  ASSERT_TRUE(ReadTextLines("door.log", log).Ok());
  // Exactly one entry is expected, because the BULLITENS and LOGFILE lines are accepted without a
  // word.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("control file LNROLL.CTL: ANSIBULL is longer than 80 characters: line left out"),
            std::string::npos)
      << log[0];
  // Puts the shared log state back, so later tests do not write to this one's file or run with
  // syslog switched off.
  ResetSysopLog();
  SetSyslogEnabled(true);
}

TEST_F(ControlFileReadTest, FindsALowerCaseFileAndFallsBack) {
  dir.Write("lnroll.ctl", "GAMES 7\n");
  ReadControlFile("LNROLL.CTL");
  EXPECT_EQ(Config().GamesPerDay, "7");

  dir.Write("Kestrel.ctl", "GAMES 9\n");
  // No LNROLL7.CTL exists, and the result is the 9 from Kestrel.ctl, not the 7 from lnroll.ctl, so
  // the fallback is not the name without its suffix. ControlFileName still holds the name that was
  // looked for.
  DoorCommandLine() = ParseCommandLine({"/M7"});
  ReadControlFile("LNROLL.CTL");
  EXPECT_EQ(Config().GamesPerDay, "9");
  EXPECT_EQ(Config().ControlFileName, "LNROLL7.CTL");
}

// The maintenance switch outranks the file's BBSTYPE, just as "/L" does above.
TEST_F(ControlFileReadTest, MaintenanceSwitchWins) {
  dir.Write("LNROLL.CTL", "BBSTYPE PCB15\r\n");
  DoorCommandLine() = ParseCommandLine({"-h"});
  ReadControlFile("LNROLL.CTL");
  EXPECT_EQ(Config().DropFileType, kDropMaintenance);
}

using ControlFileDeathTest = ControlFileReadTest;

// No control file is written, so the fallback is missing too. EXPECT_EXIT runs the call in a child
// process and matches its stderr; the trailing slash in the pattern requires the directory to be
// shown as an absolute path.
TEST_F(ControlFileDeathTest, MissingFileIsReportedLocallyAndEndsWithNonZeroCode) {
  DoorCommandLine() = ParseCommandLine({"/M7"});
  EXPECT_EXIT({ ReadControlFile("LNROLL.CTL"); }, ::testing::ExitedWithCode(1),
              "ERROR: Configuration file, LNROLL7.CTL, is missing!\n.*ERROR: Expecting it in: /");
}

TEST_F(ControlFileReadTest, ErrorReportIsForTheSysopOnly) {
  DoorErrorReport("Invalid parameter");
  EXPECT_EQ(Sent(), "");
  // The text is 24 characters long, so the 25th column checks that a blank follows it.
  EXPECT_EQ(LocalScreen().RowText(1).substr(0, 25), "ERROR: Invalid parameter ");
  EXPECT_EQ(LocalConsole().bells, 4u);
  // The pause runs on the fixture's fake clock, so its two seconds cost the test no real time.
  EXPECT_EQ(clock.slept, 2000);
}

// At start-up, before the drop file says where the caller is, a board's stdin and stdout may
// be the caller's socket, and stderr with them: the report stays off it, yet reaches a stderr
// of its own.
TEST_F(ControlFileReadTest, ErrorReportStaysOffTheCallersLineOnStderr) {
  // The flag both chooses the setup and gives the expected answer: the report must arrive exactly
  // when stderr has its own socket.
  const std::pair<const char*, bool> cases[] = {{"stdin, stdout and stderr one socket", false},
                                                {"stderr a socket of its own", true}};
  for (const auto& [name, ownStderr] : cases) {
    Session() = DoorSession{};  // as at start-up: nothing known of the caller
    int caller[2], other[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, caller), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, other), 0);
    // Text still buffered would otherwise be written to the sockets after the swap and be mistaken
    // for output of the report.
    std::fflush(stdout);
    std::fflush(stderr);
    int saved[3] = {dup(STDIN_FILENO), dup(STDOUT_FILENO), dup(STDERR_FILENO)};
    dup2(caller[0], STDIN_FILENO);
    dup2(caller[0], STDOUT_FILENO);
    dup2(ownStderr ? other[0] : caller[0], STDERR_FILENO);
    DoorErrorReport("Invalid parameter");
    // The real descriptors come back before anything is checked, so a failure message reaches the
    // test's own output and not a socket.
    for (int fd = 0; fd < 3; ++fd) {
      dup2(saved[fd], fd);
      close(saved[fd]);
    }
    const int reader = ownStderr ? other[1] : caller[1];
    // When nothing was sent, a blocking read would wait forever, since the other end is still
    // open. Non-blocking, it returns -1, which the check below takes as no report.
    fcntl(reader, F_SETFL, O_NONBLOCK);
    char buf[256];
    ssize_t got = read(reader, buf, sizeof buf);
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

TEST(ControlKeys, EachKeyOnceFoundByItsUpperCaseName) {
  // Looking up a row's name must give back its own index, so a name used twice would fail at one
  // of its two rows.
  for (size_t i = 0; i < kControlKeyCount; ++i) {
    const ControlKeyRow& row = kControlKeys[i];
    EXPECT_EQ(ControlKeyRowOf(row.name), i) << row.name;
    EXPECT_EQ(row.name, UpperAscii(std::string(row.name)));
    EXPECT_EQ(row.kind == ControlKind::Choice, row.known != nullptr) << row.name;
    // Text and Word rows need a width to be measured against. A Path row may have one or not, and
    // the remaining kinds must leave it at zero.
    const bool sized = row.kind == ControlKind::Text || row.kind == ControlKind::Word;
    if (sized) {
      EXPECT_GT(row.width, 0u) << row.name;
    } else if (row.kind != ControlKind::Path) {
      EXPECT_EQ(row.width, 0u) << row.name;
    }
    // A default is a value the key takes.
    const std::optional<ControlLine> line = ParseControlLine(std::string(row.name) + " " + std::string(row.byDefault));
    ASSERT_TRUE(line) << row.name;
    EXPECT_EQ(ReadControlValue(row, *line).outcome, ControlRead::Taken) << row.name;
  }
  // Numbered keys exist only for the digits in their range, and lookup expects upper case, so
  // "sysopfirst" is not found. LANES has no row either, though a line with it is accepted without
  // effect.
  for (const char* word : {"PORT0", "PORT5", "COL5", "COLOR", "MONO", "PAUSECODE", "LANES", "sysopfirst", ""})
    EXPECT_FALSE(ControlKeyRowOf(word)) << word;
  EXPECT_EQ(ControlKeyText("COLOR1"), "COLOR1");
}

// The table's defaults are the record's own: code that starts from DoorConfig{} sees the
// board the door sees, but for the names it makes up.
TEST(ControlKeys, DefaultsAreTheRecordsOwn) {
  DoorConfig defaults;
  SetControlDefaults(defaults);
  DoorConfig expected;
  expected.SysopFirst = "The";
  expected.SysopLast = "Sysop";
  expected.BbsName = "A LaNeRoLLeR Board";
  EXPECT_TRUE(defaults == expected);
}

// A yes/no key that ends up at its default needs no line: COMMENTS is on by default, so turning it
// on writes nothing, while "comments no" writes "COMMENTS N". Other results are spelled out, so a
// bare "maxtime" becomes "MAXTIME 0". A port without an IRQ keeps the blank after its base.
// BBSNAME keeps the blanks inside its value, but MONITORGROUP takes one word, so "Bbs Ops" is
// written as "Bbs".
TEST(ControlKeys, EachValueIsWrittenAsTheDoorReadsIt) {
  struct Case {
    std::string line;
    std::optional<std::string> written;
  } cases[] = {
      {"bullitens yes", "BULLITENS Y"},
      {"BULLITENS no", std::nullopt},
      {"comments no", "COMMENTS N"},
      {"COMMENTS", std::nullopt},
      {"xfossil", "XFOSSIL"},
      {"port3 3e8 15", "PORT3 3E8 15"},
      {"PORT4 2E8", "PORT4 2E8 "},
      {"maxtime", "MAXTIME 0"},
      {"monitor off", "MONITOR OFF"},
      {"bbstype doorsys", "BBSTYPE DOORSYS"},
      {"BbsName The Pin ; x", "BBSNAME The Pin"},
      {"MONITORGROUP Bbs Ops", "MONITORGROUP Bbs"},
  };
  for (const Case& c : cases) {
    // The reading names its key by row index, which must be used with the same table to write the
    // line back.
    const std::optional<ControlLineReading> r = ReadControlFileLine(c.line);
    ASSERT_TRUE(r) << c.line;
    EXPECT_EQ(ControlFileLine(kControlKeys[r->row], r->value), c.written) << c.line;
  }
}

}  // namespace
}  // namespace lnr
