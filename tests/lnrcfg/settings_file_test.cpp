/*
 * Checks that a control file means the same after the settings utility has loaded and saved it.
 * Lines pass through SettingsFromLines and SettingsToLines, and the result is compared with exact
 * expected text, or both versions go through ApplyControlLines into a DoorConfig and the two are
 * compared. The round-trip table pins the order and spelling of saved lines, while the sweep over
 * kControlKeys tries sample values for each key in several letter cases. The remaining tests use
 * real files in a scratch directory for loading, saving, copying and looking up names;
 * LoadSettings leaves its result in the shared state behind Settings() and Utility().
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "door/control_file.h"
#include "door/control_keys.h"
#include "door/file_lookup.h"
#include "door/local/ascii.h"
#include "lnrcfg/node_files.h"
#include "lnrcfg/utility_settings.h"
#include "support/door_honoured.h"
#include "toolkit_fixture.h"

namespace lnr {
namespace {

// The iterators point at const char*, which no std::string can be built from directly, so the
// braces pick the vector's range constructor and not a list of two strings.
std::vector<std::string> Lines(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }

// Every line gets its own line break, so an empty list gives an empty string and a mismatch is
// printed by gtest as a line-by-line difference.
std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (auto& l : lines) s += l + "\n";
  return s;
}

// One file and the complete text expected after a save, in order. The name becomes part of the
// test's name, so it must be unique in the table and hold just letters, digits and underscores.
struct RoundTripCase {
  const char* name;
  std::vector<std::string> file;
  std::vector<std::string> saved;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RoundTripCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, LoadThenSaveGivesTheUtilitysOwnFile) {
  const RoundTripCase& c = GetParam();
  EXPECT_EQ(Joined(SettingsToLines(SettingsFromLines(c.file))), Joined(c.saved));
}

// What the door takes for absent names and type is what a save writes: a file without them
// is the same board to the door once saved.
const std::vector<std::string> kMinimalSaved = {"SYSOPFIRST The", "SYSOPLAST Sysop", "BBSNAME A LaNeRoLLeR Board",
                                                "BBSTYPE LOCAL",  "GAMES ",          "IDLEOUT ",
                                                "COL1 11",        "COL2 15",         "COL3 0",
                                                "COL4 4"};

// The saved order is fixed whatever the order of the input, so a new key needs its place in each
// expected list that has it. GAMES and IDLEOUT are written even when empty; MAXTIME appears just
// when given. A semicolon ends a line's content anywhere: "G;AMES 8" leaves the unknown word G. In
// the last case "GAMES 123" is too long, so the earlier 3 stands. Of the two bulletin paths there,
// 9 + 62 = 71 characters are kept and 9 + 72 = 81 are left out.
INSTANTIATE_TEST_SUITE_P(
    ControlFiles, RoundTrip,
    ::testing::Values(
        RoundTripCase{"EmptyFileGivesTheMinimalFile", {}, kMinimalSaved},
        RoundTripCase{"KeysInOddCaseCommentsAndUnknownKeys",
                      Lines({"; written by hand", "sysopFirst  Ann ; the sysop", "SysopLast Lee",
                             "bbsname The Pin Palace ;x", " ;GAMES 9", "G;AMES 8", "games 5 ; five a day", "LANES Y",
                             "STATUS OFF", "idleout 10", "bbstype doorsys", "MAXTIME 60", "WHATEVER 1"}),
                      {"SYSOPFIRST Ann", "SYSOPLAST Lee", "BBSNAME The Pin Palace", "BBSTYPE DOORSYS", "MAXTIME 60",
                       "GAMES 5", "IDLEOUT 10", "COL1 11", "COL2 15", "COL3 0", "COL4 4", "STATUS OFF"}},
        RoundTripCase{"YesNoValuesInAnyCaseCountAsForTheDoor",
                      Lines({"comments n", "pins y", "STRAIGHT y", "ALIAS Yes", "LOCALOUT Y", "BULLITENS yes",
                             "ANSIBULL C:\\BBS\\LNROLL.ANS", "ASCIIBULL LNROLL.ASC", "dropalias yES"}),
                      {"SYSOPFIRST The", "SYSOPLAST Sysop", "BBSNAME A LaNeRoLLeR Board", "BBSTYPE LOCAL", "GAMES ",
                       "BULLITENS Y", "ANSIBULL C:\\BBS\\LNROLL.ANS", "ASCIIBULL LNROLL.ASC", "STRAIGHT Y", "ALIAS Y",
                       "IDLEOUT ", "LOCALOUT Y", "PINS Y", "COL1 11", "COL2 15", "COL3 0", "COL4 4", "COMMENTS N",
                       "DROPALIAS Y"}},
        RoundTripCase{"BulletinsAndUpperCaseOptions",
                      Lines({"BULLITENS Y", "ANSIBULL /bbs/LNROLL.ANS", "ASCIIBULL LNROLL.ASC", "COMMENTS N", "PINS Y",
                             "STRAIGHT Y"}),
                      {"SYSOPFIRST The", "SYSOPLAST Sysop", "BBSNAME A LaNeRoLLeR Board", "BBSTYPE LOCAL", "GAMES ",
                       "BULLITENS Y", "ANSIBULL /bbs/LNROLL.ANS", "ASCIIBULL LNROLL.ASC", "STRAIGHT Y", "IDLEOUT ",
                       "PINS Y", "COL1 11", "COL2 15", "COL3 0", "COL4 4", "COMMENTS N"}},
        RoundTripCase{"BothFossilLinesWriteXfossil",
                      Lines({"XFOSSIL", "FOSSIL", "COMPORT 2", "LOCKBAUD 38400"}),
                      {"SYSOPFIRST The", "SYSOPLAST Sysop", "BBSNAME A LaNeRoLLeR Board", "BBSTYPE LOCAL", "GAMES ",
                       "IDLEOUT ", "COL1 11", "COL2 15", "COL3 0", "COL4 4", "COMPORT 2", "LOCKBAUD 38400", "XFOSSIL"}},
        RoundTripCase{"NonStandardPortIsKept",
                      Lines({"PORT3 03E8 15"}),
                      {"SYSOPFIRST The", "SYSOPLAST Sysop", "BBSNAME A LaNeRoLLeR Board", "BBSTYPE LOCAL", "GAMES ",
                       "IDLEOUT ", "COL1 11", "COL2 15", "COL3 0", "COL4 4", "PORT3 03E8 15"}},
        RoundTripCase{"PortIsDroppedWithDigiBoard",
                      Lines({"PORT3 03E8 15", "DIGI"}),
                      {"SYSOPFIRST The", "SYSOPLAST Sysop", "BBSNAME A LaNeRoLLeR Board", "BBSTYPE LOCAL", "GAMES ",
                       "IDLEOUT ", "COL1 11", "COL2 15", "COL3 0", "COL4 4", "DIGI"}},
        RoundTripCase{"ShortPortAddressKeepsItsIrq",
                      Lines({"port2 2F8 3"}),
                      {"SYSOPFIRST The", "SYSOPLAST Sysop", "BBSNAME A LaNeRoLLeR Board", "BBSTYPE LOCAL", "GAMES ",
                       "IDLEOUT ", "COL1 11", "COL2 15", "COL3 0", "COL4 4", "PORT2 2F8 3"}},
        RoundTripCase{"AllFourColoursAreWrittenBack",
                      Lines({"COL3 1", "COL1 14", "COL2 12", "COL4 2"}),
                      {"SYSOPFIRST The", "SYSOPLAST Sysop", "BBSNAME A LaNeRoLLeR Board", "BBSTYPE LOCAL", "GAMES ",
                       "IDLEOUT ", "COL1 14", "COL2 12", "COL3 1", "COL4 2"}},
        RoundTripCase{"CharsetAndLogFileComeLast",
                      Lines({"logfile Logs/Node 1.log ; per node", "charset utf8", "COMPORT 2"}),
                      {"SYSOPFIRST The", "SYSOPLAST Sysop", "BBSNAME A LaNeRoLLeR Board", "BBSTYPE LOCAL", "GAMES ",
                       "IDLEOUT ", "COL1 11", "COL2 15", "COL3 0", "COL4 4", "COMPORT 2", "CHARSET UTF8",
                       "LOGFILE Logs/Node 1.log"}},
        RoundTripCase{"WebBulletinsNeedNoBulletinSwitch",
                      Lines({"jsonbull /var/www/Bowl/scores.json ; feed", "HTMLBULL /var/www/Bowl/index.html",
                             "BULLITENS N", "ANSIBULL LNROLL.ANS"}),
                      {"SYSOPFIRST The", "SYSOPLAST Sysop", "BBSNAME A LaNeRoLLeR Board", "BBSTYPE LOCAL", "GAMES ",
                       "IDLEOUT ", "COL1 11", "COL2 15", "COL3 0", "COL4 4", "HTMLBULL /var/www/Bowl/index.html",
                       "JSONBULL /var/www/Bowl/scores.json"}},
        RoundTripCase{"NameFromTheAliasFieldComesLast",
                      Lines({"DROPALIAS Y", "logfile node.log", "COMPORT 2"}),
                      {"SYSOPFIRST The", "SYSOPLAST Sysop", "BBSNAME A LaNeRoLLeR Board", "BBSTYPE LOCAL", "GAMES ",
                       "IDLEOUT ", "COL1 11", "COL2 15", "COL3 0", "COL4 4", "COMPORT 2", "LOGFILE node.log",
                       "DROPALIAS Y"}},
        RoundTripCase{"NoAndOtherWordsAreOff", Lines({"DROPALIAS n", "ALIAS No", "PINS x", "BULLITENS"}),
                      kMinimalSaved},
        RoundTripCase{"LeagueLinesKeepTheirCaseAndComeLast",
                      Lines({"leaguekey Sh4red Secret ; the key", "LEAGUE Pin Masters", "LEAGUEADDR 2:250/17",
                             "LEAGUEHUB 2:250/1", "LEAGUEBOARD The Pin Palace", "LEAGUEOUT /var/spool/binkd/out",
                             "LEAGUEIN /var/spool/binkd/in"}),
                      {"SYSOPFIRST The", "SYSOPLAST Sysop", "BBSNAME A LaNeRoLLeR Board", "BBSTYPE LOCAL", "GAMES ",
                       "IDLEOUT ", "COL1 11", "COL2 15", "COL3 0", "COL4 4", "LEAGUE Pin Masters",
                       "LEAGUEBOARD The Pin Palace", "LEAGUEADDR 2:250/17", "LEAGUEHUB 2:250/1",
                       "LEAGUEKEY Sh4red Secret", "LEAGUEOUT /var/spool/binkd/out", "LEAGUEIN /var/spool/binkd/in"}},
        RoundTripCase{"LeagueSettingsWithoutALeagueAreDropped", Lines({"LEAGUEKEY k", "LEAGUEADDR 1:2/3"}),
                      kMinimalSaved},
        RoundTripCase{"MonitorLinesComeLastAndTheGroupKeepsItsCase",
                      Lines({"MONITORGROUP BbsOps ; sysops", "monitor off", "DROPALIAS Y"}),
                      {"SYSOPFIRST The", "SYSOPLAST Sysop", "BBSNAME A LaNeRoLLeR Board", "BBSTYPE LOCAL", "GAMES ",
                       "IDLEOUT ", "COL1 11", "COL2 15", "COL3 0", "COL4 4", "DROPALIAS Y", "MONITOR OFF",
                       "MONITORGROUP BbsOps"}},
        RoundTripCase{"MonitorOnIsTheDefault", Lines({"MONITOR OFF", "MONITOR ON"}), kMinimalSaved},
        RoundTripCase{"WatchingIsKeptAsWrittenAfterTheMonitorLines",
                      Lines({"watching off ; not on this node", "MONITOR OFF"}),
                      {"SYSOPFIRST The", "SYSOPLAST Sysop", "BBSNAME A LaNeRoLLeR Board", "BBSTYPE LOCAL", "GAMES ",
                       "IDLEOUT ", "COL1 11", "COL2 15", "COL3 0", "COL4 4", "MONITOR OFF", "WATCHING OFF"}},
        RoundTripCase{"PartialColoursAreKeptAndTheRestAreTheDoors",
                      Lines({"COL1 14", "COL2 12", "COL4 2"}),
                      {"SYSOPFIRST The", "SYSOPLAST Sysop", "BBSNAME A LaNeRoLLeR Board", "BBSTYPE LOCAL", "GAMES ",
                       "IDLEOUT ", "COL1 14", "COL2 12", "COL3 0", "COL4 2"}},
        RoundTripCase{"TheDoorsOwnLinesAreKept",
                      Lines({"status off", "STATFORE 14", "statback 4 ; blue", "color1", "STATUS maybe"}),
                      {"SYSOPFIRST The", "SYSOPLAST Sysop", "BBSNAME A LaNeRoLLeR Board", "BBSTYPE LOCAL", "GAMES ",
                       "IDLEOUT ", "COL1 11", "COL2 15", "COL3 0", "COL4 4", "STATUS MAYBE", "STATFORE 14",
                       "STATBACK 4", "COLOR1"}},
        RoundTripCase{"LaterLineWinsAndTooLongTextsAreLeftOutNeverCut",
                      std::vector<std::string>{"GAMES 3", "GAMES 123", "MAXTIME 1000", "COMPORT 23",
                                               "BBSTYPE DOORSYSDOORSYS", "HTMLBULL /var/www/" + std::string(62, 'h'),
                                               "JSONBULL /var/www/" + std::string(72, 'j'),
                                               "SYSOPFIRST " + std::string(32, 'f')},
                      {"SYSOPFIRST The", "SYSOPLAST Sysop", "BBSNAME A LaNeRoLLeR Board", "BBSTYPE DOORSYSDOORSYS",
                       "MAXTIME 1000", "GAMES 3", "IDLEOUT ", "COL1 11", "COL2 15", "COL3 0", "COL4 4", "COMPORT 23",
                       "HTMLBULL /var/www/" + std::string(62, 'h')}}),
    [](const auto& p) { return std::string(p.param.name); });

// The address and the IRQ are the line's words, as the door reads them.
TEST(LoadSettings, PortValuesAreTheDoorsWords) {
  // The values stay text: hex digits are put in upper case but not padded, so "3e8" gives "3E8"
  // while "03E8" keeps its zero. An IRQ of three digits is not cut, and a line without one gives
  // an empty string. The number is the digit at the end of the key.
  struct Case {
    const char* line;
    const char *number, *hex, *irq;
  } cases[] = {
      {"PORT3 03E8 15", "3", "03E8", "15"}, {"PORT1 03F8 4", "1", "03F8", "4"},     {"PORT4 02E8", "4", "02E8", ""},
      {"PORT2 2F8 3", "2", "2F8", "3"},     {"PORT3 03E8 155", "3", "03E8", "155"}, {"port3 3e8 5", "3", "3E8", "5"},
  };
  for (const Case& c : cases) {
    UtilitySettings s = SettingsFromLines({c.line});
    EXPECT_EQ(s.PortNumber, c.number) << c.line;
    EXPECT_EQ(s.PortHex, c.hex) << c.line;
    EXPECT_EQ(s.PortIrq, c.irq) << c.line;
  }
}

// Values of each kind worth a try, as a sysop might type them.
std::vector<std::string> SampleValues(const ControlKeyRow& row) {
  // Each list needs at least two entries, because the test of a file with every key takes
  // values[1] without a check. Text, Path and Word leave the switch for the list built from the
  // row's width.
  switch (row.kind) {
    case ControlKind::YesNo:
    case ControlKind::OnUnlessNo: return {"y", "Yes", "YES", "n", "No", "", "x", "1 ; on?"};
    case ControlKind::Flag: return {"", "anything"};
    case ControlKind::Choice: {
      // One list serves all keys of this kind, so many of its words are wrong for the key at hand.
      // That is wanted: the door and the utility must also agree on words that a key does not
      // take.
      std::vector<std::string> words = {"on", "OFF", "maybe", "utf8", "UTF-8", "cp437", "auto", "ebcdic", "fido", ""};
      for (const DropKeyword& k : kDropKeywords) words.emplace_back(k.keyword);
      return words;
    }
    // Among these are a leading zero, a value above 65535, one too large for 32 bits, a negative
    // one and a number followed by a word.
    case ControlKind::Number: return {"0", "60", "070", "abc", "70000", "-5", "", "99999999999", "12 min"};
    case ControlKind::Port: return {"2f8 3", "3E8", "x y", "", "12345678 300"};
    case ControlKind::Text:
    case ControlKind::Path:
    case ControlKind::Word: break;
  }
  // A row with width 0 is tried at 240. The two long texts below stand on either side of the
  // width, at 240 and 241 characters for such a row, and the capital at the end of the first shows
  // up a cut or a case change at the last place.
  const size_t width = row.width ? row.width : 240;
  // The short texts try a comment right after a word, a double blank inside the value and a blank
  // at its end.
  return {"",
          "a",
          "Mixed Case; text",
          "Two  words ",
          std::string(width - 1, 'w') + "W",
          std::string(width + 1, 'w'),
          "/srv/bbs/" + std::string(255, 'p')};
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

// Even positions go to upper case and odd ones to lower, counting from 0, so "GAMES" becomes
// "GaMeS".
std::string MixedCase(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) out[i] = i % 2 ? LowerAscii(out[i]) : UpperAscii(out[i]);
  return out;
}

// The door's settings from lines, and from what the utility saves of them.
void ExpectTheSameBoardOnceSaved(const std::vector<std::string>& lines, const std::string& what) {
  // Both configurations start from the same defaults. A key that the utility leaves out of its
  // file therefore passes just when the door's default equals what the original line gave.
  DoorConfig direct, saved;
  SetControlDefaults(direct);
  SetControlDefaults(saved);
  // The status need not be Ok: a file that the door refuses must be refused with the same status
  // after a save, or the utility would have changed what the sysop sees.
  const ControlStatus status = ApplyControlLines(lines, direct);
  const std::vector<std::string> written = SettingsToLines(SettingsFromLines(lines));
  // A failed ASSERT returns from this helper alone, so the calling sweep goes on with its next
  // line.
  ASSERT_EQ(ApplyControlLines(written, saved), status) << what;
  // After a shared refusal the settings are not compared; equal status is enough there.
  if (status == ControlStatus::Ok) {
    EXPECT_TRUE(test::DoorHonoured(direct) == test::DoorHonoured(saved)) << what;
  }
}

// The door and the utility read every key alike, whatever the letter case of key and value:
// one load and one save in the utility leave every setting the door acts on as it was.
TEST(DoorAndUtility, ReadEveryKeyAlikeInEveryLetterCase) {
  // Each sample gives 3 spellings of the key times 4 of the value, 12 lines in all. The line under
  // test stands last in the file because a later valid line wins: a tested COL1 then overrides the
  // fixed "COL1 11" and not the other way round.
  for (const ControlKeyRow& row : kControlKeys) {
    const std::string key(row.name);
    for (const std::string& value : SampleValues(row))
      for (const std::string& k : {key, LowerCase(key), MixedCase(key)})
        for (const std::string& v : {value, UpperAscii(value), LowerCase(value), MixedCase(value)}) {
          // An empty value leaves the key and one blank. Lines can pass 260 characters, so just
          // the first 40 label a failure, which means that the two values around a key's width can
          // carry the same label.
          const std::string line = k + " " + v;
          // Bulletins and a league on, so their paths and names are settings the door uses;
          // colours, as a file without any is given the utility's own (see kMinimalSaved).
          ExpectTheSameBoardOnceSaved({"BULLITENS Y", "LEAGUE Pin Masters", "COL1 11", "COL2 15", "COL3 0", "COL4 4",
                                       line},
                                      line.substr(0, 40));
        }
  }
}

// A hand-made file that gives every key at once, some of them twice.
TEST(DoorAndUtility, AFileOfEveryKeyIsTheSameBoardOnceSaved) {
  // These lines give working words for keys whose sample list mixes words of several keys; the
  // loop skips that kind so that no bad word makes the door refuse the whole file.
  std::vector<std::string> lines = {"; every key", "bbstype door32", "charset utf-8", "monitor off", "status off"};
  for (const ControlKeyRow& row : kControlKeys) {
    std::vector<std::string> values = SampleValues(row);
    if (row.kind == ControlKind::Choice) continue;  // given above
    // Two lines per key, the later one winning. A yes/no key gets "Yes" and then "YES", so it ends
    // up on, which the flag checks after the loop rely on; a number gets "60" and then "070".
    // Reordering SampleValues changes this outcome.
    lines.push_back(MixedCase(row.name) + " " + values[1]);
    // A list of two has no third entry, so the first one is used: a flag gets "anything" and then
    // an empty value.
    lines.push_back(std::string(row.name) + " " + values[values.size() > 2 ? 2 : 0]);
  }
  ExpectTheSameBoardOnceSaved(lines, "every key");
  const UtilitySettings s = SettingsFromLines(lines);
  EXPECT_TRUE(s.BulletinsOn && s.AliasAllowed && s.StraightAllowed && s.LocalTimeout && s.PinStyleOne);
  EXPECT_TRUE(s.nameFromAlias && s.monitorOff && !s.CommentaryOff);
  // The value is kept in upper case although the file says "off". The extra parentheses are needed
  // because the commas inside the braces would otherwise split the macro's arguments.
  EXPECT_EQ(s.kept[ControlKeyIndex("STATUS")], (ControlValue{"OFF", "", false}));
}

TEST(LoadSettings, DerivesTheFlags) {
  // XFOSSIL wins when both lines are there. Here it comes second; the round-trip case with it
  // first gives the same keyword, so the order does not matter. Either line being present is also
  // what turns InternalRoutines off.
  UtilitySettings s = SettingsFromLines({"FOSSIL", "XFOSSIL", "LOCKBAUD 19200", "COMPORT 1", "STRAIGHT Yes"});
  EXPECT_TRUE(s.Fossil);
  EXPECT_TRUE(s.ExtendedFossil);
  EXPECT_EQ(s.FossilKeyword, "XFOSSIL");
  EXPECT_FALSE(s.InternalRoutines);
  EXPECT_TRUE(s.BaudLocked);
  EXPECT_TRUE(s.ComPortGiven);
  EXPECT_TRUE(s.StraightAllowed);

  // COMMENTS without a value leaves the commentary on, since it takes a no to switch it off. With
  // no FOSSIL line the internal routines are the default.
  UtilitySettings none = SettingsFromLines({"COMMENTS", "GAMES 5 ; five a day"});
  EXPECT_TRUE(none.InternalRoutines);
  EXPECT_FALSE(none.CommentaryOff);
  EXPECT_FALSE(none.ComPortGiven);
  EXPECT_FALSE(none.BaudLocked);
  EXPECT_EQ(none.GamesPerDay, "5");
}

TEST(LineOperations, WordAndValue) {
  // Words count from 1, and runs of blanks before and between them are skipped.
  EXPECT_EQ(LineWord("  sysopFirst  Ann Lee ; x", 1), "SYSOPFIRST");
  // A tab does not separate words; it stays inside the word.
  EXPECT_EQ(LineWord("a\tb c", 1), "A\tB");
  EXPECT_EQ(LineWord("a b c", 3), "C");
  // Unlike LineWord, this keeps letter case and inner blanks. It drops the key, the comment and
  // the blanks around the value.
  EXPECT_EQ(LineValue("  BBSNAME  The Pin Palace  ; comment  "), "The Pin Palace");
  EXPECT_EQ(LineValue("DIGI"), "");
}

// gtest builds a new fixture for each test, so each gets its own scratch_. The tests use bare
// relative names and count the entries of ".", so they depend on scratch_ making its directory the
// current one.
class ScratchDir : public ::testing::Test {
 protected:
  static void Write(const std::string& name, const std::string& bytes) { test::WriteBytes(name, bytes); }
  static std::string Read(const std::string& name) { return test::ReadBytes(name); }
  test::ScratchDir scratch_;
};

TEST_F(ScratchDir, SaveWritesCrLfAndLoadReadsItBack) {
  UtilitySettings s;
  s.SysopFirst = "Ann";
  s.BbsType = "WWIV";
  s.GamesPerDay = "3";
  s.IdleMinutes = "5";
  ASSERT_TRUE(SaveSettingsFrom("LNROLL.CTL", s).Ok());
  // Names left empty are saved as the key and a blank. The door's default names seen in
  // kMinimalSaved come in on loading, not on saving. The four colours are written although this
  // test sets none.
  EXPECT_EQ(Read("LNROLL.CTL"),
            "SYSOPFIRST Ann\r\nSYSOPLAST \r\nBBSNAME \r\nBBSTYPE WWIV\r\nGAMES 3\r\nIDLEOUT 5\r\n"
            "COL1 11\r\nCOL2 15\r\nCOL3 0\r\nCOL4 4\r\n");
  // Cleared first, so that the check after the load proves that LoadSettings sets it.
  Utility().EditMode = false;
  ASSERT_TRUE(LoadSettings("LNROLL.CTL").Ok());
  EXPECT_TRUE(Utility().EditMode);
  EXPECT_EQ(Settings().SysopFirst, "Ann");
  EXPECT_EQ(Settings().GamesPerDay, "3");
  // Nothing but the file itself is left in the directory.
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(".")) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(ScratchDir, LoadTakesLfLinesLongLinesAndHighBytes) {
  // The file has bare LF ends and no line break after its last line, which must be read all the
  // same. It follows the 300-byte name, so it also shows that an overlong line does not disturb
  // the next one.
  Write("LNROLL.CTL", "GAMES 4\nBBSNAME " + std::string(300, '\xB0') +
                          "\nSYSOPFIRST \x8E"
                          "ke");
  ASSERT_TRUE(LoadSettings("LNROLL.CTL").Ok());
  EXPECT_EQ(Settings().GamesPerDay, "4");
  EXPECT_EQ(Settings().BbsName, "A LaNeRoLLeR Board");  // too long for the door: left out
  EXPECT_EQ(Settings().SysopFirst,
            "\x8E"
            "ke");
}

TEST_F(ScratchDir, LoadAndSaveReportTheirErrors) {
  FileResult missing = LoadSettings("LNROLL7.CTL");
  // The error is the system's errno value, and the message must name the file.
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_NE(missing.what.find("LNROLL7.CTL"), std::string::npos);
  FileResult noDir = SaveSettingsFrom("nodir/LNROLL.CTL", UtilitySettings{});
  EXPECT_FALSE(noDir.Ok());
}

// A FIFO or a device named like a control file is an error at once, never a wait.
TEST_F(ScratchDir, ControlFileThatIsNoRegularFileIsAnError) {
  // Opening a FIFO to read normally waits for a writer, and here none ever comes.
  ASSERT_EQ(mkfifo("LNROLL2.CTL", 0644), 0);
  // Reading this device would never reach an end. The link also shows that the kind of its target
  // counts, not the link itself.
  std::filesystem::create_symlink("/dev/zero", "LNROLL3.CTL");
  alarm(20);  // a read that blocks ends the test program
  for (const char* name : {"LNROLL2.CTL", "LNROLL3.CTL"}) {
    EXPECT_EQ(LoadSettings(name).error, kNotRegularFile) << name;
    EXPECT_EQ(CopyFile(name, "LNROLL9.CTL"), kCopySourceUnreadable) << name;
  }
  // The alarm must be cancelled, or it would end the program during a later test. The checks in
  // the loop are EXPECT, so none of them returns before this point.
  alarm(0);
  EXPECT_FALSE(EntryExists("LNROLL9.CTL"));
}

TEST_F(ScratchDir, CopyFileResults) {
  // The text is 5005 bytes with one CR LF inside and no line break at its end, so the copy has to
  // work on bytes and not on lines.
  std::string big(5000, 'x');
  big += "\r\nend";
  Write("LNROLL.CTL", big);
  EXPECT_EQ(CopyFile("LNROLL.CTL", "LNROLL7.CTL"), kCopyDone);
  EXPECT_EQ(Read("LNROLL7.CTL"), big);
  EXPECT_EQ(CopyFile("LNROLL.CTL", "LNROLL.CTL"), kCopySameFile);
  // Another spelling of the same path must be recognised too. The read that follows proves that
  // the file was not emptied by opening it as the target.
  EXPECT_EQ(CopyFile("LNROLL.CTL", "./LNROLL.CTL"), kCopySameFile);
  EXPECT_EQ(Read("LNROLL.CTL"), big);
  // The source is tried before the target is made, so a failed copy leaves no empty node file
  // behind.
  EXPECT_EQ(CopyFile("MISSING.CTL", "LNROLL8.CTL"), kCopySourceUnreadable);
  EXPECT_FALSE(EntryExists("LNROLL8.CTL"));
  EXPECT_EQ(CopyFile("LNROLL.CTL", "nodir/LNROLL9.CTL"), kCopyTargetUncreatable);
}

// The utility replaces a control file as the door replaces the player file: nodes and the
// utility may run as different users, so the file keeps its owner, group and mode.
TEST_F(ScratchDir, ReplacedControlFilesKeepOwnerAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  struct Case {
    const char* name;
    void (*replace)();
  };
  // The lambdas capture nothing, so they convert to plain function pointers. A failed ASSERT
  // inside one leaves just the lambda; the checks in the loop still run for that case.
  const Case cases[] = {
      {"saved settings", [] { ASSERT_TRUE(SaveSettingsFrom("LNROLL.CTL", UtilitySettings{}).Ok()); }},
      {"copied node file", [] { ASSERT_EQ(CopyFile("LNROLL1.CTL", "LNROLL.CTL"), kCopyDone); }},
  };
  for (const Case& c : cases) {
    // Both files are written anew in each round, since the round before replaced LNROLL.CTL.
    Write("LNROLL.CTL", "old\r\n");
    Write("LNROLL1.CTL", "copy\r\n");
    // The two ids differ from root's and from each other, so a lost owner or a swap of user and
    // group is noticed.
    ASSERT_EQ(::chown("LNROLL.CTL", 4321, 4322), 0);
    ASSERT_EQ(::chmod("LNROLL.CTL", 0640), 0);
    c.replace();
    struct stat st {};
    ASSERT_EQ(::stat("LNROLL.CTL", &st), 0) << c.name;
    EXPECT_EQ(st.st_uid, 4321u) << c.name;
    EXPECT_EQ(st.st_gid, 4322u) << c.name;
    // The mask removes the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0640u) << c.name;
    // Without this check a replacement that did nothing would pass, as owner and mode would be
    // untouched.
    EXPECT_NE(Read("LNROLL.CTL"), "old\r\n") << c.name;
  }
}

TEST_F(ScratchDir, EntryExistsForAnyKindAndCase) {
  EXPECT_FALSE(EntryExists("LNROLL.CTL"));
  // The lower-case file must be found under the upper-case name, even on a file system that tells
  // the two apart.
  Write("lnroll.ctl", "x");
  std::filesystem::permissions("lnroll.ctl", std::filesystem::perms::owner_read);
  EXPECT_TRUE(EntryExists("LNROLL.CTL"));
  std::filesystem::create_directory("LNROLL5.CTL");
  EXPECT_TRUE(EntryExists("LNROLL5.CTL"));
  // The digits go in as given, so the leading zero stays.
  EXPECT_EQ(NodeFileName("07"), "LNROLL07.CTL");
}

// What the utility writes, the game's reader takes to the same settings.
TEST(SavedFile, TheGameReadsTheSameSettings) {
  // Built by hand, so flags such as ComPortGiven and BaudLocked are set beside their values, as a
  // load would derive them from the lines.
  UtilitySettings s;
  s.SysopFirst = "Ann";
  s.SysopLast = "Lee";
  s.BbsName = "The Pin Palace";
  s.BbsType = "DOORSYS";
  s.MaxTime = "60";
  s.GamesPerDay = "3";
  s.BulletinsOn = true;
  s.AnsiBulletin = "/bbs/LNROLL.ANS";
  s.AsciiBulletin = "LNROLL.ASC";
  s.StraightAllowed = true;
  s.IdleMinutes = "7";
  s.LocalTimeout = true;
  s.PinStyleOne = true;
  s.ColoursSet = true;
  s.Colour1 = "14", s.Colour2 = "12", s.Colour3 = "1", s.Colour4 = "2";
  s.CommentaryOff = true;
  s.ComPortGiven = true;
  s.ComPort = "2";
  s.BaudLocked = true;
  s.LockedBaud = "38400";
  s.InternalRoutines = true;
  s.PortNumber = "3", s.PortHex = "03E8", s.PortIrq = "15";
  s.charset = "UTF8";
  s.logFile = "logs/node.log";
  s.nameFromAlias = true;
  s.monitorOff = true;
  s.monitorGroup = "BbsOps";

  DoorConfig c;
  // Needed before the lines are applied: fields that no line mentions, such as AliasAllowed, are
  // checked against these defaults.
  SetControlDefaults(c);
  ASSERT_EQ(ApplyControlLines(SettingsToLines(s), c), ControlStatus::Ok);
  EXPECT_EQ(c.SysopFirst, "Ann");
  EXPECT_EQ(c.SysopLast, "Lee");
  EXPECT_EQ(c.BbsName, "The Pin Palace");
  EXPECT_EQ(c.DropFileType, kDropDoorSys);
  EXPECT_EQ(c.MaxMinutes, 60);
  EXPECT_EQ(c.GamesPerDay, "3");
  EXPECT_TRUE(c.BulletinsOn);
  EXPECT_EQ(c.AnsiBulletin, "/bbs/LNROLL.ANS");
  EXPECT_EQ(c.AsciiBulletin, "LNROLL.ASC");
  EXPECT_TRUE(c.StraightAllowed);
  EXPECT_FALSE(c.AliasAllowed);
  EXPECT_EQ(c.IdleMinutes, "7");
  EXPECT_TRUE(c.LocalTimeout);
  EXPECT_TRUE(c.PinStyleOne);
  EXPECT_EQ(c.Colour1, 14);
  EXPECT_EQ(c.Colour2, 12);
  EXPECT_EQ(c.Colour3, 1);
  EXPECT_EQ(c.Colour4, 2);
  // The sense is reversed between the two sides: CommentaryOff in the utility is CommentaryOn
  // false in the door, and monitorOff works the same way.
  EXPECT_FALSE(c.CommentaryOn);
  EXPECT_EQ(c.ComPort, 2);
  EXPECT_EQ(c.LockedBaud, 38400);
  EXPECT_FALSE(c.Fossil || c.ExtendedFossil || c.DigiBoard);
  // The index is the port number itself, not the number less one. The address text "03E8" is read
  // as hexadecimal and the IRQ text "15" as decimal.
  EXPECT_EQ(c.PortBase[3], 0x3E8);
  EXPECT_EQ(c.PortIrq[3], 15);
  EXPECT_EQ(c.charset, CallerCharset::Utf8);
  EXPECT_EQ(c.logFileName, "logs/node.log");
  EXPECT_TRUE(c.nameFromAlias);
  EXPECT_FALSE(c.monitorOn);
  EXPECT_EQ(c.monitorGroup, "BbsOps");

  // The minimal file, and the extended FOSSIL line.
  UtilitySettings m;
  // The names stay empty here, and the door must still accept the file. MaxMinutes, the colours
  // and ComPort are then checked at the values they have when nothing sets them.
  m.BbsType = "WWIV";
  m.GamesPerDay = "1";
  m.IdleMinutes = "5";
  m.ExtendedFossil = true;
  m.FossilKeyword = "XFOSSIL";
  DoorConfig d;
  SetControlDefaults(d);
  ASSERT_EQ(ApplyControlLines(SettingsToLines(m), d), ControlStatus::Ok);
  EXPECT_EQ(d.DropFileType, kDropWwiv);
  EXPECT_EQ(d.MaxMinutes, 999);
  EXPECT_EQ(d.Colour1, 11);
  EXPECT_EQ(d.Colour2, 15);
  EXPECT_EQ(d.Colour3, 0);
  EXPECT_EQ(d.Colour4, 4);
  EXPECT_TRUE(d.CommentaryOn);
  EXPECT_TRUE(d.ExtendedFossil);
  EXPECT_EQ(d.ComPort, 0);
}

}  // namespace
}  // namespace lnr
