/*
 * Shows a wall of one-line remarks shared between nodes, lets the caller add one, and puts a
 * bystander's comment in place of a remark with a censored word. RunBanter leads through it: make
 * missing files, load the words, show the wall, ask, read, compose, post and show the wall again.
 * The wall may change while the caller types, so PostBanterLine reads it afresh under the lock
 * instead of using what was shown. Failed writes are logged and the game goes on, while an error
 * in reading an opened file ends the run.
 */
#include "players/banter.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "door/clock.h"
#include "door/door_config.h"
#include "door/door_io.h"
#include "door/file_lookup.h"
#include "door/local/ascii.h"
#include "door/local/console.h"
#include "door/local/version.h"
#include "door/supervision.h"
#include "door/sysop_log.h"
#include "files/shared_file.h"
#include "players/file_error.h"
#include "players/markup.h"
#include "players/player_file.h"
#include "screens/templates.h"

namespace lnr {

const char kBanterWallFile[] = "LNROLL.MSG";
const char kCensorFile[] = "CENSOR.DAT";

namespace {

constexpr const char* kWallFile = kBanterWallFile;
constexpr const char* kDefaultWallLine = "`9Pinboy: `2Hey, where did all the bowlers go?";
constexpr std::array<const char*, 3> kDefaultCensorWords = {"FUCK", "SHIT", "CUNT"};

constexpr std::array<char, 14> kRemarkCodes = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '!', '@', '#', '$'};

// "Would you like to add a line? [y/N]": first letters, "?" and the answers white.
constexpr const char* kQuestionPieces[] = {"`%W", "`9o", "u",    "l",    "d",    " `%y", "`9o", "u",    " `%l", "`9i",
                                           "k",   "e",   " `%t", "`9o",  " `%a", "`9d",  "d",   " `%a", " `%l", "`9i",
                                           "n",   "e",   "`%?",  " `9[", "`%y",  "`9/",  "`%N", "`9]"};

// "Slam any key!" in blues and "Press any key!" in reds, between light-grey brackets.
constexpr const char* kSlamAnyKey[] = {"`7<", "`9S", "`1l", "`1a", "`1m", " ",   "`9a", "`1n",
                                       "`1y", " ",   "`9k", "`1e", "`1y", "`9!", "`7>"};
constexpr const char* kPressAnyKey[] = {"`7<", "`@P", "`4r", "`4e", "`4s", "`4s", " ",   "`@a",
                                        "`4n", "`4y", " ",   "`@k", "`4e", "`4y", "`@!", "`7>"};

constexpr std::array<const char*, 4> kCensorNotice = {
    "Your message contains language that has been",
    "deemed unacceptable by the proprietor of this",
    "bowling establishment.  If you believe that",
    "this is an error, contact the management!",
};

const std::string kBox = "\xC4";  // ─

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Text lines of a file; CR LF or LF alone.  False when the file cannot be opened.
bool ReadLines(const char* path, std::vector<std::string>& lines) {
  std::string text;
  bool opened = false;
  FileStatus st = ReadRegularFile(path, text, &opened);
  if (!opened) return false;
  if (!st.Ok()) StopOnFileError(path, "reading", st.error);
  // Lines are added to whatever the vector holds, so callers pass an empty one.
  for (std::string& line : SplitLines(text)) lines.push_back(std::move(line));
  return true;
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// A wall or word list that cannot be written is logged and the game goes on: a caller in
// the middle of a game never loses it to the banter.
bool Replace(const char* path, const std::vector<std::string>& lines) {
  FileStatus st = ReplaceFile(path, JoinCrLf(lines));
  if (st.Ok()) return true;
  LogEvent(LogLevel::Error, "error: I/O error writing " + std::string(path) + ": " + FileErrorText(st.error));
  return false;
}

void EnsureDefaultFiles() {
  // The first test spares the lock when the file is there. The second, under the lock, is needed
  // because another node may have made the file and posted to it while this one waited; the
  // default line would then replace its remarks.
  if (!FileExists(kWallFile)) {
    SharedFileLock lock(kWallFile);
    if (!lock.Abandoned() && !FileExists(kWallFile)) Replace(kWallFile, {kDefaultWallLine});
  }
  if (!FileExists(kCensorFile)) {
    SharedFileLock lock(kCensorFile);
    if (!lock.Abandoned() && !FileExists(kCensorFile))
      Replace(kCensorFile, {kDefaultCensorWords.begin(), kDefaultCensorWords.end()});
  }
}

// A file's lines, or the built-in ones when it is missing and could not be made.
void ReadLinesOr(const char* path, std::vector<std::string> builtIn, std::vector<std::string>& lines) {
  if (!ReadLines(path, lines)) {
    // This reads the errno of the failed open, so no call that could change it may come between
    // ReadLines and this test. Only a missing file falls back to the built-in lines; another
    // cause, such as denied access, ends the run.
    if (errno != ENOENT) StopOnFileError(path, "opening", errno);
    lines = std::move(builtIn);
  }
}

void HideLocalCursor() { LocalHideCursor(); }

// The pause after each piece but the last makes the text appear bit by bit: the question's 28
// pieces at 50 ms take 27 pauses, about 1.35 seconds. A piece without a colour code carries on in
// the colour before it.
void WritePieces(const std::vector<const char*>& pieces, int pauseMs, bool lastEndsLine) {
  for (size_t i = 0; i < pieces.size(); ++i) {
    bool last = i + 1 == pieces.size();
    if (last && lastEndsLine)
      DoorWriteCodedLine(pieces[i]);
    else
      DoorWriteCoded(pieces[i]);
    if (!last) DoorDelay(pauseMs);
  }
}

// Shows the wall; returns the row of its bottom border.
int ShowWall() {
  DoorClearScreen();
  DoorGotoXY({.row = 1, .col = 1});
  DoorSetColor(4 + 16, 1);
  DoorWrite(Repeat(kBox, 25));
  DoorSetColor(15, 1);
  DoorWrite(kBanterTitleText);
  DoorSetColor(4 + 16, 1);
  DoorWrite(" " + Repeat(kBox, 26));
  DoorSetColor(0, 0);
  DoorGotoXY({.row = 2, .col = 1});
  DoorWriteCoded("`1\xD5" + Repeat("\xCD", 78) + "\xB8");

  std::vector<std::string> wall;
  std::vector<std::string> lines;
  ReadLinesOr(kWallFile, {kDefaultWallLine}, lines);
  for (const std::string& raw : lines) {
    // A longer file shows its first sixteen lines; the next post trims it from the top.
    if (static_cast<int>(wall.size()) == kBanterWallLines) break;
    wall.push_back(PrintableText(raw.substr(0, kBanterLineLength)));
    DoorGotoXY({.row = 2 + static_cast<int>(wall.size()), .col = 2});
    DoorWriteCodedLine(wall.back());
  }
  // The top border is on row 2 and remarks start on row 3, so one remark puts the bottom border on
  // row 4 and a full wall puts it on row 19. RunBanter uses the two rows below it, 20 and 21 at
  // most, for its prompts.
  int bottom = 3 + static_cast<int>(wall.size());
  DoorGotoXY({.row = bottom, .col = 1});
  DoorWriteCoded("`1\xD4" + Repeat("\xCD", 78) + "\xBE");
  return bottom;
}

bool AskToAddLine(int row) {
  DoorGotoXY({.row = row, .col = 2});
  WritePieces({std::begin(kQuestionPieces), std::end(kQuestionPieces)}, 50, false);
  for (;;) {
    uint8_t key = DoorReadKey();
    // Enter counts as no, as the capital N in the question tells the caller. Keys other than these
    // and Y are ignored.
    if (key == 13 || key == 'N' || key == 'n') return false;
    if (key == 'Y' || key == 'y') return true;
  }
}

void ShowCensorNotice();

}  // namespace

// The clamp matches the fourteen codes, so a draw outside them gives '1' or '$' instead of reading
// past the table. A longer table needs a new bound here and a new draw in RunBanter.
char BanterColourCode(int draw) { return kRemarkCodes[static_cast<size_t>(std::clamp(draw, 0, 13))]; }

std::string ComposeBanterLine(std::string_view name, std::string_view typed, char colourCode, Bystander bystander) {
  // The name comes from the player file, which need not hold only what a caller could type;
  // a line end or escape in it would split the wall's line or reach every reader's screen.
  const std::string n = PrintableText(name);
  const std::string c = std::string("`") + colourCode;
  std::string line;
  // Only the first case uses the typed text. The bystander lines name the writer and drop the
  // remark, which keeps the censored text off the wall.
  switch (bystander) {
    case Bystander::None: line = "`%" + n + ": " + c + PrintableText(typed); break;
    case Bystander::Manager: line = "`%Manager: " + c + n + " has a dirty mouth!"; break;
    case Bystander::OldLady: line = "`%Old lady: " + c + "I slapped " + n + " silly for cursing!"; break;
    case Bystander::OldMan: line = "`%Old man: " + c + "Foul mouthed people like " + n + " are scum!"; break;
    case Bystander::LittleKid: line = "`%Little kid: " + c + "Uhmmm... I tellin..." + n + " said a dirty word!"; break;
  }
  // The cut counts bytes, colour codes included. Each form has two codes of two bytes, so at most
  // 76 of the 80 are visible text.
  return line.substr(0, kBanterLineLength);
}

std::vector<std::string> ParseCensorList(const std::vector<std::string>& fileLines) {
  std::vector<std::string> words;
  for (const std::string& l : fileLines) {
    // A blank line in the file still uses up one of the twenty places.
    if (static_cast<int>(words.size()) == kCensorWords) break;
    // A longer word is matched by its beginning: "ABCDEFGHIJ" becomes "ABCDEFGH" and then hits any
    // text with those eight letters in a row.
    words.push_back(l.substr(0, kCensorWordLength));
  }
  return words;
}

bool ContainsCensoredWord(std::string_view text, const std::vector<std::string>& words) {
  const std::string upper = UpperAscii(text);
  // Blank entries must be skipped, since an empty string is found in every text and would censor
  // every remark. A word also counts inside a longer one.
  for (const std::string& w : words)
    if (!w.empty() && upper.find(UpperAscii(w)) != std::string::npos) return true;
  return false;
}

std::vector<std::string> LoadCensorList() {
  std::vector<std::string> lines;
  ReadLinesOr(kCensorFile, {kDefaultCensorWords.begin(), kDefaultCensorWords.end()}, lines);
  return ParseCensorList(lines);
}

std::vector<std::string> WallAfterPost(std::vector<std::string> current, const std::string& line) {
  current.push_back(line);
  // Drops the whole excess at once, not just one line: sixteen lines and a post make 17 and lose
  // the oldest, while a file of 20 lines makes 21 and loses five.
  if (current.size() > static_cast<size_t>(kBanterWallLines))
    current.erase(current.begin(), current.end() - kBanterWallLines);
  return current;
}

namespace {

void ShowCensorNotice() {
  DoorClearScreen();
  DrawTemplate(TemplateId::MessageBox);
  for (size_t i = 0; i < kCensorNotice.size(); ++i) {
    DoorSetColorAt(1, 7, {.row = 7 + static_cast<int>(i), .col = 20});
    DoorWrite(kCensorNotice[i]);
  }
  DoorSetColorAt(0, 0, {.row = 12, .col = 20});
  DoorGotoXY({.row = 14, .col = 35});
  AnyKeyPrompt();
}

}  // namespace

void PostBanterLine(const std::string& line) {
  SharedFileLock lock(kWallFile);
  if (lock.Abandoned()) return;  // the door is ending: nothing is written without the lock
  std::vector<std::string> current;
  // A missing wall leaves the list empty, so this post starts a new one.
  ReadLines(kWallFile, current);
  // Mends the stored lines too: overlong lines or control characters that came into the file some
  // other way are gone after the next post.
  for (std::string& l : current) l = PrintableText(l.substr(0, kBanterLineLength));
  Replace(kWallFile, WallAfterPost(current, line));
}

void AnyKeyPrompt() {
  if (DoorRandom().Next(2) == 0)
    WritePieces({std::begin(kSlamAnyKey), std::end(kSlamAnyKey)}, 75, true);
  else
    WritePieces({std::begin(kPressAnyKey), std::end(kPressAnyKey)}, 75, true);
  DoorReadKey();
  HideLocalCursor();
}

void RunBanter() {
  DoorSetColorAt(0, 0, {.row = 1, .col = 1});
  DoorClearScreen();
  EnsureDefaultFiles();

  std::vector<std::string> censorLines;
  // Read once, before the question, so a word added to the file while the caller is typing counts
  // from the next visit.
  ReadLinesOr(kCensorFile, {kDefaultCensorWords.begin(), kDefaultCensorWords.end()}, censorLines);
  const std::vector<std::string> censor = ParseCensorList(censorLines);

  int bottom = ShowWall();
  if (!AskToAddLine(bottom + 1)) return;

  const std::string name = DisplayName();
  DoorGotoXY({.row = bottom + 1, .col = 2});
  DoorGotoXY({.row = bottom + 2, .col = 2});
  DoorWriteCodedLine("`4Enter your thoughts now:            ");
  // The name shares the line with the remark, so its length comes off the room for typing: a name
  // of 20 characters leaves 56.
  std::string typed = PrintableText(DoorReadLine(76 - static_cast<int>(name.size()), true));
  DoorClearScreen();
  // An empty remark posts nothing, and the screen is already clear for the caller of RunBanter.
  if (typed.empty()) return;

  bool censored = ContainsCensoredWord(typed, censor);
  if (censored) ShowCensorNotice();

  char code = BanterColourCode(DoorRandom().Next(14));
  Bystander who = Bystander::None;
  // Draws 0-3, which are Manager to LittleKid; None is -1 and cannot come up. Another bystander
  // needs a wider draw here and a case in ComposeBanterLine.
  if (censored) who = static_cast<Bystander>(DoorRandom().Next(4));
  PostBanterLine(ComposeBanterLine(name, typed, code, who));

  // Reads the file again, so the caller sees the new remark below what other nodes posted
  // meanwhile.
  bottom = ShowWall();
  DoorGotoXY({.row = bottom + 1, .col = 2});
  AnyKeyPrompt();
  DoorSetColorAt(0, 0, {.row = 1, .col = 1});
  DoorClearScreen();
}

}  // namespace lnr
