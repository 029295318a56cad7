#include "door/command_line.h"

#include <algorithm>
#include <cctype>

#include "door/control_syntax.h"
#include "door/file_lookup.h"
#include "door/local/ascii.h"
#include "door/platform/files.h"
#include "door/platform/socket.h"

namespace lnr {

namespace {

// A parameter such as /home/bbs/node1/door.sys: a directory is the drop-file path, as /P
// gives it; a regular file is the drop file itself, its name found in any letter case.
// False when the parameter names neither, so it is read as a switch.
bool ReadPathParameter(const std::string& arg, CommandLine& cmd) {
  // The second "/" separates a path from a switch, so /L or /N3 costs no file access. A parameter
  // that starts with "-" is never a path.
  if (arg.size() < 2 || arg[0] != '/' || arg.find('/', 1) == std::string::npos) return false;
  FileInfo st;
  // The directory test uses the name exactly as typed; only the file lookup below disregards
  // letter case.
  if (StatPath(arg, st) == 0 && st.kind == FileKind::Directory) {
    cmd.DropFilePath = EndsInSeparator(arg) ? arg : arg + "/";
    cmd.pathReadings.push_back(arg + " read as the drop-file path (as /P" + arg + "), not as a switch");
    return true;
  }
  // Stays 0 unless FindFile reports a failure, so 0 and ENOENT both count as a plain "names no
  // file or directory".
  int error = 0;
  const std::optional<std::string> found = FindFile(arg, &error);
  if (!found || StatPath(*found, st) != 0 || st.kind != FileKind::Regular) {
    // Said in the log, as a path taken for /H starts a maintenance session instead of the caller's.
    const char letter = UpperAscii(arg[1]);
    const std::string why = error && error != ENOENT ? " cannot be looked up (" + ReadErrorText(error) + ")"
                                                     : " names no file or directory";
    // /P/home/bbs/ and /D/dev/ttyUSB0 also hold a second "/" and normally end up here. They are
    // ordinary switches, so they leave no note in the log.
    if (letter != 'P' && letter != 'D')  // their values are paths
      cmd.pathReadings.push_back(arg + why + ": read as the switch /" + letter);
    return false;
  }
  // Splits what was found on disk, not what was typed: /home/bbs/node1/door.sys found as
  // /home/bbs/node1/DOOR.SYS gives the path /home/bbs/node1/ and the name DOOR.SYS.
  const size_t slash = found->rfind('/');
  cmd.DropFilePath = found->substr(0, slash + 1);
  cmd.dropFileName = found->substr(slash + 1);
  cmd.pathReadings.push_back(arg + " read as the drop file " + *found + ", not as a switch");
  return true;
}


// The text after the switch letter, empty for a bare /P. The argument must have at least two
// characters, as substr throws beyond the end; ParseCommandLine drops shorter ones before any row
// runs.
std::string Rest(const std::string& arg) { return arg.substr(2); }

// The one-letter switches, one row each: what the text after the letter gives, and what goes
// into DoorConfig before the control file is read (the session switches act later).
struct SwitchRow {
  char letter;
  void (*read)(CommandLine& cmd, const std::string& arg);  // the whole argument: "/" or "-", letter, text
  // Left null for switches that do not go into DoorConfig this way: /F, /H and /L set the mode, /M
  // picks the control file, and /U is applied after the file.
  void (*toDoor)(const CommandLine& cmd, DoorConfig& config) = nullptr;
};

// The rows assign, so a repeated switch takes its last value: /L /F ends as maintenance. The order
// matters only to SwitchLetters, and each letter must appear once because SwitchOf stops at the
// first match.
constexpr SwitchRow kSwitches[] = {
    {'B', [](CommandLine& c, const std::string& arg) { c.LockedBaud = ReadDecimal(UpperAscii(Rest(arg))); },
     [](const CommandLine& c, DoorConfig& d) {
       if (c.LockedBaud) d.LockedBaud = static_cast<int32_t>(*c.LockedBaud);
     }},
    {'C', [](CommandLine& c, const std::string& arg) { c.ComPort = ReadDecimal(UpperAscii(Rest(arg))); },
     [](const CommandLine& c, DoorConfig& d) {
       if (c.ComPort) d.ComPort = ClampedTo<uint8_t>(*c.ComPort);
     }},
    {'E', [](CommandLine&, const std::string&) {}},  // accepted, no effect
    {'F', [](CommandLine& c, const std::string&) { c.mode = SessionMode::Maintenance; }},
    {'H', [](CommandLine& c, const std::string&) { c.mode = SessionMode::Maintenance; }},
    {'L', [](CommandLine& c, const std::string&) { c.mode = SessionMode::Local; }},
    {'M', [](CommandLine& c, const std::string& arg) { c.controlSuffix = UpperAscii(Rest(arg).substr(0, 2)); }},
    {'N', [](CommandLine& c, const std::string& arg) { c.NodeNumber = ReadDecimal(UpperAscii(Rest(arg))); },
     [](const CommandLine& c, DoorConfig& d) {
       // The optional keeps an explicit /N0 apart from no /N at all: the first is stored, the
       // second leaves the config's value alone.
       if (c.NodeNumber) d.NodeNumber = ClampedTo<uint8_t>(*c.NodeNumber);
     }},
    // Linux paths keep their case; an empty path stays the current directory.
    {'P',
     [](CommandLine& c, const std::string& arg) {
       const std::string rest = Rest(arg);
       // /Pnode1 becomes node1/, so a file name can be appended directly. Adding the "/" to an
       // empty path would turn the current directory into the root.
       c.DropFilePath = rest.empty() || EndsInSeparator(rest) ? rest : rest + "/";
     },
     [](const CommandLine& c, DoorConfig& d) {
       if (c.DropFilePath) d.DropFilePath = *c.DropFilePath;
     }},
    {'R', [](CommandLine& c, const std::string&) { c.ForceRip = true; },
     [](const CommandLine& c, DoorConfig& d) { d.ForceRip = c.ForceRip; }},
    {'V', [](CommandLine& c, const std::string&) { c.LocalDisplayOff = true; },
     [](const CommandLine& c, DoorConfig& d) { d.LocalDisplayOff = c.LocalDisplayOff; }},
    {'W', [](CommandLine& c, const std::string&) { c.NetworkRelease = true; },
     [](const CommandLine& c, DoorConfig& d) { d.NetworkRelease = c.NetworkRelease; }},
    // A value that is no number (a path, a word, nothing) names no descriptor: reading it as 0
    // would quietly put the caller on stdin/stdout.
    {'S',
     [](CommandLine& c, const std::string& arg) {
       if (const std::optional<long> fd = DecimalNumber(Rest(arg)))
         c.socketHandle = *fd;
       else
         c.invalidSwitches.push_back(arg + " names no socket descriptor (/S takes a descriptor number)");
     },
     [](const CommandLine& c, DoorConfig& d) {
       // The clamp works on the long before the cast to int, so a huge number ends at
       // kLargestSocketHandle rather than losing its upper bits.
       if (c.socketHandle)
         d.socketHandle = static_cast<int>(std::clamp<long>(*c.socketHandle, 0, kLargestSocketHandle));
     }},
    {'T', [](CommandLine& c, const std::string&) { c.telnetOff = true; },
     [](const CommandLine& c, DoorConfig& d) { d.telnetOff = c.telnetOff; }},
    {'D',
     [](CommandLine& c, const std::string& arg) {
       // A bare /D names no device and leaves serialDevice as it was.
       if (arg.size() > 2) c.serialDevice = Rest(arg);  // a device path keeps its case
     },
     [](const CommandLine& c, DoorConfig& d) {
       if (c.serialDevice) d.serialDevice = *c.serialDevice;
     }},
    {'U',
     [](CommandLine& c, const std::string& arg) {
       if (arg.size() == 2)
         c.charset = CallerCharset::Utf8;
       else if (auto set = CharsetNamed(Rest(arg)))
         c.charset = *set;
     }},
};

// Compares exactly, so the caller passes the letter in upper case.
const SwitchRow* SwitchOf(char letter) {
  for (const SwitchRow& row : kSwitches)
    if (row.letter == letter) return &row;
  return nullptr;  // other letters are ignored
}

}  // namespace

// Each parameter gets the first reading that fits, so the order of the tests is part of the
// syntax. The first parameter is also read as a number whatever else it turns out to be: "3" sets
// firstNumber to 3 and is then passed over as no switch.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cmd;
  if (!args.empty()) cmd.firstNumber = ReadDecimal(args.front());
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "/?" || arg == "-?") {
      cmd.help = true;
      continue;
    }
    if (arg == "--version") {
      cmd.version = true;
      continue;
    }
    // Also drops a lone "/" or "-", so arg[1] and Rest below stay within the string.
    if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) continue;
    // Must come before the letter lookup, or an existing /home/bbs would be taken for /H and start
    // a maintenance session.
    if (ReadPathParameter(arg, cmd)) continue;
    // A word switch, looked at before the one-letter /L it begins with.
    if (UpperAscii(arg.substr(1)) == "LEAGUE") {
      cmd.leagueRun = true;
      continue;
    }
    if (const SwitchRow* row = SwitchOf(UpperAscii(arg[1]))) row->read(cmd, arg);
  }
  return cmd;
}

// Call it after SetControlDefaults, which would wipe these values, and before the file's lines,
// which then win: a COMPORT line replaces what /C gave. The on/off switches write their false as
// well, while the optional ones write only when given.
void ApplyCommandLine(const CommandLine& cmd, DoorConfig& config) {
  for (const SwitchRow& row : kSwitches)
    if (row.toDoor) row.toDoor(cmd, config);
}

std::string_view SwitchLetters() {
  // Built once and kept for the whole run, because the returned view points into it; a plain local
  // string would leave the view dangling.
  static const std::string letters = [] {
    std::string out;
    for (const SwitchRow& row : kSwitches) out += row.letter;
    return out;
  }();
  return letters;
}

// Serves both /U and the CHARSET key, so a name added here is taken in both places. AUTO returns
// Unset, a real answer, unlike the nullopt for an unknown name.
std::optional<CallerCharset> CharsetNamed(std::string_view name) {
  const std::string n = UpperAscii(std::string(name));
  if (n == "UTF8" || n == "UTF-8" || n == "8") return CallerCharset::Utf8;
  if (n == "CP437" || n == "437") return CallerCharset::Cp437;
  if (n == "AUTO") return CallerCharset::Unset;
  return std::nullopt;
}

// CP437 and UTF-8 can be read back by CharsetNamed; "detected", given for Unset, cannot.
std::string_view CharsetName(CallerCharset charset) {
  switch (charset) {
    case CallerCharset::Cp437: return "CP437";
    case CallerCharset::Utf8: return "UTF-8";
    case CallerCharset::Unset: break;
  }
  return "detected";
}

// Written by hand, not drawn from kSwitches, so a new or changed row needs its line edited here
// too.
std::string CommandLineHelp() {
  return "lnroll - a ten-pin bowling door for BBS nodes\n"
         "\n"
         "usage: lnroll [switches]      (switches start with / or -, any case)\n"
         "\n"
         "  /L        local session: the sysop plays at this terminal (local logon)\n"
         "  /F, /H    maintenance session (SYSTEM MAINTENANCE, nothing asked)\n"
         "  /Mxx      read LNROLLxx.CTL instead of LNROLL.CTL (per-node settings)\n"
         "  /Ppath    directory of the BBS drop file (DOOR.SYS, DORINFOn.DEF, ...)\n"
         "  /dir/...  a path that exists is not a switch: a directory is taken as /P, a file\n"
         "            as the drop file itself (read in the BBSTYPE's format)\n"
         "  /Nn       node number\n"
         "  /Cn       COM port when the drop file does not give one (COM n = /dev/ttyS(n-1))\n"
         "  /Bn       open the line at this locked speed\n"
         "  /R        RIP graphics in a local session\n"
         "  /V        draw nothing on the local screen\n"
         "  /W        network release of idle time (accepted)\n"
         "  /E        accepted, no effect\n"
         "  /Sn       the caller is on socket descriptor n, handed over by the BBS (a raw\n"
         "            telnet connection); a descriptor that is no socket means stdin/stdout,\n"
         "            a value that is no number ends the door with \"Invalid parameter\"\n"
         "  /T        that socket carries plain bytes (the BBS already speaks telnet)\n"
         "  /Ddevice  the serial device to open instead of /dev/ttyS(n-1), e.g. /D/dev/ttyUSB0\n"
         "  /U        the caller's terminal speaks UTF-8 (/UCP437: code page 437; /UAUTO: ask\n"
         "            the terminal).  Wins over CHARSET in the control file; with neither the\n"
         "            door asks the caller's terminal at start-up\n"
         "  /LEAGUE   the InterBBS league's exchange without a caller (for an event or cron):\n"
         "            takes the league files from the mailer's inbound, queues this board's\n"
         "            packet, and ends\n"
         "\n"
         "The door reads LNROLL.CTL (written by lnrcfg) from the current directory.\n"
         "With FOSSIL or XFOSSIL in it, the caller's line is the door's stdin/stdout,\n"
         "whatever DOOR32.SYS says; only a socket named with /S wins over them.\n"
         "A remote caller idle for more than IDLEOUT minutes goes back to the BBS;\n"
         "with LOCALOUT on, local sessions are timed out too.\n"
         "Each start, error, hang-up, time-out, eject and end is logged to syslog and to\n"
         "LNROLL<node>.LOG in the current directory (LOGFILE in the control file names it).\n"
         "\n"
         "--help prints this text, --version the release; both go to standard output\n"
         "before any line is opened.  The manual is lnroll(6).\n";
}

// LNR_VERSION has to be a string literal, since it is joined to its neighbours at compile time.
std::string VersionText(const std::string& program) { return program + " " LNR_VERSION "\n"; }

}  // namespace lnr
