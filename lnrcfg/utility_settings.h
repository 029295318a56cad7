// The configuration utility's working record of one control file, and its reader and writer.
// Both are walks over the door's table of keys (door/control_keys.h): a key is read by the
// door's rule (a yes/no key is on for "Y", "y", "yes" ...) and may be as long as the door
// takes it.  Texts are kept as read or typed, never converted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "door/control_keys.h"
#include "door/file_status.h"

namespace lnr {

struct UtilitySettings {
  std::string SysopFirst, SysopLast, BbsName;  // 31, 31, 71
  std::string BbsType;                         // the keyword as read
  std::string MaxTime;                         // empty = all of the caller's BBS time
  std::string GamesPerDay;                     // 2
  bool BulletinsOn = false;
  std::string AnsiBulletin, AsciiBulletin;  // 80 each
  bool StraightAllowed = false;
  bool AliasAllowed = false;
  std::string IdleMinutes;  // 10
  bool LocalTimeout = false;
  bool PinStyleOne = false;
  bool ColoursSet = false;
  std::string Colour1, Colour2, Colour3, Colour4;  // 2 each
  bool CommentaryOff = false;
  bool ComPortGiven = false;
  std::string ComPort;
  bool DigiBoard = false;
  bool BaudLocked = false;
  std::string LockedBaud;
  bool Fossil = false;
  bool ExtendedFossil = false;
  std::string FossilKeyword;  // 10: "FOSSIL" or "XFOSSIL"
  bool InternalRoutines = false;
  std::string PortNumber;  // 1; empty = standard port settings
  std::string PortHex;     // as read or typed
  std::string PortIrq;
  std::string charset;                     // CHARSET as read ("UTF8", "CP437"); empty = detected by the door
  std::string logFile;                     // LOGFILE; empty = the door's LNROLL<node>.LOG
  std::string htmlBulletin, jsonBulletin;  // 80 each: HTMLBULL, JSONBULL; empty = not written
  bool nameFromAlias = false;              // DROPALIAS: the caller's name from the drop file's alias field
  // The InterBBS league (empty league: none).  leagueKey is a secret: shown only masked.
  std::string league, leagueBoard;    // 30 each: LEAGUE, LEAGUEBOARD
  std::string leagueAddr, leagueHub;  // 23 each: LEAGUEADDR, LEAGUEHUB (empty: this board is the hub)
  std::string leagueKey;              // 64: LEAGUEKEY
  std::string leagueOut, leagueIn;    // 128 each: LEAGUEOUT, LEAGUEIN
  bool monitorOff = false;            // MONITOR OFF: no monitor socket for lnrmon
  std::string monitorGroup;           // 32: MONITORGROUP, as written (a group's name keeps its case)
  // The door's keys the utility does not edit (STATUS, STATFORE, STATBACK, COLOR1 ...), as
  // read, so a load and a save keep them.
  ControlValues kept;
  friend bool operator==(const UtilitySettings&, const UtilitySettings&) = default;
};

// The rest of the program's state beside the working record.
struct UtilityState {
  std::string EditedPath;  // 80; empty in first-time setup
  bool EditMode = false;   // false during first-time setup
  std::string NodeText;    // the node number as typed
};

UtilitySettings& Settings();
UtilityState& Utility();
// Both back as at the start of a run: what a test starts from.
void ResetUtilityState();

inline constexpr std::string_view kMainControlFile = "LNROLL.CTL";
inline constexpr std::string_view kDefaultColours[4] = {"11", "15", "0", "4"};

// Word n (from 1) of a line, upper-cased; only the blank separates words.
std::string LineWord(std::string_view line, int n);
// The line after its first word: trimmed, the ";" comment removed, trimmed again.
std::string LineValue(std::string_view line);

// The pure halves of LoadSettings and SaveSettings.
UtilitySettings SettingsFromLines(const std::vector<std::string>& lines);
std::vector<std::string> SettingsToLines(const UtilitySettings& s);

// Result of a file operation of the utility: the status and what was being done.
struct FileResult : FileStatus {
  std::string what;  // e.g. "reading LNROLL7.CTL"
};

// LoadSettings replaces Settings() with the file's contents and sets EditMode.
FileResult LoadSettings(const std::string& path);
FileResult LoadSettingsInto(const std::string& path, UtilitySettings& out);
// SaveSettings writes Settings() to the file (temporary file + rename), CR LF line ends.
FileResult SaveSettings(const std::string& path);
FileResult SaveSettingsFrom(const std::string& path, const UtilitySettings& s);

}  // namespace lnr
