/*
 * Runs the settings editor: a screen of current values, a key for each prompt, and the save.
 * EditSettings redraws the screen on every pass, reads a key and runs its entry in kEditorKeys.
 * The prompts put their answers straight into the shared Settings() record and mostly leave their
 * panels for the next redraw to cover. SaveEdited hands that record to SaveSettings; the league
 * members list is a separate file, which EditMembers writes when the sysop leaves it. Yes/No
 * questions are constant tables drawn by AskQuestion.
 */
#include "lnrcfg/settings_editor.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <span>

#include "door/clock.h"
#include "door/control_syntax.h"
#include "door/local/ascii.h"
#include "door/platform/files.h"
#include "door/platform/shell.h"
#include "league/league_format.h"
#include "league/league_members.h"
#include "lnrcfg/input_field.h"
#include "lnrcfg/node_files.h"
#include "lnrcfg/panel_images.h"
#include "lnrcfg/panel_markup.h"
#include "lnrcfg/toolkit.h"
#include "lnrcfg/utility_settings.h"

namespace lnr {

namespace {

constexpr int kWhite = 15, kGrey = 7, kBlue = 1, kRed = 4, kBlack = 0;

// Upper bound for both the number typed in AskDropFileType and the index in DropFileKeyword, so
// the two must go on sharing it.
constexpr int kDropFileChoices = kOfferedDropKeywords;

int UpperKey() { return UpperAsciiKey(WaitKey()); }

void Panel(int x1, int y1, int x2, int y2, int fg, int bg) { OpenPanel(x1, y1, x2, y2, fg, bg, kPanelSingle); }

const char* YesNo(bool b) { return b ? "Yes" : "No"; }

// How the editor names the CHARSET value: what the door will do with it.
// The monitor as the editor shows it.
std::string MonitorShown(const UtilitySettings& s) {
  // Off wins over the group: AskMonitor keeps a stored group when the monitor is turned off, and
  // it must not show here.
  if (s.monitorOff) return "Off";
  return s.monitorGroup.empty() ? "On" : "On, group " + s.monitorGroup.substr(0, 14);
}

// AskCharset stores "CP437", "UTF8" or nothing; the other spellings are accepted for display too.
// An empty or unknown value falls through to "Detect".
std::string CharsetShown(const std::string& value) {
  if (value == "UTF8" || value == "UTF-8" || value == "8") return "UTF-8";
  if (value == "CP437" || value == "437") return "CP437";
  return "Detect";
}

// The league on the editor's line: its name and this board's part in it; never the key.
std::string LeagueShown(const UtilitySettings& s) {
  if (s.league.empty()) return "N/A";
  // A board is the hub when no hub address is set or when the hub's address is its own. AskLeague
  // turns the second form into the first, but a record that did not pass through it may still hold
  // both addresses.
  bool hub = s.leagueHub.empty() || s.leagueHub == s.leagueAddr;
  return s.league.substr(0, 24) + (hub ? ", hub " + s.leagueAddr : ", member " + s.leagueAddr);
}

// The web page and feed on the editor's one line for them.
std::string WebBulletinsShown(const UtilitySettings& s) {
  if (s.htmlBulletin.empty() && s.jsonBulletin.empty()) return "N/A";
  // A long path keeps its end, where the file's name is.
  auto shown = [](const std::string& path) {
    if (path.empty()) return std::string("N/A");
    // Three dots and the last 19 characters make 22. Two such paths and the ", " take 46 columns,
    // which from column 28 end at 73, inside the editor's frame at 75.
    return path.size() <= 22 ? path : "..." + path.substr(path.size() - 19);
  };
  return shown(s.htmlBulletin) + ", " + shown(s.jsonBulletin);
}

}  // namespace

// The hooks live in one static object returned by reference, so a caller can replace them. Until
// then exit ends the process, and the suspend and resume hooks do nothing.
UtilityHooks& ExitAndShellHooks() {
  static UtilityHooks hooks{
      [](int code, const std::string&) { std::exit(code); },
      [] {},
      [] {},
  };
  return hooks;
}

// Shows the error for two seconds and then leaves through the exit hook with code 1. Should a
// replaced hook return instead of ending the process, control goes back to the caller, which must
// be ready for that. The text is cut to 69 characters, the columns between the frame's sides at 5
// and 75.
void FailOnIoError(int error, const std::string& what) {
  std::string message = "I/O error " + std::to_string(error) + " (" + std::strerror(error) + ") " + what;
  Panel(5, 10, 75, 14, kWhite, kRed);
  PutBetween(5, 75, 11, kWhite, kRed, "ERROR");
  PutBetween(5, 75, 12, kWhite, kRed, message.substr(0, 69));
  Bell();
  Bell();
  Pause(2000);
  ExitAndShellHooks().exit(1, message);
}

// Unlike FailOnIoError this returns: it waits for a key, closes its panel and leaves the settings
// in memory untouched, so the sysop can mend the directory and press Q again.
void ShowSaveError(const FileResult& result) {
  constexpr size_t kWidth = 69;
  std::string what = result.what;  // "writing <path>": a long path shows its end, where the name is
  // The dots take three of the 69 columns, so an 80-character text keeps its last 66.
  if (what.size() > kWidth) what = "..." + what.substr(what.size() - (kWidth - 3));
  Panel(5, 9, 75, 15, kWhite, kRed);
  PutBetween(5, 75, 9, kWhite, kRed, "[ ERROR ]");
  PutBetween(
      5, 75, 10, kWhite, kRed,
      ("I/O error " + std::to_string(result.error) + " (" + std::strerror(result.error) + ")").substr(0, kWidth));
  PutBetween(5, 75, 11, kWhite, kRed, what);
  PutBetween(5, 75, 13, kWhite, kRed, "Nothing was written; your changes are kept.");
  PutBetween(5, 75, 14, kWhite, kRed, "Make the directory writable, then save again.");
  PutBetween(5, 75, 15, kWhite, kRed, "[ Slap any key! ]");
  Bell();
  Bell();
  WaitKey();
  ClosePanel();
}

// The result doubles as the editor's "close now" answer for Q: true after a good save, false after
// the error has been shown, which brings the editor back with the edits intact.
bool SaveEdited() {
  FileResult r = SaveSettings(Utility().EditedPath);
  if (r.Ok()) return true;
  ShowSaveError(r);
  return false;
}

// Turns the number typed by the sysop, counted from 1, into a table entry counted from 0: 1 gives
// kDropKeywords[0]. A number outside the choices gives an empty keyword instead of reading past
// the table.
std::string_view DropFileKeyword(int n) {
  return n >= 1 && n <= kDropFileChoices ? kDropKeywords[n - 1].keyword : std::string_view();
}

// Keys other than Y and N are passed over without a sign, so neither Enter nor Esc gets out of a
// question.
bool AskYesNo() {
  for (;;) {
    int k = UpperKey();
    if (k == 'Y') return true;
    if (k == 'N') return false;
  }
}

// With keepOpen the box stays on the screen after the key. AskGamesPerDay uses that because it
// then slides its stored screen in over the box; other callers let the box close here.
void ShowErrorBox(std::string_view validChoices, bool keepOpen) {
  Panel(15, 8, 65, 12, kWhite, kRed);
  PutBetween(15, 65, 8, kWhite, kRed, "[ Incorrect Input! ]");
  PutBetween(15, 67, 10, kWhite, kRed, validChoices);
  PutBetween(15, 65, 12, kWhite, kRed, "[ Slap any key! ]");
  WaitKey();
  if (!keepOpen) ClosePanel();
}

// ---- the editor screen ----

namespace {

// Paints the screen afresh from the record, so a prompt need not clean up after itself. It is not
// a pure display: with a FOSSIL or Digi driver chosen it also empties the non-standard port
// settings.
void DrawEditor() {
  UtilitySettings& s = Settings();
  ClosePanel();
  FillBackdrop();
  Panel(5, 2, 75, 22, kWhite, kGrey);
  // PutPanelMarkup takes its background from here, so the value must match the grey of the panel.
  // The prompts do not set it themselves.
  UtilityToolkit().PanelBackground = 7;
  PutCentred(2, kWhite, kBlue, "[ Now editing " + Utility().EditedPath + " ]");

  PutPanelMarkupAt(7, 3, "`4General Info:");
  PutPanelMarkupAt(7, 4, "`^[`%A`^] `1Dropfile Type       : `^" + s.BbsType);
  PutPanelMarkupAt(45, 4, std::string("`^[`%H`^] `1Comments       : `^") + (s.CommentaryOff ? "Inactive" : "Active"));
  PutPanelMarkupAt(7, 5, "`^[`%B`^] `1Inactivity Timeout  : `^" + s.IdleMinutes + " min.");
  PutPanelMarkupAt(45, 5, std::string("`^[`%I`^] `1Local timeout? : `^") + (s.LocalTimeout ? "Active" : "Inactive"));
  PutPanelMarkupAt(7, 6,
                   "`^[`%C`^] `1Max time per session: `^" + (s.MaxTime.empty() ? "online time" : s.MaxTime + " min."));
  PutPanelMarkupAt(45, 6, "`^[`%J`^] `1Games per day  : `^" + s.GamesPerDay);
  PutPanelMarkupAt(7, 7, std::string("`^[`%D`^] `1Handles allowed?    : `^") + YesNo(s.AliasAllowed));
  PutPanelMarkupAt(45, 7, std::string("`^[`%K`^] `1Straight throw?: `^") + YesNo(s.StraightAllowed));
  PutPanelMarkupAt(7, 8, "`^[`%E`^] `1Change Colors");
  PutPanelMarkupAt(45, 8,
                   std::string("`^[`%L`^] `1Pin type used  : `^") + (s.PinStyleOne ? "\xAD \xAD \xAD" : "o o o"));
  PutPanelMarkupAt(45, 9, "`^[`%M`^] `1Random lanes?  :`^ N/A");
  PutPanelMarkupAt(7, 9, "`^[`%F`^] `4Bulletin Info:");
  PutPanelMarkupAt(7, 10, std::string("`1Create Bulletins?  : `^") + YesNo(s.BulletinsOn));
  PutPanelMarkupAt(45, 10, "`^[`%N`^] `1Caller charset : `^" + CharsetShown(s.charset));
  PutPanelMarkupAt(7, 11, "`1Ansibull path/name : `^" + (s.AnsiBulletin.empty() ? "N/A" : s.AnsiBulletin));
  PutPanelMarkupAt(7, 12, "`1Asciibull path/name: `^" + (s.AsciiBulletin.empty() ? "N/A" : s.AsciiBulletin));
  PutPanelMarkupAt(7, 13, "`^[`%W`^] `1Web page, feed : `^" + WebBulletinsShown(s));
  PutPanelMarkupAt(7, 14, "`^[`%G`^] `4ComPort Info:");
  PutPanelMarkupAt(7, 15, "`1Comport      : `^" + (s.ComPort.empty() ? "N/A" : s.ComPort));
  PutPanelMarkupAt(7, 16, "`1Locked Baud  : `^" + (s.LockedBaud.empty() ? "N/A" : s.LockedBaud));
  PutPanelMarkupAt(7, 17,
                   std::string("`1Fossil Type  : `^") + (s.Fossil           ? "Regular"
                                                         : s.ExtendedFossil ? "Extended"
                                                                            : "Inactive"));
  PutPanelMarkupAt(7, 18, std::string("`1Digi Support?: `^") + YesNo(s.DigiBoard));
  PutPanelMarkupAt(31, 18, "`^[`%U`^] `1Monitor (lnrmon): `^" + MonitorShown(s));
  // The internal com routines count as active when none of the three drivers is set. This is
  // worked out on each draw and shown as such.
  bool driver = s.Fossil || s.ExtendedFossil || s.DigiBoard;
  PutPanelMarkupAt(31, 15, std::string("`1Internal com routines?    : `^") + (driver ? "Inactive" : "Active"));
  // A driver makes the port number, address and IRQ meaningless, so they are emptied in the record
  // itself, and a later save takes them empty. Clearing them before the next test also keeps the
  // port lines off the screen.
  if (driver) {
    s.PortNumber.clear();
    s.PortHex.clear();
    s.PortIrq.clear();
  }
  if (!s.PortNumber.empty()) {
    PutPanelMarkupAt(31, 16, "`1Non-standard port settings:");
    PutPanelMarkupAt(33, 17, "`1Port : `^" + s.PortNumber + " `1Hex : `^" + s.PortHex + " `1IRQ : `^" + s.PortIrq);
  } else if (s.InternalRoutines) {
    PutPanelMarkupAt(31, 16, "`1Standard comport setting are being used");
  }
  PutPanelMarkupAt(7, 19, "`^[`%T`^] `1InterBBS league     : `^" + LeagueShown(s));
  PutPanelMarkupAt(7, 20,
                   "`^[`%O`^] `1Log file            : `^" +
                       (s.logFile.empty() ? "LNROLL<node>.LOG" : s.logFile.substr(0, 42)));  // inside the frame
  PutPanelMarkupAt(7, 21,
                   std::string("`^[`%P`^] `1Player name from    : `^") +
                       (s.nameFromAlias ? "Dropfile alias" : "Dropfile real name"));
  PutPanelMarkupAt(7, 22, "`4[ Press `^'Q' `4to `1QUIT and SAVE, `^'X' `4to `1ABORT, `^'Z' `4for `1GLOBAL SAVE `4]");
}

void NotYetImplemented() {
  ClosePanel();
  Panel(10, 10, 70, 12, kWhite, kGrey);
  PutCentred(11, kBlue, kGrey, "Not yet implemented!");
  Pause(2000);
  ClosePanel();
}

// The editor's keys.  Each action gives true when the editor closes: Q once the record is
// saved (a failed save leaves the edits on screen for another try), X at once.
struct EditorKey {
  char key;
  bool (*run)();
};

// Wraps a prompt that returns nothing as an editor action that answers false, so that the editor
// stays open. The prompt is a template argument, which makes each wrapper a plain function that
// fits EditorKey::run.
template <void (*Ask)()>
bool AskAndStay() {
  Ask();
  return false;
}

// EditSettings compares these with an upper-cased key, so a letter entered here in lower case
// would not match. The search stops at the first match, so a letter must stand here once. Prompts
// go through AskAndStay; Q and X decide for themselves whether the editor closes.
constexpr EditorKey kEditorKeys[] = {
    {'A', AskAndStay<AskDropFileType>},
    {'B', AskAndStay<AskIdleTimeout>},
    {'C', AskAndStay<AskMaxTime>},
    {'D', AskAndStay<AskAliases>},
    {'E', AskAndStay<AskChangeColours>},
    {'F', AskAndStay<AskBulletins>},
    {'G', AskAndStay<AskComPort>},
    {'H', AskAndStay<AskCommentary>},
    {'I', AskAndStay<AskLocalTimeout>},
    {'J', AskAndStay<AskGamesPerDay>},
    {'K', AskAndStay<AskStraightThrow>},
    {'L', AskAndStay<AskPinStyle>},
    {'N', AskAndStay<AskCharset>},
    {'O', AskAndStay<AskLogFile>},
    {'P', AskAndStay<AskNameField>},
    {'U', AskAndStay<AskMonitor>},
    {'W', AskAndStay<AskWebBulletins>},
    {'T', AskAndStay<AskLeague>},
    {'Q', SaveEdited},
    {'X', [] { return true; }},
    {'Z', AskAndStay<NotYetImplemented>},
    {'S', AskAndStay<ShellToDos>},
};

}  // namespace

// After an action that answers false, and after a key without an entry, the loop goes round and
// draws the screen again. That redraw is what shows a changed value.
void EditSettings() {
  FillBackdrop();
  for (;;) {
    DrawEditor();
    const int key = UpperKey();
    for (const EditorKey& k : kEditorKeys) {
      if (k.key != key) continue;
      if (k.run()) return;
      break;
    }
  }
}

// The terminal is given up before the shell starts and taken back after it ends; the order matters
// because both use the same terminal.
void ShellToDos() {
  ExitAndShellHooks().suspendTerminal();
  RunShell();
  ExitAndShellHooks().resumeTerminal();
}

// ---- the prompts ----

namespace {

// A line of a question's panel: panel markup at (x, y), or with x 0 a blue line centred
// between the panel's sides.
struct PanelLine {
  // Zero can serve as the mark for a centred line because screen columns count from 1.
  int x, y;
  const char* text;
};

// A question answered Y or N: where its panel stands, in which style, and its lines.
struct YesNoQuestion {
  bool onBackdrop;  // the editor gives way to the backdrop first
  bool growing;     // opens growing, with a double top
  int x1, y1, x2, y2;
  // A view, not a copy: the lines must outlive the question. The tables below are constants at
  // namespace scope, so they do.
  std::span<const PanelLine> lines;
};

// Draws the panel and its lines, then waits for Y or N. The panel is left standing after the
// answer, and AskMonitor relies on that to write its second question into the same panel.
bool AskQuestion(const YesNoQuestion& q) {
  if (q.onBackdrop) FillBackdrop();
  if (q.growing)
    OpenPanelGrowing(q.x1, q.y1, q.x2, q.y2, kWhite, kGrey, kPanelDoubleTop);
  else
    Panel(q.x1, q.y1, q.x2, q.y2, kWhite, kGrey);
  for (const PanelLine& line : q.lines) {
    if (line.x == 0)
      PutBetween(q.x1, q.x2, line.y, kBlue, kGrey, line.text);
    else
      PutPanelMarkupAt(line.x, line.y, line.text);
  }
  return AskYesNo();
}

constexpr PanelLine kBulletinsLines[] = {{17, 11, "`1Do you want to create high score bulletins? [Y/N]"}};
constexpr YesNoQuestion kBulletinsQuestion{false, true, 15, 10, 67, 12, kBulletinsLines};

// The second line has no colour code at its start and takes the blue that the line above left in
// the toolkit's markup colour. Moving or recolouring the first line changes the second as well.
constexpr PanelLine kStraightThrowLines[] = {
    {17, 7, "`1Do you want the straight throw key option to be"},
    {17, 8, "turned on? [Y/N] `7\xB1"},
    {17, 10, "`1This allows the player to press a key to roll a"},
    {17, 11, "`1straight ball.  This is kinda cheating but many"},
    {17, 12, "`1requested this option to be included."},
    {17, 14, "`1If you want the game to be more challenging just"},
    {17, 15, "`1select \"N\" and only spacebar control is used."},
};
constexpr YesNoQuestion kStraightThrowQuestion{true, false, 15, 6, 66, 17, kStraightThrowLines};

// No line here has a colour code, so the text appears in whatever markup colour was in force when
// the question was asked.
constexpr PanelLine kAliasesLines[] = {
    {19, 8, "LaNeRoLLeR has the ability to associate an"},
    {19, 9, "alias name to the player name read from the"},
    {19, 10, "dropfile.  The player then has the option"},
    {19, 11, "to use an alias upon entering the game."},
    {19, 13, "Allow Alias Names? [Y/N] "},
};
constexpr YesNoQuestion kAliasesQuestion{false, false, 17, 7, 64, 15, kAliasesLines};

constexpr PanelLine kLocalTimeoutLines[] = {
    {16, 7, "`1Do you want the inactivity timeout that you have set"},
    {16, 8, "`1to be active in LOCAL sessions? [Y/N]"},
};
constexpr YesNoQuestion kLocalTimeoutQuestion{false, false, 14, 6, 72, 9, kLocalTimeoutLines};

constexpr PanelLine kWebBulletinsLines[] = {{14, 11, "`1Do you want a web page and JSON feed of scores? [Y/N]"}};
constexpr YesNoQuestion kWebBulletinsQuestion{false, true, 12, 10, 69, 12, kWebBulletinsLines};

// Only the top of the panel is used by these lines. Rows 11 to 13 stay free for the group prompt
// that AskMonitor adds after a Yes.
constexpr PanelLine kMonitorLines[] = {
    {10, 8, "`1May the sysop watch and steer a node with lnrmon? [Y/N]"},
    {10, 9, "`1(each door listens on LNROLL<node>.MON in the game directory)"},
};
constexpr YesNoQuestion kMonitorQuestion{true, false, 8, 7, 73, 15, kMonitorLines};

constexpr PanelLine kChangeColoursLines[] = {{0, 13, "Do you wish to change Game colors? [Y/N]"}};
constexpr YesNoQuestion kChangeColoursQuestion{true, false, 15, 12, 67, 14, kChangeColoursLines};

constexpr PanelLine kCommentaryLines[] = {{0, 11, "Do you wish to commentary turned OFF by default? [Y/N]"}};
constexpr YesNoQuestion kCommentaryQuestion{true, false, 12, 10, 69, 12, kCommentaryLines};

}  // namespace

// Each field is offered with its present value and asked again until it is not empty, so the
// record leaves here with both names and the board's name filled in.
void AskSysopInfo() {
  UtilitySettings& s = Settings();
  ShowAnsiScreen(SysopInfoScreen());
  do s.SysopFirst = ReadField(31, 6, 20, s.SysopFirst);
  while (s.SysopFirst.empty());
  do s.SysopLast = ReadField(31, 8, 20, s.SysopLast);
  while (s.SysopLast.empty());
  do s.BbsName = ReadField(31, 12, 20, s.BbsName);
  while (s.BbsName.empty());
}

// Loops until a number from 1 to kDropFileChoices is given and stores the matching keyword, not
// the number. A number too high or text with a non-digit brings the error box; zero just opens the
// field again.
void AskDropFileType() {
  ShowAnsiScreen(DropFileScreen());
  SetTextColour(kBlack);
  SetTextBackground(kGrey);
  PutMarkupAt(51, 10, "WWIV");
  for (;;) {
    std::string text = ReadField(14, 5, 2, "");
    long n = FieldNumber(text);
    bool bad = HasNonDigit(text);
    if (n < 0 || n > kDropFileChoices || bad) ShowErrorBox("Valid choices are 1 through 13");
    if (n == 0 || n > kDropFileChoices || bad) continue;
    Settings().BbsType = std::string(DropFileKeyword(static_cast<int>(n)));
    return;
  }
}

// Stores the minutes as text. An empty answer is valid and stays empty, which DrawEditor shows as
// "online time"; otherwise 1 to 500 is accepted, so "0" and "501" are both refused.
void AskMaxTime() {
  FillBackdrop();
  Panel(11, 6, 69, 16, kWhite, kGrey);
  PutPanelMarkupAt(14, 8, "`1Enter the `4MAXIMUM `1amount of minutes a player can stay");
  PutPanelMarkupAt(14, 9, "`1in the game.  Just press ENTER if you want the player ");
  PutPanelMarkupAt(14, 10, "`1to have all of their available BBS time in the game.");
  PutPanelMarkupAt(14, 12, "`1Enter MAX minutes:");
  // Taken after the panel is complete, so a refused answer can bring the whole prompt back by
  // sliding this copy in. The slot is dropped again on the way out.
  StoreScreen(2);
  for (;;) {
    std::string text = ReadField(33, 12, 3, "");
    long n = FieldNumber(text);
    if (text.empty() || (!HasNonDigit(text) && n >= 1 && n <= 500)) {
      Settings().MaxTime = text;
      DropScreen(2);
      return;
    }
    Panel(11, 6, 69, 16, kWhite, kRed);
    SetTextBackground(kRed);
    PutBetween(13, 67, 6, kWhite, kRed, "Incorrect Input!");
    PutMarkupAt(13, 9, "`%Valid choices are:");
    PutMarkupAt(13, 11, "`%1. Pressing ENTER for all available bbs time.");
    PutMarkupAt(13, 12, "`%2. Entering a number between 1 and 500");
    PutBetween(13, 67, 16, kWhite, kRed, "Slap any key!");
    WaitKey();
    // Keys typed ahead while the error stood on the screen are thrown away, so they do not land in
    // the field that opens next.
    FlushKeyboard();
    // The random draw picks the direction of the slide and nothing else; either way the stored
    // prompt returns.
    SlideInScreen(2, DoorRandom().Next(2) == 0 ? kSlideDown : kSlideUp);
  }
}

// Works like AskMaxTime with a range of 1 to 20, but an empty answer is stored as "1" instead of
// staying empty.
void AskGamesPerDay() {
  OpenPanelGrowing(13, 8, 68, 14, kWhite, kGrey, kPanelDoubleTop);
  PutPanelMarkupAt(15, 10, "`1Enter the `4MAXIMUM `1number of games you wish have");
  PutPanelMarkupAt(15, 11, "`1each day, just press ENTER for only 1 game:");
  StoreScreen(2);
  for (;;) {
    std::string text = ReadField(59, 11, 2, "");
    long n = FieldNumber(text);
    if (text.empty() || (!HasNonDigit(text) && n >= 1 && n <= 20)) {
      Settings().GamesPerDay = text.empty() ? "1" : text;
      DropScreen(2);
      return;
    }
    ShowErrorBox("Valid choices are 1 through 20", true);
    FlushKeyboard();
    SlideInScreen(2, DoorRandom().Next(2) == 0 ? kSlideDown : kSlideUp);
  }
}

// A No changes just the flag; the two paths stay in the record, and DrawEditor goes on showing
// them. A Yes asks for both paths in turn.
void AskBulletins() {
  UtilitySettings& s = Settings();
  s.BulletinsOn = false;
  if (AskQuestion(kBulletinsQuestion)) {
    s.BulletinsOn = true;
    s.AnsiBulletin = AskBulletinPath("ANSI", "LNROLL.ANS");
    s.AsciiBulletin = AskBulletinPath("ASCII", "LNROLL.ASC");
  }
  SetTextBackground(kBlack);
}

// Tells whether a bulletin could be written at this path, without creating anything. A file that
// does not exist yet is accepted as long as its directory is there and writable.
bool BulletinPathUsable(const std::string& path) {
  if (path.empty() || path.back() == '/') return false;
  size_t slash = path.rfind('/');
  // The directory part: "a.ans" gives ".", "/a.ans" gives "/", and "/bbs/a.ans" gives "/bbs". The
  // root needs its own case because cutting before the slash would leave an empty name.
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  // "dir/." is reached only through a directory the game may search, as well as write.
  FileInfo info;
  if (StatPath(dir + "/.", info) != 0 || info.kind != FileKind::Directory || !CanWrite(dir)) return false;
  // An existing entry of that name must be a file the game can rewrite.
  if (StatPath(path, info) == 0) return info.kind == FileKind::Regular && CanWrite(path);
  return true;
}

// Asks until a usable path is typed or Enter is pressed. Enter returns defaultName as it stands,
// without going through BulletinPathUsable; a typed line must contain a dot and pass that check.
// The text background is left black for the caller.
std::string AskBulletinPath(const std::string& kind, const std::string& defaultName) {
  Panel(11, 6, 69, 16, kWhite, kGrey);
  PutPanelMarkupAt(13, 9, "`1Enter the FULL PATH and FILENAME of your " + kind + " bulletin ");
  PutPanelMarkupAt(13, 10, "`1Example:`4 " + PathInDirectory(CurrentDirectory(), defaultName));
  PutPanelMarkupAt(13, 11, "`$Enter path AND filename or press enter to use the path");
  PutPanelMarkupAt(13, 12, "`$and filename shown above");
  SetTextBackground(kBlue);
  auto message = [](const char* text) {
    ClearArea(13, 13, 67, 13, kWhite, kBlue);
    PutBetween(13, 67, 13, kWhite, kBlue, text);
    Pause(2000);
  };
  std::string path;
  for (;;) {
    ClearArea(13, 13, 67, 13, kWhite, kBlue);
    SetTextColour(kWhite);
    GotoXY(13, 13);
    std::string line = ReadTextLine(67);
    if (line.empty()) {
      path = defaultName;
      message("Using default bulletin");
      break;
    }
    if (line.find('.') == std::string::npos) {
      message("You forgot the filename!");
      continue;
    }
    if (!BulletinPathUsable(line)) {
      message("Path does not exist, try again!");
      continue;
    }
    message("Path verified good!");
    path = line;
    break;
  }
  SetTextBackground(kBlack);
  return path.substr(0, 67);
}

void AskStraightThrow() { Settings().StraightAllowed = AskQuestion(kStraightThrowQuestion); }

void AskAliases() { Settings().AliasAllowed = AskQuestion(kAliasesQuestion); }

void AskLocalTimeout() { Settings().LocalTimeout = AskQuestion(kLocalTimeoutQuestion); }

// In the texts "`45" is colour 4 followed by the digit 5, so the sysop reads a default of 5
// minutes, the same value that is stored for zero.
void AskIdleTimeout() {
  Panel(12, 5, 70, 14, kWhite, kGrey);
  PutPanelMarkupAt(14, 6, "`1Enter the player inactivity timeout in minutes or press");
  PutPanelMarkupAt(14, 7, "`1ENTER for the default of `45 `1minutes.");
  PutPanelMarkupAt(14, 9, "`1This is the amount of time given to the player should");
  PutPanelMarkupAt(14, 10, "`1they fall asleep/die while online.");
  PutPanelMarkupAt(14, 12, "`1Press ENTER for Default or enter Number of minutes:");
  StoreScreen(2);
  for (;;) {
    std::string text = ReadField(66, 12, 3, "");
    long n = FieldNumber(text);
    // Typed text from 1 to 999 is stored as it was entered. Anything refused goes through the
    // error box, and the stored screen is recalled before the field opens again.
    if (n < 0 || n >= 1000 || HasNonDigit(text)) {
      ShowErrorBox("Valid choices are 0 through 999");
      RecallScreen(2);
      continue;
    }
    // Zero in any spelling ("", "0", "00") means the default.
    Settings().IdleMinutes = n == 0 ? "5" : text;
    DropScreen(2);
    return;
  }
}

namespace {

// A value longer than its field keeps its whole text when the sysop leaves it as shown: the
// field shows the start of it, and a path written cut would name another file.
std::string ReadFieldKeeping(int x, int y, int width, const std::string& now) {
  // With a width of 50 and a stored path of 60 characters, the field offers the first 50. If those
  // come back unchanged, all 60 are returned; any edit makes the typed text the whole new value,
  // without the hidden tail.
  std::string typed = ReadField(x, y, width, now);
  return typed == now.substr(0, static_cast<size_t>(width)) ? now : typed;
}

}  // namespace

// In these lines "`41" is colour 4 and then the digit 1, the key to press. Choice 3 empties the
// value, and empty is what CharsetShown names "Detect". Other keys are ignored.
void AskCharset() {
  FillBackdrop();
  Panel(12, 7, 69, 16, kWhite, kGrey);
  PutPanelMarkupAt(14, 8, "`1Which character set do your callers' terminals use?");
  PutPanelMarkupAt(14, 10, "`^[`41`^] `1CP437: SyncTERM, NetRunner, most BBS terminals");
  PutPanelMarkupAt(14, 11, "`^[`42`^] `1UTF-8: SSH and today's terminal windows");
  PutPanelMarkupAt(14, 12, "`^[`43`^] `1Ask each caller's terminal at start-up");
  PutPanelMarkupAt(14, 14, "`1Enter your choice [1/2/3]");
  for (;;) {
    switch (WaitKey()) {
      case '1': Settings().charset = "CP437"; return;
      case '2': Settings().charset = "UTF8"; return;
      case '3': Settings().charset.clear(); return;
      default: break;
    }
  }
}

// The path goes through ReadFieldKeeping because it may be longer than the 50-column field. An
// empty result is a valid choice and selects the per-node default name.
void AskLogFile() {
  FillBackdrop();
  Panel(8, 8, 73, 14, kWhite, kGrey);
  PutPanelMarkupAt(10, 9, "`1Name of the node's log file, in the game directory or a path.");
  PutPanelMarkupAt(10, 10, "`1Press ENTER on an empty field for LNROLL<node>.LOG.");
  PutPanelMarkupAt(10, 12, "`1Log file:");
  Settings().logFile = ReadFieldKeeping(20, 12, 50, Settings().logFile);
}

// Here the paths themselves are the switch: a No empties both, where AskBulletins has a flag and
// keeps its paths.
void AskWebBulletins() {
  UtilitySettings& s = Settings();
  if (AskQuestion(kWebBulletinsQuestion)) {
    s.htmlBulletin = AskBulletinPath("HTML", "LNROLL.HTM");
    s.jsonBulletin = AskBulletinPath("JSON", "LNROLL.JSN");
  } else {
    s.htmlBulletin.clear();
    s.jsonBulletin.clear();
  }
  SetTextBackground(kBlack);
}

// The question is put as "may the sysop watch", while the record holds the opposite, hence the
// negation. On a No the function returns at once and the stored group is kept for the next time
// the monitor is turned on.
void AskMonitor() {
  UtilitySettings& s = Settings();
  s.monitorOff = !AskQuestion(kMonitorQuestion);
  if (s.monitorOff) return;
  PutPanelMarkupAt(10, 11, "`1Group whose members may use it besides the door's own user;");
  PutPanelMarkupAt(10, 12, "`1ENTER on an empty field for none.");
  PutPanelMarkupAt(10, 13, "`1Group:");
  std::string group = ReadField(17, 13, 32, s.monitorGroup);
  // Cuts at the first blank: "ops staff" becomes "ops". Without a blank, find gives npos and the
  // whole text is kept.
  s.monitorGroup = group.substr(0, group.find(' '));
}

void AskNameField() {
  FillBackdrop();
  Panel(11, 6, 70, 16, kWhite, kGrey);
  PutPanelMarkupAt(13, 7, "`1Which of the dropfile's names is the player's name?");
  PutPanelMarkupAt(13, 9, "`^[`41`^] `1The real name field (DOOR32.SYS line 6, DOOR.SYS");
  PutPanelMarkupAt(17, 10, "`1line 10; the other dropfiles hold one name only)");
  PutPanelMarkupAt(13, 11, "`^[`42`^] `1The alias field where the dropfile has one");
  PutPanelMarkupAt(17, 12, "`1(DOOR32.SYS line 7, DOOR.SYS line 36)");
  PutPanelMarkupAt(13, 14, "`1Enter your choice [1/2]");
  for (;;) {
    int k = WaitKey();
    if (k == '1' || k == '2') {
      Settings().nameFromAlias = k == '2';
      return;
    }
  }
}

// The hub's members list beside the control file being edited.
std::string MembersPath() {
  // "/bbs/a.ctl" gives the members file in "/bbs/", since the cut keeps the slash. A control file
  // named without a directory gives the bare file name, in the current directory.
  const std::string& ctl = Utility().EditedPath;
  size_t slash = ctl.rfind('/');
  return (slash == std::string::npos ? std::string() : ctl.substr(0, slash + 1)) + kLeagueMembersFile;
}

// Written by temporary file and rename, created 0600 whatever the umask: it holds every key.
bool SaveMembers(const std::string& path, const std::vector<LeagueMember>& members) {
  const std::string text = LeagueMembersText(members), temp = path + ".tmp";
  // The exclusive create below fails if the name exists, so a temporary file left by an
  // interrupted save has to go first.
  RemoveFile(temp);
  int error = 0;
  File f = OpenFile(temp, kOpenWrite | kOpenCreate | kOpenExclusive | kOpenNoFollow, 0600, error);
  if (!f.Valid()) return false;
  bool ok = SetFileMode(f, 0600) == 0 && WriteAll(f, text) == 0;
  // The sync comes before the rename, so the new list is on the disk before it takes the old one's
  // name. The call stands left of "&& ok" so that it runs even after a failed write; the same
  // holds for Close.
  ok = SyncFile(f) == 0 && ok;
  ok = f.Close() == 0 && ok;
  if (ok && RenameFile(temp, path) == 0) return true;
  // Reached when a write, the sync, the close or the rename failed. The old list has not been
  // touched, and the partial one, which holds keys, is removed.
  RemoveFile(temp);
  return false;
}

// Uses row 17 of the open panel for two seconds and then blanks it in the panel's grey. Anything
// that stood in columns 7 to 73 of that row is lost, so callers keep it free or draw it again.
void Message(const char* text) {
  ClearArea(7, 17, 73, 17, kWhite, kRed);
  PutBetween(7, 73, 17, kWhite, kRed, text);
  Pause(2000);
  ClearArea(7, 17, 73, 17, kWhite, kGrey);
}

// A league key as lnrcfg takes it: typed into a masked field; Enter keeps `now` when there is one.
std::string AskKey(int x, int y, const std::string& now, const char* whenEmpty) {
  for (;;) {
    std::string key = ReadSecretField(x, y, 24);
    // Must come before the other tests: past the two empty cases the key has at least one
    // character, which front() and back() need.
    if (key.empty() && !now.empty()) return now;
    if (key.empty()) {
      Message(whenEmpty);
    } else if (key.find(';') != std::string::npos || key.front() == ' ' || key.back() == ' ' ||
               key.size() > kLeagueKeyMax) {
      Message("A key holds no \";\" and does not start or end with a blank");
    } else {
      return key;
    }
  }
}

// One member's address, name and key; false when the sysop leaves the address empty.
bool AskMember(LeagueMember& m, const std::vector<LeagueMember>& others) {
  ClearArea(7, 9, 73, 16, kWhite, kGrey);
  PutPanelMarkupAt(7, 10, "`1Address             :");
  PutPanelMarkupAt(7, 11, "`1Board's name        :");
  PutPanelMarkupAt(7, 12, "`1Its own key         :");
  PutPanelMarkupAt(29, 11, "`^" + m.Name);
  PutPanelMarkupAt(29, 12, m.key.empty() ? "`^(not set)" : "`^********");
  PutPanelMarkupAt(7, 14, "`1ENTER on an empty address: back without a change.");
  // A member without a key is a new one and starts with an empty address; one being edited is
  // offered its present address.
  std::string address = m.key.empty() ? std::string() : FtnAddressText(m.address);
  for (;;) {
    address = ReadField(29, 10, 23, address);
    if (address.empty()) return false;
    auto parsed = ParseFtnAddress(address);
    if (!parsed) {
      Message("Not an FTN address: zone:net/node or zone:net/node.point");
      // A member's own address passes unchanged, although the list still holds it; an address that
      // belongs to another entry is refused.
      address.clear();
    } else if (*parsed != m.address && FindLeagueMember(others, *parsed)) {
      Message("That board is listed already");
      address.clear();
    } else {
      // From here on the member is altered in place and there is no way to cancel: name and key
      // are asked until they are filled. Callers therefore pass a separate copy and store it when
      // the answer is true.
      m.address = *parsed;
      break;
    }
  }
  for (;;) {
    m.Name = LeagueText(ReadField(29, 11, 30, m.Name), kBoardNameMax);
    if (!m.Name.empty()) break;
    Message("The board's name, as the league shows it");
  }
  m.key = AskKey(29, 12, m.key, "Each board has its own key: type the one you give that board");
  ClearArea(29, 12, 52, 12, kWhite, kGrey);
  PutPanelMarkupAt(29, 12, "`^********");
  return true;
}

// The hub's members: listed with their keys as stars, added, changed and taken out; the list
// is written when the sysop leaves it.
void EditMembers() {
  const std::string path = MembersPath();
  std::string problem;
  std::optional<std::vector<LeagueMember>> read = ReadLeagueMembers(path, &problem);
  // Leaving at once keeps an unreadable list from being replaced by an empty one, since leaving
  // the loop below writes the file.
  if (!read) {
    Message("The members list cannot be read: it is left as it is");
    return;
  }
  std::vector<LeagueMember> members = std::move(*read);
  // Turns the typed number into an index, or -1 when it names no member. With five members "3"
  // gives 2, while "6" and an empty field, which atoi reads as 0, give -1.
  auto number = [&](const char* what) -> int {
    ClearArea(7, 17, 73, 17, kWhite, kGrey);
    PutPanelMarkupAt(7, 17, std::string("`1") + what + " which number? ");
    std::string typed = ReadField(30, 17, 4, "");
    ClearArea(7, 17, 73, 17, kWhite, kGrey);
    int n = std::atoi(typed.c_str());
    return n >= 1 && n <= static_cast<int>(members.size()) ? n - 1 : -1;
  };
  for (;;) {
    ClearArea(6, 6, 74, 18, kWhite, kGrey);
    PutPanelMarkupAt(7, 6, "`4League members: `1each board's address, name and own key (hub only).");
    for (size_t i = 0; i < members.size() && i < 8; ++i) {
      std::string n = std::to_string(i + 1);
      // The name starts after a padded address: one of 5 characters gets 11 blanks, and one of 15
      // or more still gets a single blank. The name's padding is unsigned arithmetic and needs
      // names of at most 31 characters.
      PutPanelMarkupAt(7, 8 + static_cast<int>(i),
                       "`1" + std::string(3 - n.size(), ' ') + n + ". `^" + FtnAddressText(members[i].address) +
                           std::string(16 - std::min<size_t>(15, FtnAddressText(members[i].address).size()), ' ') +
                           members[i].Name + std::string(31 - members[i].Name.size(), ' ') + "********");
    }
    // Eight members fill rows 8 to 15, so the rest are just counted. They can still be edited or
    // deleted by number, as the number prompt checks against the full list.
    if (members.size() > 8)
      PutPanelMarkupAt(7, 16, "`1... and " + std::to_string(members.size() - 8) + " more (numbers 9 on)");
    if (members.empty()) PutPanelMarkupAt(7, 8, "`1No members yet.");
    PutPanelMarkupAt(7, 18, "`1[`4A`1]dd  [`4E`1]dit  [`4D`1]elete  [`4ENTER`1] save and go back");
    int k = UpperKey();
    // Once the list holds kLeagueBoardsMax boards, A matches no branch and the list is simply
    // drawn again.
    if (k == 'A' && static_cast<int>(members.size()) < kLeagueBoardsMax) {
      LeagueMember m;
      if (AskMember(m, members)) members.push_back(m);
    } else if (k == 'E') {
      int i = number("Edit");
      if (i >= 0) {
        // Works on a copy, so backing out of AskMember leaves the listed member as it was.
        LeagueMember m = members[static_cast<size_t>(i)];
        if (AskMember(m, members)) members[static_cast<size_t>(i)] = m;
      }
    } else if (k == 'D') {
      int i = number("Delete");
      if (i >= 0) members.erase(members.begin() + i);
    } else if (k == '\r' || k == kKeyEsc) {
      // Esc writes the list just as Enter does. The file is separate from the settings record, so
      // leaving the editor with X afterwards does not undo it.
      if (!SaveMembers(path, members)) Message("The members list could not be written");
      return;
    }
  }
}

// Asks the league's fields from top to bottom, writing each into the record as it is answered. An
// empty league name empties all seven fields and ends the prompt; after a name, a valid address, a
// key and both directories are required. A hub is then offered its members list.
void AskLeague() {
  UtilitySettings& s = Settings();
  FillBackdrop();
  Panel(5, 5, 75, 19, kWhite, kGrey);
  PutPanelMarkupAt(7, 6, "`4InterBBS league: `1scores merged through a hub, carried by binkd.");
  PutPanelMarkupAt(7, 7, "`1Press ENTER on an empty league name to leave the league.");
  const char* labels[] = {"League name", "This board's name", "This board's address", "Hub's address",
                          "League key",  "binkd outbound",    "binkd inbound"};
  for (int i = 0; i < 7; ++i) {
    std::string label = labels[i];
    // The label is padded to 20 columns, so the colons line up in column 27 and the values start
    // at 29.
    PutPanelMarkupAt(7, 9 + i, "`1" + label + std::string(20 - label.size(), ' ') + ":");
  }
  auto shown = [](int y, const std::string& text) { PutPanelMarkupAt(29, y, "`^" + text.substr(0, 45)); };
  shown(9, s.league);
  shown(10, s.leagueBoard);
  shown(11, s.leagueAddr);
  shown(12, s.leagueHub);
  shown(13, s.leagueKey.empty() ? "(not set)" : "********");
  shown(14, s.leagueOut);
  shown(15, s.leagueIn);
  auto edit = [](int y, int width, const std::string& now) { return ReadFieldKeeping(29, y, width, now); };
  std::string name = edit(9, 30, s.league);
  if (name.empty()) {
    s.league.clear();
    s.leagueBoard.clear();
    s.leagueAddr.clear();
    s.leagueHub.clear();
    s.leagueKey.clear();
    s.leagueOut.clear();
    s.leagueIn.clear();
    return;
  }
  s.league = name;
  s.leagueBoard = edit(10, 30, s.leagueBoard.empty() ? s.BbsName.substr(0, 30) : s.leagueBoard);
  PutPanelMarkupAt(53, 11, "`$zone:net/node[.point]");
  // A refused address gives way to the one before it, so the sysop types the next afresh.
  for (std::string before = s.leagueAddr;;) {
    s.leagueAddr = edit(11, 23, before);
    if (ParseFtnAddress(s.leagueAddr)) break;
    Message("Not an FTN address: zone:net/node or zone:net/node.point");
    if (!ParseFtnAddress(before)) before.clear();
  }
  PutPanelMarkupAt(53, 12, "`$ENTER: this is hub");
  for (std::string before = s.leagueHub;;) {
    s.leagueHub = edit(12, 23, before);
    // Empty is a valid answer here, unlike for the board's own address: it says that this board is
    // the hub.
    if (s.leagueHub.empty() || ParseFtnAddress(s.leagueHub)) break;
    Message("Not an FTN address: zone:net/node or zone:net/node.point");
    if (!ParseFtnAddress(before)) before.clear();
  }
  // Typing the board's own address also means "this is the hub". Emptying it here lets the later
  // test look at one form.
  if (s.leagueHub == s.leagueAddr) s.leagueHub.clear();
  PutPanelMarkupAt(54, 13, s.leagueKey.empty() ? "`$this board's own" : "`$ENTER keeps the key");
  s.leagueKey = AskKey(29, 13, s.leagueKey, "This board's own key (the hub's sysop gives it): type it");
  ClearArea(29, 13, 52, 13, kWhite, kGrey);
  PutPanelMarkupAt(29, 13, "`^********");  // the same stars whatever the key's length
  // Both directories must be filled in; the pointer also tells which row, 14 or 15, belongs to the
  // one being asked.
  for (std::string* dir : {&s.leagueOut, &s.leagueIn}) {
    int y = dir == &s.leagueOut ? 14 : 15;
    for (;;) {
      *dir = edit(y, 45, *dir);
      if (!dir->empty()) break;
      Message("Name binkd's directory (its outbound, or its inbound)");
    }
  }
  // A member board is done at this point, as the members list belongs to the hub.
  if (!s.leagueHub.empty()) return;
  // The hub keeps the list of its members, each with its own key.
  PutPanelMarkupAt(7, 17, "`1This board is the hub: [`4M`1] its members list, [`4ENTER`1] done");
  for (;;) {
    int k = UpperKey();
    if (k == 'M') EditMembers();
    // M leaves as well once EditMembers returns, because that screen has cleared the rows where
    // the league's fields stood.
    if (k == 'M' || k == '\r' || k == kKeyEsc) return;
  }
}

// Option 1 is the 0xAD pins and option 2 the "o" pins; DrawEditor reads PinStyleOne the same way
// round.
void AskPinStyle() {
  FillBackdrop();
  Panel(15, 6, 67, 17, kWhite, kGrey);
  PutBetween(17, 64, 7, kBlue, kGrey, "What type of Bowling pins do you wish to display?");
  PutBetween(17, 64, 9, 14, kGrey, "Option #1            Option #2");
  const char* rows[4] = {
      " \xAD \xAD \xAD \xAD              o o o o ",
      "  \xAD \xAD \xAD                o o o  ",
      "   \xAD \xAD                  o o   ",
      "    \xAD                    o    ",
  };
  for (int i = 0; i < 4; ++i) PutBetween(17, 64, 11 + i, 6, kGrey, rows[i]);
  PutBetween(17, 64, 16, 14, kGrey, "Enter your choice of pin type [1/2]");
  for (;;) {
    int k = WaitKey();
    if (k == '1' || k == '2') {
      Settings().PinStyleOne = k == '1';
      return;
    }
  }
}

// A No clears just the flag and leaves the four colour values in the record. A Yes sets it before
// AskColours asks for them.
void AskChangeColours() {
  if (AskQuestion(kChangeColoursQuestion)) {
    Settings().ColoursSet = true;
    AskColours();
  } else {
    Settings().ColoursSet = false;
  }
}

// Fills the four colours in turn, in rows 14 to 17. An empty answer takes that colour's default;
// otherwise a number from 0 to 15 except 7 is stored as typed, and a refused one asks for the same
// colour again.
void AskColours() {
  UtilitySettings& s = Settings();
  std::string* colours[4] = {&s.Colour1, &s.Colour2, &s.Colour3, &s.Colour4};
  ShowAnsiScreen(ColourScreen());
  for (int k = 1; k <= 4; ++k) {
    for (;;) {
      std::string text = ReadField(28, 13 + k, 2, "");
      if (text.empty()) {
        *colours[k - 1] = std::string(kDefaultColours[k - 1]);
        break;
      }
      long n = FieldNumber(text);
      if (!HasNonDigit(text) && n >= 0 && n <= 15 && n != 7) {
        *colours[k - 1] = text;
        break;
      }
      // The box starts at column 31, to the right of the two-character field at 28, so the field
      // opens again at once without waiting for a key.
      OpenPanel(31, 15, 71, 17, kWhite, kRed, kPanelDoubleTop);
      PutBetween(31, 71, 16, kWhite, kRed, "Valid color choices are shown above!");
    }
  }
}

// The question asks whether commentary is to be off, so a Yes goes into CommentaryOff as it is,
// without the negation AskMonitor needs.
void AskCommentary() { Settings().CommentaryOff = AskQuestion(kCommentaryQuestion); }

}  // namespace lnr
