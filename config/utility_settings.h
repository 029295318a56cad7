// The configuration utility's working record of one control file, and its own reader and
// writer.  The reader is stricter than the game's: yes/no options count only with an
// upper-case "Y" (or "N" for COMMENTS).  Texts are kept as typed or read, never converted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "door/file_status.h"

namespace lnr {

struct UtilitySettings {
  std::string SysopFirst, SysopLast, BbsName;  // 80 each
  std::string BbsType;                         // 10
  std::string MaxTime;                         // 3; empty = all of the caller's BBS time
  std::string GamesPerDay;                     // 3
  bool BulletinsOn = false;
  std::string AnsiBulletin, AsciiBulletin;  // 67 each
  bool StraightAllowed = false;
  bool AliasAllowed = false;
  std::string IdleMinutes;  // 10
  bool LocalTimeout = false;
  bool PinStyleOne = false;
  bool ColoursSet = false;
  std::string Colour1, Colour2, Colour3, Colour4;  // 3 each
  bool CommentaryOff = false;
  bool ComPortGiven = false;
  std::string ComPort;  // 1
  bool DigiBoard = false;
  bool BaudLocked = false;
  std::string LockedBaud;  // 10
  bool Fossil = false;
  bool ExtendedFossil = false;
  std::string FossilKeyword;  // 10: "FOSSIL" or "XFOSSIL"
  bool InternalRoutines = false;
  std::string PortNumber;                  // 1; empty = standard port settings
  std::string PortHex;                     // 4
  std::string PortIrq;                     // 2
  std::string Charset;                     // 10: CHARSET as read ("UTF8", "CP437"); empty = detected by the door
  std::string LogFile;                     // 80: LOGFILE; empty = the door's LNROLL<node>.LOG
  std::string HtmlBulletin, JsonBulletin;  // 67 each: HTMLBULL, JSONBULL; empty = not written
  bool NameFromAlias = false;              // DROPALIAS: the caller's name from the drop file's alias field
  // The InterBBS league (empty League: none).  LeagueKey is a secret: shown only masked.
  std::string League, LeagueBoard;    // 30 each: LEAGUE, LEAGUEBOARD
  std::string LeagueAddr, LeagueHub;  // 23 each: LEAGUEADDR, LEAGUEHUB (empty: this board is the hub)
  std::string LeagueKey;              // 64: LEAGUEKEY
  std::string LeagueOut, LeagueIn;    // 128 each: LEAGUEOUT, LEAGUEIN
  bool MonitorOff = false;            // MONITOR OFF: no monitor socket for lnrmon
  std::string MonitorGroup;           // 32: MONITORGROUP, as written (a group's name keeps its case)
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
  std::string What;  // e.g. "reading LNROLL7.CTL"
};

// LoadSettings replaces Settings() with the file's contents and sets EditMode.
FileResult LoadSettings(const std::string& path);
FileResult LoadSettingsInto(const std::string& path, UtilitySettings& out);
// SaveSettings writes Settings() to the file (temporary file + rename), CR LF line ends.
FileResult SaveSettings(const std::string& path);
FileResult SaveSettingsFrom(const std::string& path, const UtilitySettings& s);

}  // namespace lnr
