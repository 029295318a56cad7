/*
 * Drives the setup utility's questions and its settings editor with scripted keys, then checks the
 * stored settings, the cells on the screen and the files on disk. Keys go into a queue before the
 * call under test; when the queue runs dry, the keysRanOut hook can add more, copy the screen, or
 * return false to give up. Settings(), Utility() and the toolkit's hooks are shared state that
 * lasts from one call to the next, so a test sets the path and mode it needs before EditSettings.
 * Most scripts end with ExpectAllKeysUsed, because a leftover key means the questions did not come
 * as scripted.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "door/local/cp437.h"
#include "league/league_members.h"
#include "lnrcfg/input_field.h"
#include "lnrcfg/panel_images.h"
#include "lnrcfg/settings_editor.h"
#include "lnrcfg/utility_settings.h"
#include "support/golden_screen.h"
#include "support/scratch_dir.h"
#include "toolkit_fixture.h"

namespace lnr {
namespace {

class PromptTest : public ToolkitTest {
 protected:
  // Keys as text: "\r" is Enter; "~" stands for the key that dismisses an error box.  The
  // keys after a "~" are typed only once the program waits again, so a flush of the
  // keyboard after the box cannot eat them.
  void Keys(const std::string& text) {
    // "0\r~501\r" queues 0, Enter and the dismissing k at once; 501 and its Enter wait in later_
    // until the queue is empty.
    size_t tilde = text.find('~');
    Type(text.substr(0, tilde));
    // Text without a "~" leaves keysRanOut as it is, so a test may install its own hook first and
    // still use Keys.
    if (tilde == std::string::npos) return;
    Type("k");
    later_ = text.substr(tilde + 1);
    UtilityToolkit().keysRanOut = [this] {
      if (later_.empty()) return false;
      // Copied and cleared before the nested call, because Keys fills later_ again when the rest
      // holds another "~"; clearing it afterwards would lose those keys.
      std::string rest = later_;
      later_.clear();
      Keys(rest);
      return true;
    };
  }
  // Keys still held back behind an error box; empty when nothing is waiting.
  std::string later_;
  void ExpectAllKeysUsed() { EXPECT_TRUE(keys.keys.empty() && later_.empty()) << keys.keys.size() << " keys left"; }
};

// Each row's keys only come out right when exactly the listed error boxes appear: an error
// box takes the "~" key, so a missing box would type it into the field and a surplus one
// would swallow the next entry.
struct NumberCase {
  const char* name;
  const char* keys;
  const char* stored;
};

TEST_F(PromptTest, MaxTime) {
  // The range is tested at its edges: 500 is stored, while 0 and 501 each cost a dismissed box.
  // The last row needs four boxes before 60 is taken.
  const NumberCase cases[] = {
      {"empty means all BBS time", "\r", ""},
      {"500 is the top", "500\r", "500"},
      {"0, 501, 12a and -5 are refused", "0\r~501\r~12a\r~-5\r~60\r", "60"},
  };
  // The settings are not reset between rows, so each answer has to replace the one before it.
  for (const NumberCase& c : cases) {
    Keys(c.keys);
    AskMaxTime();
    EXPECT_EQ(Settings().MaxTime, c.stored) << c.name;
    ExpectAllKeysUsed();
  }
}

TEST_F(PromptTest, GamesPerDay) {
  // An empty entry is stored as "1" rather than left empty, unlike the maximum time. The edges are
  // 20, which is taken, and 0 and 21, which are refused.
  const NumberCase cases[] = {
      {"empty gives one game", "\r", "1"},
      {"20 is accepted", "20\r", "20"},
      {"0 and 21 are refused", "0\r~21\r~4\r", "4"},
  };
  for (const NumberCase& c : cases) {
    Keys(c.keys);
    AskGamesPerDay();
    EXPECT_EQ(Settings().GamesPerDay, c.stored) << c.name;
    ExpectAllKeysUsed();
  }
}

TEST_F(PromptTest, IdleTimeout) {
  // Zero is not refused here but turned into 5, and "00" shows that this goes by the value and not
  // by the exact text.
  const NumberCase cases[] = {
      {"empty gives 5", "\r", "5"},
      {"0 gives 5", "0\r", "5"},
      {"00 gives 5", "00\r", "5"},
      {"999 is accepted", "999\r", "999"},
      {"a non-digit is refused", "9x\r~12\r", "12"},
  };
  for (const NumberCase& c : cases) {
    Keys(c.keys);
    AskIdleTimeout();
    EXPECT_EQ(Settings().IdleMinutes, c.stored) << c.name;
    ExpectAllKeysUsed();
  }
}

TEST_F(PromptTest, DropFileType) {
  // The missing "~" after 0 and after the bare Enter is the check that neither raises a box; 14,
  // one past the last choice, does. What is stored is the type's keyword, not the number typed.
  const NumberCase cases[] = {
      {"0 and empty ask again quietly, 14 is refused", "0\r\r14\r~5\r", "WWIV"},
      {"1 is DOOR.SYS", "1\r", "DOORSYS"},
      {"12 is TriBBS", "12\r", "TRIBBS"},
      {"13 is DOOR32.SYS", "13\r", "DOOR32"},
  };
  for (const NumberCase& c : cases) {
    Keys(c.keys);
    AskDropFileType();
    EXPECT_EQ(Settings().BbsType, c.stored) << c.name;
    ExpectAllKeysUsed();
  }
}

TEST_F(PromptTest, ColoursRefuseSevenAndKeepDefaults) {
  // Refused entries leave the message up and ask the same field again (no extra key).
  Keys("7\r16\r1a\r0\r\r\r9\r");
  // The first field turns down 7, 16 and 1a and then takes 0; two bare Enters give 15 and 0 for
  // the second and third, and 9 goes into the fourth.
  AskColours();
  UtilitySettings& s = Settings();
  EXPECT_EQ(s.Colour1, "0");
  EXPECT_EQ(s.Colour2, "15");
  EXPECT_EQ(s.Colour3, "0");
  EXPECT_EQ(s.Colour4, "9");
  EXPECT_NE(Row(16).find("Valid color choices are shown above!"), std::string::npos);
  ExpectAllKeysUsed();

  Keys("y\r\r\r\r");
  AskChangeColours();
  EXPECT_TRUE(s.ColoursSet);
  // Colour 1 was 0 after the first round, yet a bare Enter now gives 11: an empty field takes the
  // default, not the last answer. Index 6 follows the saved order, in which three sysop and board
  // lines, BBSTYPE, GAMES and IDLEOUT come before COL1.
  EXPECT_EQ(SettingsToLines(s)[6], "COL1 11");
  Keys("n");
  AskChangeColours();
  EXPECT_FALSE(s.ColoursSet);
}

TEST_F(PromptTest, YesNoQuestionsIgnoreOtherKeys) {
  // The x and q are skipped without a box, and the capital Y counts as yes.
  Keys("xqY");
  AskStraightThrow();
  EXPECT_TRUE(Settings().StraightAllowed);
  Keys("n");
  AskAliases();
  EXPECT_FALSE(Settings().AliasAllowed);
  Keys("y");
  AskLocalTimeout();
  EXPECT_TRUE(Settings().LocalTimeout);
  // Yes sets CommentaryOff, since the question is whether the commentary is to be turned off.
  Keys("Y");
  AskCommentary();
  EXPECT_TRUE(Settings().CommentaryOff);
  // Both x and 3 are passed over, and 2 picks the second style, which is stored as PinStyleOne
  // being false.
  Keys("x32");
  AskPinStyle();
  EXPECT_FALSE(Settings().PinStyleOne);
  EXPECT_EQ(TextAt(26, 11, " \xAD \xAD \xAD \xAD              o o o o "), " \xAD \xAD \xAD \xAD              o o o o ");
  ExpectAllKeysUsed();
}

TEST_F(PromptTest, SysopInfoAsksUntilEachFieldIsFilled) {
  // The first Enter and the one after Ann's are empty answers, so the first and last name are each
  // asked for twice.
  Keys("\rAnn\r\rLee\rPin Palace\r");
  AskSysopInfo();
  EXPECT_EQ(Settings().SysopFirst, "Ann");
  EXPECT_EQ(Settings().SysopLast, "Lee");
  EXPECT_EQ(Settings().BbsName, "Pin Palace");
  EXPECT_EQ(Span(6, 14, 29), "Sysop Firstname:");
  EXPECT_EQ(Span(12, 31, 40), "Pin Palace");
  ExpectAllKeysUsed();
}

TEST_F(PromptTest, BulletinPaths) {
  test::ScratchDir dir;
  test::WriteBytes("OLD.ANS", "keep me");
  struct stat before {};
  ::stat("OLD.ANS", &before);
  ::mkdir("ro", 0555);

  Keys("\r");
  EXPECT_EQ(AskBulletinPath("ANSI", "LNROLL.ANS"), "LNROLL.ANS");
  // A name without a dot and a path in a directory that is not there are both turned down and
  // asked for again, with no key needed in between.
  Keys("nodot\rmissing/X.ANS\rOLD.ANS\r");
  EXPECT_EQ(AskBulletinPath("ANSI", "LNROLL.ANS"), "OLD.ANS");
  ExpectAllKeysUsed();
  EXPECT_EQ(test::ReadBytes("OLD.ANS"), "keep me");
  struct stat after {};
  ::stat("OLD.ANS", &after);
  // The checks on the path must not touch a bulletin that already exists. The inode is compared
  // too, because a file deleted and made again within the same second would keep its mtime.
  EXPECT_EQ(after.st_mtime, before.st_mtime);
  EXPECT_EQ(after.st_ino, before.st_ino);

  EXPECT_TRUE(BulletinPathUsable(dir.Path() + "/NEW.ASC"));
  EXPECT_FALSE(BulletinPathUsable("ro"));
  // Root is not held back by permission bits, so these refusals can be tested only under another
  // user.
  if (::geteuid() != 0) {
    EXPECT_FALSE(BulletinPathUsable("ro/X.ASC"));
    ::mkdir("nosearch", 0200);  // writable, not searchable: no file can be made in it
    EXPECT_FALSE(BulletinPathUsable("nosearch/X.ASC"));
    ::rmdir("nosearch");
  }
  // The two entries are OLD.ANS and ro; nosearch is already removed, and a file left over from
  // testing NEW.ASC would make three.
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(".")) ++entries;
  EXPECT_EQ(entries, 2);  // nothing was created

  // After the y, the bare Enter takes the default ANSI name and B.ASC is typed for the other.
  Keys("y\rB.ASC\r");
  AskBulletins();
  EXPECT_TRUE(Settings().BulletinsOn);
  EXPECT_EQ(Settings().AnsiBulletin, "LNROLL.ANS");
  EXPECT_EQ(Settings().AsciiBulletin, "B.ASC");
  Keys("n");
  AskBulletins();
  EXPECT_FALSE(Settings().BulletinsOn);
  // Answering no switches the bulletins off but keeps their names in the settings.
  EXPECT_EQ(Settings().AsciiBulletin, "B.ASC");
}

TEST_F(PromptTest, EditorScreenShowsTheRecord) {
  // A reference to the live settings, so assigning to s changes what the editor draws and saves.
  UtilitySettings& s = Settings();
  s = SettingsFromLines(
      {"BBSTYPE DOORSYS", "IDLEOUT 7", "GAMES 3", "ALIAS Y", "PINS Y", "PORT3 03E8 15", "LOCKBAUD 19200"});
  Utility().EditedPath = "/bbs/LNROLL.CTL";
  Utility().EditMode = true;
  Keys("MmX");  // two redraws, then leave
  EditSettings();
  ExpectAllKeysUsed();
  EXPECT_EQ(TextAt(25, 2, "[ Now editing /bbs/LNROLL.CTL ]"), "[ Now editing /bbs/LNROLL.CTL ]");
  EXPECT_EQ(Attr(25, 2), MakeAttr(15, 1));
  EXPECT_EQ(TextAt(7, 4, "[A] Dropfile Type       : DOORSYS"), "[A] Dropfile Type       : DOORSYS");
  // Columns 8, 11 and 33 fall on the key letter, the first letter of the label and the first
  // letter of the value, which have three different colours.
  EXPECT_EQ(Attr(8, 4), MakeAttr(15, 7));
  EXPECT_EQ(Attr(11, 4), MakeAttr(1, 7));
  EXPECT_EQ(Attr(33, 4), MakeAttr(0, 7));
  EXPECT_EQ(TextAt(45, 4, "[H] Comments       : Active"), "[H] Comments       : Active");
  EXPECT_EQ(TextAt(7, 5, "[B] Inactivity Timeout  : 7 min."), "[B] Inactivity Timeout  : 7 min.");
  EXPECT_EQ(TextAt(7, 6, "[C] Max time per session: online time"), "[C] Max time per session: online time");
  EXPECT_EQ(TextAt(7, 7, "[D] Handles allowed?    : Yes"), "[D] Handles allowed?    : Yes");
  EXPECT_EQ(TextAt(45, 8, "[L] Pin type used  : \xAD \xAD \xAD"), "[L] Pin type used  : \xAD \xAD \xAD");
  EXPECT_EQ(TextAt(45, 9, "[M] Random lanes?  : N/A"), "[M] Random lanes?  : N/A");
  EXPECT_EQ(TextAt(7, 11, "Ansibull path/name : N/A"), "Ansibull path/name : N/A");
  EXPECT_EQ(TextAt(7, 15, "Comport      : N/A"), "Comport      : N/A");
  EXPECT_EQ(TextAt(7, 16, "Locked Baud  : 19200"), "Locked Baud  : 19200");
  EXPECT_EQ(TextAt(7, 17, "Fossil Type  : Inactive"), "Fossil Type  : Inactive");
  // Neither DIGI nor a FOSSIL line was loaded, so the internal routines are active and the loaded
  // port line is shown below them.
  EXPECT_EQ(TextAt(31, 15, "Internal com routines?    : Active"), "Internal com routines?    : Active");
  EXPECT_EQ(TextAt(31, 16, "Non-standard port settings:"), "Non-standard port settings:");
  EXPECT_EQ(TextAt(33, 17, "Port : 3 Hex : 03E8 IRQ : 15"), "Port : 3 Hex : 03E8 IRQ : 15");
  EXPECT_EQ(TextAt(7, 22, "[ Press 'Q' to QUIT and SAVE, 'X' to ABORT, 'Z' for GLOBAL SAVE ]"),
            "[ Press 'Q' to QUIT and SAVE, 'X' to ABORT, 'Z' for GLOBAL SAVE ]");
}

TEST_F(PromptTest, CharsetAndLogFileAreShownAndSet) {
  UtilitySettings& s = Settings();
  s = SettingsFromLines({"BBSTYPE DOOR32", "CHARSET utf-8", "LOGFILE /var/log/lnroll/node1.log"});
  Utility().EditedPath = "/bbs/LNROLL.CTL";
  Keys("X");
  EditSettings();
  EXPECT_EQ(TextAt(45, 10, "[N] Caller charset : UTF-8"), "[N] Caller charset : UTF-8");
  EXPECT_EQ(TextAt(7, 20, "[O] Log file            : /var/log/lnroll/node1.log"),
            "[O] Log file            : /var/log/lnroll/node1.log");

  // The third choice, detection, is stored as an empty string, which the editor shows as "Detect".
  // The x in front of the 1 is ignored.
  const std::pair<const char*, const char*> choices[] = {{"x1", "CP437"}, {"2", "UTF8"}, {"3", ""}};
  for (const auto& [typed, stored] : choices) {
    Keys(typed);
    AskCharset();
    EXPECT_EQ(s.charset, stored) << typed;
    ExpectAllKeysUsed();
  }
  Keys("N3X");  // through the editor: back to detection
  // Starts from a fixed character set, so that the "Detect" checked below can only come from the
  // answer 3.
  s.charset = "CP437";
  EditSettings();
  EXPECT_EQ(TextAt(45, 10, "[N] Caller charset : Detect"), "[N] Caller charset : Detect");

  s.logFile.clear();
  Keys("bowl.log\r");
  AskLogFile();
  EXPECT_EQ(s.logFile, "bowl.log");
  ExpectAllKeysUsed();

  // A name longer than the field, left as shown, is kept whole: never saved cut.
  const std::string longName = "/var/log/lnroll/" + std::string(60, 'n') + "/node1.log";
  // The name has 16 + 60 + 10 = 86 characters, more than a row of 80 columns can show, so what is
  // visible in the field cannot be the whole value.
  s = SettingsFromLines({"LOGFILE " + longName});
  // Makes sure that loading kept the name whole; a cut found after AskLogFile is then the
  // question's doing.
  ASSERT_EQ(s.logFile, longName);
  Keys("\r");
  AskLogFile();
  EXPECT_EQ(s.logFile, longName);
  ExpectAllKeysUsed();
}

TEST_F(PromptTest, WebBulletinsAreShownAndSet) {
  test::ScratchDir dir;
  UtilitySettings& s = Settings();
  Utility().EditedPath = "/bbs/LNROLL.CTL";
  Keys("X");
  EditSettings();
  EXPECT_EQ(TextAt(7, 13, "[W] Web page, feed : N/A"), "[W] Web page, feed : N/A");

  Keys("y\rscores.json\r");  // the page's default name, then a name of the sysop's own
  AskWebBulletins();
  ExpectAllKeysUsed();
  EXPECT_EQ(s.htmlBulletin, "LNROLL.HTM");
  EXPECT_EQ(s.jsonBulletin, "scores.json");
  EXPECT_FALSE(s.BulletinsOn);  // the ANSI and ASCII bulletins stay as they were
  Keys("X");
  EditSettings();
  EXPECT_EQ(TextAt(7, 13, "[W] Web page, feed : LNROLL.HTM, scores.json"),
            "[W] Web page, feed : LNROLL.HTM, scores.json");
  EXPECT_EQ(Attr(8, 13), MakeAttr(15, 7));

  s.htmlBulletin = "/var/www/lnroll/index.html";  // long paths keep their file names
  s.jsonBulletin = "/var/www/lnroll/scores.json";
  Keys("X");
  EditSettings();
  // Each path is shortened from the left to 22 characters, three dots and its last 19: the 26 of
  // "/var/www/lnroll/index.html" become "...w/lnroll/index.html".
  EXPECT_EQ(TextAt(7, 13, "[W] Web page, feed : ...w/lnroll/index.html, .../lnroll/scores.json"),
            "[W] Web page, feed : ...w/lnroll/index.html, .../lnroll/scores.json");

  // W opens the question, n empties both names, and X leaves the editor.
  Keys("WnX");  // through the editor: no web files
  EditSettings();
  EXPECT_TRUE(s.htmlBulletin.empty());
  EXPECT_TRUE(s.jsonBulletin.empty());
  EXPECT_EQ(TextAt(7, 13, "[W] Web page, feed : N/A"), "[W] Web page, feed : N/A");
}

TEST_F(PromptTest, MonitorIsShownAndSet) {
  UtilitySettings& s = Settings();
  s = SettingsFromLines({"BBSTYPE DOOR32"});
  Utility().EditedPath = "/bbs/LNROLL.CTL";
  Keys("X");
  EditSettings();
  // The monitor counts as on when the loaded lines do not mention it. The blank after "On"
  // matters: with a group set, a comma would stand there.
  EXPECT_EQ(TextAt(31, 18, "[U] Monitor (lnrmon): On "), "[U] Monitor (lnrmon): On ");

  Keys("ybbsops\r");
  AskMonitor();
  ExpectAllKeysUsed();
  // The flag is stored the other way round from the question, so yes leaves monitorOff false.
  EXPECT_FALSE(s.monitorOff);
  EXPECT_EQ(s.monitorGroup, "bbsops");
  Keys("X");
  EditSettings();
  EXPECT_EQ(TextAt(31, 18, "[U] Monitor (lnrmon): On, group bbsops"), "[U] Monitor (lnrmon): On, group bbsops");

  Keys("UnX");  // through the editor: off
  EditSettings();
  EXPECT_TRUE(s.monitorOff);
  EXPECT_EQ(TextAt(31, 18, "[U] Monitor (lnrmon): Off "), "[U] Monitor (lnrmon): Off ");
}

TEST_F(PromptTest, PlayerNameFieldIsShownAndChosen) {
  UtilitySettings& s = Settings();
  s = SettingsFromLines({"BBSTYPE DOOR32"});
  Utility().EditedPath = "/bbs/LNROLL.CTL";
  Keys("X");
  EditSettings();
  EXPECT_EQ(TextAt(7, 21, "[P] Player name from    : Dropfile real name"),
            "[P] Player name from    : Dropfile real name");
  EXPECT_EQ(TextAt(7, 22, "[ Press"), "[ Press");  // the frame's bottom line is untouched

  // The x and the 3 are no choices and are skipped; 2 takes the alias and 1 the real name.
  const std::pair<const char*, bool> choices[] = {{"x2", true}, {"31", false}};
  for (const auto& [typed, alias] : choices) {
    Keys(typed);
    AskNameField();
    EXPECT_EQ(s.nameFromAlias, alias) << typed;
    ExpectAllKeysUsed();
  }
  Keys("P2X");  // through the editor
  EditSettings();
  ExpectAllKeysUsed();
  EXPECT_TRUE(s.nameFromAlias);
  EXPECT_EQ(TextAt(7, 21, "[P] Player name from    : Dropfile alias"), "[P] Player name from    : Dropfile alias");
}

TEST_F(PromptTest, LeagueIsSetWithItsKeyMaskedAndAddressesChecked) {
  UtilitySettings& s = Settings();
  s.BbsName = "The Pin Palace";
  Utility().EditedPath = "/bbs/LNROLL.CTL";
  // Name; the board's name offered from BBSNAME; an address refused, then one taken; the
  // hub; no key refused, a key with ";" refused, then the key; both directories.
  Keys("Pin Masters\r\r2/250:17\r2:250/17.3\r2:250/1\r\rbad;key\rTopSecret\r/spool/out\r/spool/in\r");
  // The script has no "~", so the refused address and keys must be asked for again without a box
  // that waits for a key.
  AskLeague();
  ExpectAllKeysUsed();
  EXPECT_EQ(s.league, "Pin Masters");
  EXPECT_EQ(s.leagueBoard, "The Pin Palace");
  EXPECT_EQ(s.leagueAddr, "2:250/17.3");
  EXPECT_EQ(s.leagueHub, "2:250/1");
  EXPECT_EQ(s.leagueKey, "TopSecret");
  EXPECT_EQ(s.leagueOut, "/spool/out");
  EXPECT_EQ(s.leagueIn, "/spool/in");
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(Row(row).find("TopSecret"), std::string::npos) << "row " << row;
  // TopSecret has nine letters but eight stars and two blanks are shown, so the mask does not give
  // the key's length away.
  EXPECT_EQ(TextAt(29, 13, "********  "), "********  ");

  Keys("X");
  EditSettings();
  EXPECT_EQ(TextAt(7, 19, "[T] InterBBS league     : Pin Masters, member 2:250/17.3"),
            "[T] InterBBS league     : Pin Masters, member 2:250/17.3");
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(Row(row).find("TopSecret"), std::string::npos) << "row " << row;

  // Again: the key is shown as stars only and Enter keeps it; the hub's own address as hub
  // makes this board the hub.
  Keys("\r\r\r\b\b\b\b\b\b\b2:250/17.3\r\r\r\r\r");  // the last Enter: no members list now
  // The seven backspaces erase the hub shown in the field, "2:250/1", before this board's own
  // address is typed over it.
  AskLeague();
  ExpectAllKeysUsed();
  EXPECT_EQ(TextAt(29, 13, "********"), "********");
  EXPECT_EQ(s.leagueKey, "TopSecret");
  // An empty hub is how the settings say that this board is the hub, and the editor's line below
  // changes from "member" to "hub".
  EXPECT_TRUE(s.leagueHub.empty());
  Keys("X");
  EditSettings();
  EXPECT_EQ(TextAt(7, 19, "[T] InterBBS league     : Pin Masters, hub 2:250/17.3"),
            "[T] InterBBS league     : Pin Masters, hub 2:250/17.3");

  Keys("T");  // through the editor: an empty name leaves the league
  // Thirty backspaces are more than the eleven characters of "Pin Masters"; the surplus does
  // nothing in the empty field.
  Type(std::string(30, '\b'));
  Keys("\rX");
  EditSettings();
  EXPECT_TRUE(s.league.empty());
  // Leaving the league drops its key as well as its name.
  EXPECT_TRUE(s.leagueKey.empty());
  EXPECT_EQ(TextAt(7, 19, "[T] InterBBS league     : N/A"), "[T] InterBBS league     : N/A");
}

TEST_F(PromptTest, TheHubsMembersListIsEditedWithItsKeysMasked) {
  test::ScratchDir dir;
  UtilitySettings& s = Settings();
  // leagueHub is left unset, which makes this board the hub; the members list is the hub's.
  s.league = "Pin Masters";
  s.leagueBoard = "Hub Lanes";
  s.leagueAddr = "2:250/1";
  s.leagueKey = "HubKey";
  s.leagueOut = "/spool/out";
  s.leagueIn = "/spool/in";
  // LGMEMBER.CTL is written next to the edited control file, so the path has to lie in the scratch
  // directory.
  Utility().EditedPath = dir.Path() + "/LNROLL.CTL";
  // Through the league's fields as they are, then M: two members added, the first given a new
  // key (its address and name kept), the second taken out again, then Enter saves.
  Keys(
      "\r\r\r\r\r\r\rM"
      "A2:250/17\rThe Pin Palace\rPalaceKey\r"
      "A2:250/99x\r2:250/18\rStrike Zone\r\rZoneKey\r"
      "E1\r\r\rNewPalaceKey\r"
      "D2\r\r");
  // Seven Enters pass the league's fields before M. While the second member is added, the address
  // 2:250/99x and an empty key are each refused and asked for again. The new key for member 1 is
  // typed without backspaces and still replaces the old one whole.
  AskLeague();
  ExpectAllKeysUsed();
  const std::string path = dir.Path() + "/LGMEMBER.CTL";
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask leaves the permission bits alone, and 0600 lets the owner read and write and nobody
  // else.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "it holds every member's key";
  std::string text = test::ReadBytes(path);
  EXPECT_EQ(ParseLeagueMembers(text), (std::vector<LeagueMember>{{{2, 250, 17, 0}, "The Pin Palace", "NewPalaceKey"}}));
  // Searching for PalaceKey also finds NewPalaceKey, so three words cover the four keys.
  for (int row = 1; row <= 25; ++row)
    for (const char* key : {"PalaceKey", "ZoneKey", "HubKey"})
      EXPECT_EQ(Row(row).find(key), std::string::npos) << "row " << row << " shows " << key;
}

TEST_F(PromptTest, EditorClearsThePortWhenADriverIsSet) {
  Settings() = SettingsFromLines({"PORT3 03E8 15", "DIGI"});
  // X is pressed at once: the port has to be gone without a question being answered, because DIGI
  // was loaded along with it.
  Keys("X");
  EditSettings();
  EXPECT_EQ(TextAt(31, 15, "Internal com routines?    : Inactive"), "Internal com routines?    : Inactive");
  EXPECT_EQ(TextAt(31, 16, "          "), "          ");
  EXPECT_EQ(TextAt(7, 18, "Digi Support?: Yes"), "Digi Support?: Yes");
  EXPECT_TRUE(Settings().PortNumber.empty());
}

TEST_F(PromptTest, EditorQSavesXAndZWriteNothing) {
  test::ScratchDir dir;
  test::WriteBytes("LNROLL.CTL", "games 5\r\nLANES Y\r\n");
  Utility().EditedPath = dir.Path() + "/LNROLL.CTL";
  ASSERT_TRUE(LoadSettings(Utility().EditedPath).Ok());
  // H and y change the commentary in memory; the blanks are ignored and X must leave the file as
  // it was.
  Keys("h y X");
  EditSettings();
  EXPECT_EQ(test::ReadBytes("LNROLL.CTL"), "games 5\r\nLANES Y\r\n");
  // Set to zero so that the check after the editor measures just the wait that Z makes, 2000 ms on
  // the fixture's clock.
  clock.ms = 0;
  Keys("zX");
  EditSettings();
  EXPECT_EQ(clock.ms, 2000);
  EXPECT_EQ(test::ReadBytes("LNROLL.CTL"), "games 5\r\nLANES Y\r\n");
  Keys("hyQ");
  EditSettings();
  // Q writes the file anew from the settings instead of patching it: "games 5" returns in
  // capitals, defaults such as the board's name are added, the LANES line is not carried over, and
  // the y under H becomes COMMENTS N.
  EXPECT_EQ(test::ReadBytes("LNROLL.CTL"),
            "SYSOPFIRST The\r\nSYSOPLAST Sysop\r\nBBSNAME A LaNeRoLLeR Board\r\nBBSTYPE LOCAL\r\nGAMES 5\r\n"
            "IDLEOUT \r\nCOL1 11\r\nCOL2 15\r\n"
            "COL3 0\r\nCOL4 4\r\nCOMMENTS N\r\n");
  ExpectAllKeysUsed();
}

// A save the directory does not take shows the error box and leaves the editor open with the
// edits; once the sysop has fixed the directory, Q saves them.
TEST_F(PromptTest, EditorSaveThatFailsKeepsTheEditsForAnotherTry) {
  test::ScratchDir dir;
  test::WriteBytes("LNROLL.CTL", "games 5\r\n");
  ASSERT_TRUE(LoadSettings("LNROLL.CTL").Ok());
  Utility().EditedPath = dir.Path() + "/node/LNROLL.CTL";  // its directory is not there yet
  struct Ended {};
  // Throws instead of ending the process, so an editor that gives up on the failed save is
  // reported as a test failure.
  ExitAndShellHooks().exit = [](int, const std::string&) { throw Ended{}; };
  std::string box;
  // Runs when the error box is waiting for a key. A filled box string marks that this has
  // happened, so a second dry queue returns false instead of typing again.
  UtilityToolkit().keysRanOut = [&] {
    if (!box.empty()) return false;
    for (int row = 9; row <= 15; ++row) box += Row(row) + "\n";
    ::mkdir("node", 0755);  // the sysop fixes the directory
    // The k dismisses the box and Q tries the save again, now that the directory exists.
    Type("kQ");
    return true;
  };
  // Typed after the hook is installed, which works because Keys leaves the hook alone when there
  // is no "~".
  Keys("hyQ");
  try {
    EditSettings();
  } catch (const Ended&) {
    ADD_FAILURE() << "the utility ended on the failed save";
  }
  ExitAndShellHooks().exit = [](int code, const std::string&) { std::exit(code); };
  // The hook refers to the local box, so it must not stay installed after the test returns.
  UtilityToolkit().keysRanOut = nullptr;
  EXPECT_NE(box.find("I/O error 2 (No such file or directory)"), std::string::npos) << box;
  EXPECT_NE(box.find("node/LNROLL.CTL"), std::string::npos) << box;
  EXPECT_NE(box.find("your changes are kept"), std::string::npos) << box;
  // COMMENTS N is the edit made before the failed save, so the second Q saved what the sysop had
  // changed.
  EXPECT_EQ(test::ReadBytes("node/LNROLL.CTL"),
            "SYSOPFIRST The\r\nSYSOPLAST Sysop\r\nBBSNAME A LaNeRoLLeR Board\r\nBBSTYPE LOCAL\r\nGAMES 5\r\n"
            "IDLEOUT \r\nCOL1 11\r\nCOL2 15\r\n"
            "COL3 0\r\nCOL4 4\r\nCOMMENTS N\r\n");
  ExpectAllKeysUsed();
}

TEST_F(PromptTest, ShellRunsComspecWithTheTerminalHandedBack) {
  test::ScratchDir dir;
  test::WriteBytes("shell.sh", "#!/bin/sh\necho ran > ran.txt\n");
  ::chmod("shell.sh", 0755);
  // The full path is used, so finding the script does not depend on the directory the shell is
  // started from.
  std::string script = dir.Path() + "/shell.sh";
  ::setenv("COMSPEC", script.c_str(), 1);
  int suspended = 0, resumed = 0;
  ExitAndShellHooks().suspendTerminal = [&] { ++suspended; };
  ExitAndShellHooks().resumeTerminal = [&] { ++resumed; };
  Keys("sX");
  EditSettings();
  ::unsetenv("COMSPEC");
  // The counting hooks hold references to local variables and are replaced before those go out of
  // scope.
  ExitAndShellHooks().suspendTerminal = [] {};
  ExitAndShellHooks().resumeTerminal = [] {};
  EXPECT_EQ(test::ReadBytes("ran.txt"), "ran\n");
  // One call of each hook shows that the terminal was given up once for the shell and taken back
  // once.
  EXPECT_EQ(suspended, 1);
  EXPECT_EQ(resumed, 1);
}

TEST_F(PromptTest, PanelImagesStayWithinTheirLimits) {
  for (const PanelImage* image :
       {&TitleScreen(), &SysopInfoScreen(), &DropFileScreen(), &ColourScreen(), &FossilScreen()}) {
    for (const std::string& line : *image) EXPECT_LE(line.size(), 255u);
  }
  ShowAnsiScreen(DropFileScreen());
  // Span takes the row first, Attr the column first, so both look at row 10 here. Columns 19 and
  // 33 are the first letters of WWIV and CHAIN.TXT.
  EXPECT_EQ(Span(10, 14, 41), " 5   WWIV       -  CHAIN.TXT");
  EXPECT_EQ(Attr(19, 10), MakeAttr(4, 7));
  EXPECT_EQ(Attr(33, 10), MakeAttr(1, 7));
  EXPECT_EQ(Attr(43, 10), MakeAttr(0, 7));
  EXPECT_EQ(Span(5, 14, 30), "\xB0\xB0   Enter Choice");
  EXPECT_EQ(Span(18, 14, 42), "13   DOOR32     -  DOOR32.SYS");
  EXPECT_EQ(Span(4, 13, 32), "Note: DOOR.SYS works");
  ShowAnsiScreen(ColourScreen());
  // The brackets leave columns 28 and 29 free on each of the four colour rows, enough for a
  // two-digit number such as 15.
  for (int row = 14; row <= 17; ++row) {
    EXPECT_EQ(Glyph(27, row), '[') << row;
    EXPECT_EQ(Glyph(30, row), ']') << row;
  }
  EXPECT_EQ(Span(14, 14, 25), "Color 1 [11]");
  EXPECT_EQ(Span(10, 34, 35), "15");
  EXPECT_EQ(Attr(37, 10), MakeAttr(15, 7));
  // The outer frame: bright white top and left, dark grey bottom and right.
  EXPECT_EQ(Attr(11, 3), MakeAttr(15, 7));
  EXPECT_EQ(Attr(11, 10), MakeAttr(15, 7));
  EXPECT_EQ(Attr(69, 10), MakeAttr(8, 7));
  EXPECT_EQ(Attr(40, 19), MakeAttr(8, 7));
}

// The editor whole, every cell's glyph and colour, against its golden; and each yes/no
// question's panel as it waits for the answer.
TEST_F(PromptTest, EditorAndItsQuestionsMatchTheirGoldens) {
  UtilitySettings& s = Settings();
  s = SettingsFromLines({"BBSTYPE DOOR32", "IDLEOUT 7", "GAMES 3", "ALIAS Y", "PINS Y", "PORT3 03E8 15",
                         "LOCKBAUD 19200", "CHARSET utf-8", "LEAGUE Pin Masters", "HTMLBULL LNROLL.HTM"});
  Utility().EditedPath = "/bbs/LNROLL.CTL";
  Utility().EditMode = true;
  Keys("X");
  EditSettings();
  ExpectAllKeysUsed();
  EXPECT_TRUE(test::MatchesGolden(con.screen, "lnrcfg/golden/editor.txt"));

  const struct {
    char key;
    const char* name;
  } questions[] = {{'D', "aliases"},       {'E', "colours"},        {'F', "bulletins"}, {'H', "commentary"},
                   {'I', "local_timeout"}, {'K', "straight_throw"}, {'U', "monitor"},   {'W', "web_bulletins"}};
  // The settings are not reset between questions and each one is answered n, so a later screen can
  // show earlier answers; changing the order of the table may change the goldens.
  for (const auto& q : questions) {
    SCOPED_TRACE(q.name);
    // A copy taken while the question waits, because the editor draws over it before EditSettings
    // returns.
    Screen asking;
    Keys(std::string(1, q.key));
    UtilityToolkit().keysRanOut = [&] {
      asking = con.screen;
      UtilityToolkit().keysRanOut = nullptr;
      Keys("nX");
      return true;
    };
    EditSettings();
    ExpectAllKeysUsed();
    EXPECT_TRUE(test::MatchesGolden(asking, std::string("lnrcfg/golden/editor_asks_") + q.name + ".txt"));
  }
}

// Every key of the editor opens its own question: the screen at the question's first wait
// shows its words.  (Q, X, Z and S are tested with saving, leaving and the shell.)
TEST_F(PromptTest, EachEditorKeyOpensItsQuestion) {
  struct KeyQuestion {
    char key;
    const char* shows;
  };
  const KeyQuestion questions[] = {
      {'A', "WWIV"},
      {'B', "inactivity timeout in minutes"},
      {'C', "amount of minutes a player can stay"},
      {'D', "Allow Alias Names?"},
      {'E', "change Game colors?"},
      {'F', "create high score bulletins?"},
      {'G', "pass the comport number"},
      {'H', "commentary turned OFF"},
      {'I', "active in LOCAL sessions?"},
      {'J', "number of games you wish have"},
      {'K', "straight throw key option"},
      {'L', "What type of Bowling pins"},
      {'N', "Which character set"},
      {'O', "Name of the node's log file"},
      {'P', "Which of the dropfile's names"},
      {'T', "InterBBS league:"},
      {'U', "watch and steer a node with lnrmon"},
      {'W', "web page and JSON feed"},
  };
  // Thrown to get out of EditSettings at the question's first wait, without answering it.
  struct Asked {};
  for (const KeyQuestion& k : questions) {
    SCOPED_TRACE(std::string(1, k.key));
    // The exception cuts the round before off in the middle of a question, so the state, the
    // console and the toolkit's link to it are set up afresh before the hooks go in.
    ResetUtilityState();
    Utility().EditedPath = "/bbs/LNROLL.CTL";
    Utility().EditMode = true;
    con = Console{};
    AttachToolkit(con, keys);
    std::string shown;
    // Keeps the screen's text, then returns false to say that no more keys will come; the toolkit
    // then calls keyboardGone, which throws.
    UtilityToolkit().keysRanOut = [&] {
      shown = con.screen.Text();
      return false;
    };
    UtilityToolkit().keyboardGone = [] { throw Asked{}; };
    Type(std::string(1, k.key));
    EXPECT_THROW(EditSettings(), Asked);
    // The screen's text is in code page 437 and is converted so that a failure message can be read
    // in a UTF-8 terminal.
    EXPECT_NE(shown.find(k.shows), std::string::npos) << Cp437ToUtf8(shown);
  }
  // Both hooks are cleared because the first one refers to a variable of the loop, and the second
  // would throw in a later test.
  UtilityToolkit().keysRanOut = nullptr;
  UtilityToolkit().keyboardGone = nullptr;
}

}  // namespace
}  // namespace lnr
