// The door's command-line switches.  A switch starts with "/" (or "-", as Linux users type
// it) and at least one more character; its letter is case-insensitive.  Other parameters
// are ignored, except that a first parameter holding a number names the node of a local
// logon.  A parameter that starts with "/", holds a second "/" and names a directory or a
// file that exists is a path, not a switch: boards pass the drop file's path that way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/door_config.h"

namespace lnr {

enum class SessionMode : uint8_t { Normal, Local, Maintenance };

struct CommandLine {
  std::optional<long> LockedBaud;           // /B
  std::optional<long> ComPort;              // /C
  SessionMode mode = SessionMode::Normal;   // /L local, /F or /H maintenance
  std::string controlSuffix;                // /M, at most 2 characters, upper case
  std::optional<long> NodeNumber;           // /N
  std::optional<std::string> DropFilePath;  // /P, ending in "/" (empty: current directory)
  bool ForceRip = false;                    // /R
  bool LocalDisplayOff = false;             // /V
  bool NetworkRelease = false;              // /W
  long firstNumber = 0;                     // the first parameter read as a number
  bool help = false;                        // --help, /? or -?
  bool version = false;                     // --version
  std::optional<long> socketHandle;         // /S: a socket descriptor handed over by the BBS
  bool telnetOff = false;                   // /T: that socket carries plain bytes, no telnet
  std::optional<std::string> serialDevice;  // /D: the serial device, named outright
  std::optional<CallerCharset> charset;     // /U (UTF-8) or /UCP437; wins over CHARSET
  bool leagueRun = false;                   // /LEAGUE: the league's exchange, no caller
  // A path parameter naming the drop file itself: its name as found on disk (its directory
  // goes to DropFilePath).
  std::optional<std::string> dropFileName;
  std::vector<std::string> pathReadings;  // how each path parameter was read, for the log
  // Switches whose value cannot be what the switch takes (a /S that is no descriptor number),
  // each as the log says it; the start-up ends on them with "Invalid parameter".
  std::vector<std::string> invalidSwitches;
};

// Looks at the file system only for a parameter that may be a path (see above).
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The switches that go into DoorConfig before the control file is read.
void ApplyCommandLine(const CommandLine& cmd, DoorConfig& config);

// The one-letter switches the door knows, in its table's order.
std::string_view SwitchLetters();

// A character-set name as the control file and /U give it (UTF8, UTF-8, CP437, 437, AUTO;
// any case); nothing for a name it does not know.
std::optional<CallerCharset> CharsetNamed(std::string_view name);
std::string_view CharsetName(CallerCharset charset);

// The run's command line, kept for the readers of the control and drop files.
CommandLine& DoorCommandLine();

// What --help prints.
std::string CommandLineHelp();

// What --version prints: the program and the release the build was made from.
std::string VersionText(const std::string& program);

}  // namespace lnr
