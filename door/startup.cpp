#include "door/startup.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "door/charset_detect.h"
#include "door/clock.h"
#include "door/command_line.h"
#include "door/control_file.h"
#include "door/door_config.h"
#include "door/door_io.h"
#include "door/drop_files.h"
#include "door/error_report.h"
#include "door/file_lookup.h"
#include "door/line/caller_line.h"
#include "door/line/line.h"
#include "door/line/utf8_line.h"
#include "door/local/ansi_screen.h"
#include "door/local/ascii.h"
#include "door/local/console.h"
#include "door/local/terminal.h"
#include "door/platform/socket.h"
#include "door/platform/std_streams.h"
#include "door/rip_detect.h"
#include "door/supervision.h"
#include "door/sysop_log.h"

namespace lnr {

namespace {

std::unique_ptr<Line> callerLine;
std::string lineIdent;  // what the FOSSIL or DigiBoard back end calls itself
bool sysopTerminalStarted = false;
bool sysopTerminalAllowed = true;

// Puts the local console on the sysop's terminal (when there is one) and takes its keys.
void StartSysopSide(bool localSession, int callerIn, int callerOut) {
  if (sysopTerminalStarted) return;
  sysopTerminalStarted = true;
  SysopTerminalOptions options;
  options.localSession = localSession;
  options.callerInFd = callerIn;
  options.callerOutFd = callerOut;
  // /V still takes the terminal: its keys serve the sysop, and its screen shows the notice.
  options.headless = !sysopTerminalAllowed;
  // A caller's line that is this process's controlling terminal (a board running the door on
  // a pty) is never the sysop's screen as well.  Opening /dev/tty gives the device of /dev/tty
  // itself, not of the terminal behind it, so the devices alone cannot tell.
  if (!localSession && (IsControllingTerminal(callerIn) || IsControllingTerminal(callerOut))) options.headless = true;
  if (TerminalKeyboard* keyboard = StartSysopTerminal(options)) SetLocalKeyboard(keyboard);
  Hooks().restoreTerminal = RestoreSysopTerminal;
}

// The sysop's side for a caller on a line of this kind: a caller on stdin/stdout, a socket or a
// serial handle is kept off the sysop's screen.
void StartSysopSideFor(LineKind kind, const DoorConfig& config) {
  switch (kind) {
    case LineKind::Fossil:
    case LineKind::ExtendedFossil: StartSysopSide(false, kStandardInput, kStandardOutput); break;
    case LineKind::TelnetSocket: StartSysopSide(false, config.socketHandle, config.socketHandle); break;
    // The BBS's serial descriptor may be this process's terminal: never the sysop's screen too.
    case LineKind::SerialHandle: StartSysopSide(false, config.serialHandle, config.serialHandle); break;
    default: StartSysopSide(false, -1, -1); break;
  }
}

// A socket named by /S is the caller's line whatever the files say (it wins over DOOR32.SYS
// too), so the line is known before either file is read.
bool CommandLineNamesSocket(const CommandLine& cmd, DoorConfig& lineSettings) {
  ApplyCommandLine(cmd, lineSettings);
  return lineSettings.socketHandle >= 0 && IsSocket(lineSettings.socketHandle);
}

// Before "Invalid parameter": the line settings of the file and the switches say whether this
// terminal is the sysop's.  An unknown BBSTYPE or DOOR32.SYS leaves the line unknown (it may be stdin/stdout),
// so the terminal is then left alone.
void StartSysopSideForInvalidSettings(const DoorConfig& fileSettings) {
  const uint8_t type = fileSettings.DropFileType;
  if (type == kDropLocal || type == kDropMaintenance || type == kDropDoor32) return;
  const LineKind kind = ChooseLineKind(fileSettings);
  if (kind != LineKind::Fossil && kind != LineKind::ExtendedFossil) StartSysopSideFor(kind, fileSettings);
}

// The start line of the sysop's log: node, caller, drop file and line.
void LogStart(const DoorConfig& config, const CallerInfo& caller, const std::string& line) {
  std::string drop = OpenedDropFile();
  if (config.DropFileType == kDropLocal)
    drop = "none (local logon)";
  else if (config.DropFileType == kDropMaintenance)
    drop = "none (maintenance)";
  LogEvent(LogLevel::Info, "start: caller " + WithoutTrailingBlanks(caller.FirstName + " " + caller.LastName) +
                               ", drop file " + drop + ", line " + line + ", " + std::to_string(caller.MinutesLeft) +
                               " minutes");
}

// --help and --version answer the shell that asked, before any caller's line is opened.
void ShowText(const std::string& text) { WriteStandardOutput(text); }

}  // namespace

void SetSysopTerminalAllowed(bool allowed) { sysopTerminalAllowed = allowed; }

void SetDoorArguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  SetDoorArguments(args);
}

void SetDoorArguments(const std::vector<std::string>& args) { DoorCommandLine() = ParseCommandLine(args); }

namespace {

// --help and --version: the text, and the program ends.
void AnswerHelpOrVersion(const CommandLine& cmd) {
  if (!cmd.help && !cmd.version) return;
  ShowText(cmd.help ? CommandLineHelp() : VersionText("lnroll"));
  DoorExit(0);
}

void StartLogging(const CommandLine& cmd) {
  StartSysopLog();
  for (const std::string& reading : cmd.pathReadings) LogEvent(LogLevel::Info, "command line: " + reading);
  // What the PC did at load time: the delay method in use.
  Supervision().alternateDelay = FindFile("UseNew.Del").has_value();
}

// 1-2 and 4: a fresh interpreter, session and local screen; every way out from here on runs
// the exit sequence.
void ResetSessionAndScreen() {
  LocalAnsiReset();
  DoorSession& session = Session();
  session.CommandStack.clear();
  session.LocalAnsiActive = false;
  Supervision().HelpLineShown = false;
  Supervision().InChat = false;
  Supervision().CarrierLost = false;
  LocalSetWindow(1, kStatusRow - 1);
  LocalClearScreen();

  InstallExitSequence();
  Supervision().StatusRedraw = true;
}

// A switch whose value cannot be used (a /S that names no descriptor) ends the run as a bad
// control-file value does.  Reported once the control file is read, so the log and the
// sysop's terminal are the node's own.
void EndForInvalidSwitches(const CommandLine& cmd) {
  if (cmd.invalidSwitches.empty()) return;
  for (const std::string& reading : cmd.invalidSwitches) LogEvent(LogLevel::Error, "command line: " + reading);
  StartSysopSideForInvalidSettings(Config());
  DoorErrorReport("Invalid parameter");
  DoorExit(0);
}

// 3, 5-8: the command line's session and socket, the control file, a clear screen and the
// start time.  True when /S named the caller's socket.
bool ReadSettings(const CommandLine& cmd, const std::string& controlFileName) {
  // A local session named on the command line shows its reports on the sysop's terminal.
  if (cmd.mode != SessionMode::Normal) StartSysopSide(true, -1, -1);

  // The caller on a socket from /S: this terminal is the sysop's, and a control file that is
  // missing or wrong is reported there.
  DoorConfig lineSettings;
  const bool socketNamed = cmd.mode == SessionMode::Normal && CommandLineNamesSocket(cmd, lineSettings);
  if (socketNamed) StartSysopSideFor(LineKind::TelnetSocket, lineSettings);

  ReadControlFile(controlFileName, StartSysopSideForInvalidSettings);
  EndForInvalidSwitches(cmd);
  DoorSession& session = Session();
  session.LocalDisplayOff = Config().LocalDisplayOff;

  LocalSetWindow(1, kStatusRow - 1);
  LocalSetTextAttr(0x07);
  LocalClearScreen();
  session.CurrentFore = 7;
  session.CurrentBack = 0;

  NoteStartTime();
  return socketNamed;
}

// 9: the drop file, with the sysop's side started first wherever the line is already known.
void ReadCaller(const DoorConfig& config, bool socketNamed) {
  // The local logon needs the sysop's keyboard before the drop file is "read".
  if (config.DropFileType == kDropLocal || config.DropFileType == kDropMaintenance) {
    StartSysopSide(true, -1, -1);
  } else if (config.DropFileType != kDropDoor32 || socketNamed) {
    // The line's kind is known before the drop file (only DOOR32.SYS names the line, and a socket
    // from /S wins over it): when the caller is not on stdin/stdout, this terminal is the
    // sysop's, and a drop file that cannot be read is reported there.
    const LineKind kind = ChooseLineKind(config);
    if (kind != LineKind::Fossil && kind != LineKind::ExtendedFossil) StartSysopSideFor(kind, config);
  }
  ReadDropFile();
}

// A line that did not open is reported on the local screen and the program ends.
[[noreturn]] void EndForUnopenedLine(LineKind kind, const std::string& lineText) {
  LogEvent(LogLevel::Error, "line: " + lineText + " did not open");
  NoteEndReason("the caller's line did not open");
  SetDoorLine(nullptr);
  LocalPutText("\r\n");
  for (const std::string& text : LineOpenFailureText(kind)) {
    LocalPutText(text);
    LocalPutText("\r\n");
  }
  LocalPresent();
  SupervisedSleep(3000);
  Session().LocalSession = true;  // nothing was opened, so nothing is sent or closed
  DoorExit(1);
}

// 10-12: the caller's line, or the sysop's keyboard for a local session.  Gives the line as the
// log names it.
std::string OpenLine(const DoorConfig& config, CallerInfo& caller) {
  DoorSession& session = Session();
  if (session.LocalSession) {
    StartSysopSide(true, -1, -1);
    return "local";
  }
  OpenedLine opened = OpenCallerLine(config, caller);
  callerLine = std::move(opened.line);
  lineIdent = opened.ident;
  SetDoorLine(callerLine.get());
  StartSysopSideFor(opened.kind, config);
  std::string lineText = LineKindName(opened.kind);
  if (opened.kind == LineKind::TelnetSocket) lineText += " " + std::to_string(config.socketHandle);
  if (opened.kind == LineKind::SerialHandle) lineText += " " + std::to_string(config.serialHandle);
  if (!opened.opened) EndForUnopenedLine(opened.kind, lineText);
  session.LocalSession = false;
  return lineText;
}

// 13-14: RIP and the caller's character set; the line turns to UTF-8 when that is the answer.
// The set in use is added to the log's line text.
void SettleTerminal(DoorConfig& config, CallerInfo& caller, std::string& lineText) {
  DoorSession& session = Session();
  // The caller's character set is asked of an ANSI terminal when neither CHARSET nor /U said;
  // its probe rides in the RIP query's window, so start-up waits one round trip.
  if (config.ForceRip && session.LocalSession) caller.GraphicsMode = 5;
  if (caller.GraphicsMode != 5) {
    const bool askCharset = !session.LocalSession && config.charset == CallerCharset::Unset && caller.GraphicsMode >= 3;
    // With the character set settled by the sysop, an ANSI terminal is still asked for its
    // cursor position: its answer ends the RIP window at once.
    const bool askPosition = !session.LocalSession && caller.GraphicsMode >= 3;
    const TerminalAnswers answers = DetectRipAndCharset(askCharset, askPosition);
    if (answers.rip) caller.GraphicsMode = 5;
    if (answers.charset != CallerCharset::Unset) config.charset = answers.charset;
  }
  session.AnsiCaller = caller.GraphicsMode >= 3;

  // The character set when still unknown: a plain caller that turned out to speak RIP, or one
  // the drop file gave as RIP, is asked on its own; any other plain caller is CP437.
  if (!session.LocalSession && DoorLine()) {
    if (config.charset == CallerCharset::Unset)
      config.charset = caller.GraphicsMode >= 3 ? DetectCharset(*DoorLine()) : CallerCharset::Cp437;
    if (config.charset == CallerCharset::Utf8) {
      callerLine = std::make_unique<Utf8Line>(std::move(callerLine));
      SetDoorLine(callerLine.get());
    }
    lineText += std::string(", ") + std::string(CharsetName(config.charset));
  }
}

// 16-21: the caller's first colour, the time limit, the names as the game keeps them and the
// multitasker line.
void GreetCaller(const DoorConfig& config, CallerInfo& caller) {
  if (caller.GraphicsMode == 3) {
    DoorSetForeground(config.StatusFore);
    DoorSetBackground(config.StatusBack);
  }

  Supervision().TimeLimitArmed = true;
  Supervision().TimeAdjust = 0;
  caller.FirstName = UpperAscii(caller.FirstName).substr(0, 30);
  caller.LastName = UpperAscii(caller.LastName).substr(0, 30);

  DoorSetColor(2, 0);
  LocalPutText(std::string(kMultitaskerText) + "\r\n");
  if (config.Fossil || config.DigiBoard) {
    if (DoorLine()) {
      DoorSetForeground(10);
      LocalPutText(lineIdent + "\r\n");
    }
  }
  DoorSetColor(7, 0);
  ReleaseTimeSlice();
}

}  // namespace

void DoorStart(const std::string& controlFileName) {
  const CommandLine& cmd = DoorCommandLine();
  AnswerHelpOrVersion(cmd);
  StartLogging(cmd);
  ResetSessionAndScreen();
  const bool socketNamed = ReadSettings(cmd, controlFileName);
  DoorConfig& config = Config();
  ReadCaller(config, socketNamed);
  CallerInfo& caller = Caller();
  std::string lineText = OpenLine(config, caller);
  SettleTerminal(config, caller, lineText);
  LogStart(config, caller, lineText);
  GreetCaller(config, caller);
}

}  // namespace lnr
