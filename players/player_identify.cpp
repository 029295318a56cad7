/*
 * Settles which player record belongs to the caller: the name is looked up in the player file, and
 * a caller not found there goes through the alias dialogue and gets a new record. The dialogue
 * waits for keys without holding the file lock, so its alias check may be stale by the time the
 * record is added. AddCallerRecord therefore checks again under the lock, and its -1 sends
 * NewCaller back to the dialogue. The position found or added ends up in PlayerIndex.
 */
#include "players/player_identify.h"

#include <cerrno>

#include "door/door_config.h"
#include "door/door_io.h"
#include "door/local/ascii.h"
#include "door/supervision.h"
#include "players/file_error.h"
#include "players/player_file.h"
#include "players/speed_files.h"
#include "screens/templates.h"

namespace lnr {

namespace {

constexpr int kBlue = 1, kRed = 4, kGrey = 7;
const std::string kBlankRow(43, ' ');

// Both messages passed in are 43 characters, as wide as kBlankRow, so each fully covers the other;
// the blank rows wipe the Y/N question on row 9.
void AliasComplaint(const char* text) {
  DoorWriteAt(kRed, kGrey, {.row = 7, .col = 20}, text);
  DoorWriteAt(kRed, kGrey, {.row = 8, .col = 20}, kBlankRow);
  DoorWriteAt(kRed, kGrey, {.row = 9, .col = 20}, kBlankRow);
}

// Adds the caller's new record under the lock, unless the same caller was added meanwhile
// (on another node); gives its position, or -1 when the alias was taken meanwhile by a
// caller on another node (the dialogue is then run again).
int64_t AddCallerRecord(const std::string& upperName) {
  // Search, alias check and append share one lock: if it were released between them, two nodes
  // could both add the same caller or alias.
  SharedFileLock lock(kPlayerFile);
  if (lock.Abandoned()) EndForDoorEnding();
  int64_t index = -1;
  if (PlayerFileExists()) {
    FileStatus found = FindPlayer(upperName, index);
    if (!found.Ok() && found.error != ENOENT) StopOnFileError(kPlayerFile, "reading", found.error);
    if (index >= 0) return index;
    const std::string& alias = CurrentPlayer().Alias;
    // With aliases off the text comes from the caller's name and would be the same on each try, so
    // a -1 here would keep NewCaller looping without end.
    if (Config().AliasAllowed && !alias.empty()) {
      bool inUse = false;
      FileStatus checked = AliasInUse(alias, inUse);
      if (!checked.Ok()) StopOnFileError(kPlayerFile, "reading", checked.error);
      if (inUse) return -1;
    }
  }
  FileStatus added = AddPlayer(CurrentPlayer(), index);
  if (!added.Ok()) StopOnFileError(kPlayerFile, "writing", added.error);
  return index;
}

// The new-player dialogue and the new record; gives its position.
int NewCaller(const std::string& upperName) {
  for (;;) {
    NewPlayerRecord(AskForAlias());
    int64_t index = AddCallerRecord(upperName);
    if (index >= 0) return static_cast<int>(index);
  }
}

}  // namespace

std::string AskForAlias() {
  // Cut to the 15 characters an Alias may hold.
  if (!Config().AliasAllowed) return (Caller().FirstName + " " + Caller().LastName).substr(0, 15);
  DoorClearScreen();
  DrawTemplate(TemplateId::MessageBox);
  DoorWriteAt(kBlue, kGrey, {.row = 7, .col = 20}, "Welcome new player!");
  DoorWriteAt(kBlue, kGrey, {.row = 9, .col = 20}, "Would you like to use an alias? Y/N");
  char key;
  do {
    key = static_cast<char>(UpperAsciiKey(DoorReadKey()));
  } while (key != 'Y' && key != 'N');
  if (key == 'N') return "";
  for (;;) {
    DoorWriteAt(kRed, kGrey, {.row = 10, .col = 20}, "Enter your alias.");
    DoorGotoXY({.row = 11, .col = 20});
    std::string alias = DoorReadLine(15, false);
    if (alias.empty()) {
      AliasComplaint("Duh! Try typing something in this time!    ");
      DoorDelay(MessageDelay());
      continue;
    }
    bool inUse = false;
    FileStatus checked = AliasInUse(alias, inUse);
    if (!checked.Ok()) StopOnFileError(kPlayerFile, "reading", checked.error);
    if (!inUse) return alias;
    AliasComplaint("Name is already in use, try something else!");
  }
}

void IdentifyPlayer() {
  bool createdNow = false;
  const std::string upperName = UpperAscii(CallerFullName());
  if (!PlayerFileExists()) {
    PlayerIndex() = NewCaller(upperName);
    createdNow = true;
    NewPlayerFileCreated() = true;
  }
  // This search follows a creation too: it finds the record just added, and createdNow then skips
  // the welcome for returning callers.
  int64_t index = -1;
  FileStatus found = FindPlayer(upperName, index);
  if (!found.Ok() && found.error != ENOENT) StopOnFileError(kPlayerFile, "reading", found.error);
  if (index < 0) {
    PlayerIndex() = NewCaller(upperName);
    return;
  }
  PlayerIndex() = static_cast<int>(index);
  if (createdNow) return;
  DoorClearScreen();
  DrawTemplate(TemplateId::MessageBox);
  DoorWriteAt(kBlue, kGrey, {.row = 9, .col = 36}, "Welcome back!");
  DoorSetColorAt(0, 0, {.row = 11, .col = 40});
  DoorDelay(MessageDelay());
}

}  // namespace lnr
