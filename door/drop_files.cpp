/*
 * Turns the drop file a BBS leaves for the door into the caller's record and some of the run's
 * settings. ReadDropFile finds and loads the file for the configured type, and ParseDropFile
 * passes the bytes to the reader for that format: a fixed-size record for the PCBoard types,
 * numbered lines for the others. The readers write straight into the DoorConfig and CallerInfo
 * they are given. FinishDropFile must run after them, since it evens out names, node and minutes,
 * and the session flags are set last from the result.
 */
#include "door/drop_files.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "door/command_line.h"
#include "door/control_syntax.h"
#include "door/door_io.h"
#include "door/error_report.h"
#include "door/file_lookup.h"
#include "door/local/ascii.h"
#include "door/local/console.h"
#include "door/local_logon.h"
#include "door/platform/serial.h"
#include "door/platform/socket.h"
#include "door/supervision.h"
#include "door/sysop_log.h"

namespace lnr {

namespace {

// The most characters kept of a first or last name; a longer one is cut, not refused.
constexpr size_t kNameField = 31;

// Line n of the file, counted from 1; a line past the end reads as empty.
const std::string& LineAt(const Lines& lines, size_t n) {
  // A static string lets the function return a reference even for a missing line. A short file
  // therefore reads as empty texts and zeros instead of failing.
  static const std::string empty;
  return n >= 1 && n <= lines.size() ? lines[n - 1] : empty;
}

// Tabs count as blanks here, unlike in the control file. The result is a view into s, so the text
// behind it must outlive it.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A number line.  Blanks around the digits are what boards pad with, not part of the value.
long Number(std::string_view line) { return ReadDecimal(TrimBlanks(line)); }

template <typename T>
T Clamp(long v) {
  // Out-of-range values stop at the nearest end instead of wrapping: for uint8_t, 300 gives 255
  // and -5 gives 0. Signed fields keep negative values, so the minutes left can be below zero.
  return static_cast<T>(std::clamp<long>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

void SetSpeed(CallerInfo& caller, long speed) {
  caller.Baud = Clamp<int32_t>(std::max(0L, speed));
  caller.ConnectSpeed = Clamp<uint16_t>(speed);  // 115200 shows as 65535, not as a wrapped 49664
}

// The digit at a position as a port number (not a digit: port 0).
uint8_t DigitAt(std::string_view text, size_t pos) {
  // Reads a single digit, so the result is 0 to 9: position 3 of "COM2" gives 2. The length test
  // comes first because a missing line arrives here as empty text.
  if (pos >= text.size() || !std::isdigit(static_cast<unsigned char>(text[pos]))) return 0;
  return static_cast<uint8_t>(text[pos] - '0');
}

// Fixed-width text of a record: NULs count as blanks, as boards pad either way.
std::string Field(std::string_view record, size_t offset, size_t size) {
  // substr throws when the offset lies past the end, so the record's size must be checked before
  // this is called.
  std::string s(record.substr(offset, size));
  std::replace(s.begin(), s.end(), '\0', ' ');
  return s;
}

void SetGraphics(CallerInfo& caller, bool ansi) { caller.GraphicsMode = ansi ? 3 : 1; }

}  // namespace

// The first blank ends the first name, and the blanks in the rest are dropped: "JOHN VAN DYKE"
// gives "JOHN" and "VANDYKE". Without a blank the last name is empty. The text must not be a view
// of first or last, because first is overwritten while text is still being read.
void SplitName(std::string_view text, std::string& first, std::string& last) {
  size_t blank = text.find(' ');
  first = std::string(text.substr(0, blank)).substr(0, kNameField);
  last.clear();
  if (blank == std::string_view::npos) return;
  for (char c : text.substr(blank + 1))
    if (c != ' ') last.push_back(c);
  last = last.substr(0, kNameField);
}

// Converts a four-byte Microsoft Binary Format number. The exponent is in b[3], where 0 means the
// value zero. The top bit of b[2] is the sign and stands where the mantissa's leading 1 would be,
// so that 1 is put back here. The bytes 00 00 70 86 (hex) give mantissa F00000 and exponent 134 -
// 128 - 24 = -18, which is 60.0.
double MbfToDouble(const uint8_t b[4]) {
  if (b[3] == 0) return 0.0;
  const uint32_t mantissa = 0x800000u | (static_cast<uint32_t>(b[2] & 0x7F) << 16) |
                            (static_cast<uint32_t>(b[1]) << 8) | b[0];
  const double value = std::ldexp(static_cast<double>(mantissa), static_cast<int>(b[3]) - 128 - 24);
  return (b[2] & 0x80) ? -value : value;
}

void ReadDorinfo(const Lines& lines, DoorConfig& config, CallerInfo& caller) {
  caller.LocalSession = false;
  config.ComPort = DigitAt(LineAt(lines, 4), 3);
  if (config.ComPort == 0) caller.LocalSession = true;

  // "19200 BAUD,N,8,1": the speed stands before the word BAUD.
  std::string rate = UpperAscii(LineAt(lines, 5));
  // When the word is absent, find gives npos and the whole line is taken as the speed.
  size_t baud = rate.find("BAUD");
  std::string_view speedText = TrimBlanks(std::string_view(rate).substr(0, baud));
  long speed = ReadDecimal(speedText);
  SetSpeed(caller, speed);
  if (speedText == "LOCA" || speedText == "LOCAL" || speed == 0) caller.LocalSession = true;

  caller.FirstName = LineAt(lines, 7).substr(0, kNameField);
  caller.LastName = LineAt(lines, 8).substr(0, kNameField);
  // With AnsiFlagIsOne a 1 in the file becomes mode 3, ANSI; without it, it takes a 2 to get
  // there. A 0 becomes 2 or 1, both below the 3 that ReadDropFile asks for before it treats the
  // caller as ANSI.
  long g = Number(LineAt(lines, 10)) + 1 + (config.AnsiFlagIsOne ? 1 : 0);
  caller.GraphicsMode = Clamp<uint8_t>(g);
  caller.MinutesLeft = Clamp<int16_t>(Number(LineAt(lines, 12)));
}

void ReadChainTxt(const Lines& lines, DoorConfig& config, CallerInfo& caller) {
  caller.LocalSession = false;
  SplitName(LineAt(lines, 2), caller.FirstName, caller.LastName);
  SetGraphics(caller, TrimBlanks(LineAt(lines, 14)) != "0");
  if (TrimBlanks(LineAt(lines, 15)) == "0") caller.LocalSession = true;
  // Seconds left as "3600.00"; some boards write a bare integer ("2700").
  std::string_view seconds = TrimBlanks(LineAt(lines, 16));
  // ReadDecimal gives 0 for a word with a point in it, so the fraction has to go first. "3600.00"
  // becomes 3600 and then 60 minutes; part minutes are dropped, so 2759 gives 45.
  seconds = seconds.substr(0, seconds.find('.'));
  caller.MinutesLeft = Clamp<int16_t>(ReadDecimal(seconds) / 60);
  SetSpeed(caller, Number(LineAt(lines, 20)));
  config.ComPort = Clamp<uint8_t>(Number(LineAt(lines, 21)));
  config.BbsName = LineAt(lines, 22).substr(0, 71);
  SplitName(LineAt(lines, 23), config.SysopFirst, config.SysopLast);
}

void ReadInfoBbs(const Lines& lines, DoorConfig& config, CallerInfo& caller) {
  caller.LocalSession = false;
  SplitName(LineAt(lines, 1), caller.FirstName, caller.LastName);
  SetSpeed(caller, Number(LineAt(lines, 2)));
  config.ComPort = Clamp<uint8_t>(Number(LineAt(lines, 3)));
  // This line alone decides whether the session is local; port 0 or speed 0 does not. The
  // upper-case temporary lives until the comparison is done, but a trimmed view of it kept in a
  // variable would dangle.
  if (TrimBlanks(UpperAscii(LineAt(lines, 5))) == "TRUE") caller.LocalSession = true;
  caller.MinutesLeft = Clamp<int16_t>(Number(LineAt(lines, 7)));
  SetGraphics(caller, TrimBlanks(LineAt(lines, 8)) == "TRUE");
}

void ReadCallinfoBbs(const Lines& lines, DoorConfig& config, CallerInfo& caller) {
  caller.LocalSession = false;
  SplitName(LineAt(lines, 1), caller.FirstName, caller.LastName);
  caller.MinutesLeft = Clamp<int16_t>(Number(LineAt(lines, 5)));
  SetGraphics(caller, TrimBlanks(UpperAscii(LineAt(lines, 6))) == "COLOR");
  // Anything other than REMOTE is local, so a file with fewer than 28 lines gives a local session.
  if (TrimBlanks(UpperAscii(LineAt(lines, 28))) != "REMOTE") caller.LocalSession = true;
  config.ComPort = DigitAt(LineAt(lines, 29), 3);
  SetSpeed(caller, Number(LineAt(lines, 31)));
}

void ReadDoorSys(const Lines& lines, DoorConfig& config, CallerInfo& caller) {
  // "COM2:"; boards also write "COM2" and "com2:".
  std::string port = UpperAscii(TrimBlanks(LineAt(lines, 1)));
  long n = 0;
  if (port.starts_with("COM")) {
    std::string_view digits = std::string_view(port).substr(3);
    // Without a colon the rest of the line is taken, so "COM2" and "COM2:" both give 2. A line
    // that does not start with COM leaves n at 0, which makes the session local below.
    digits = digits.substr(0, digits.find(':'));
    n = ReadDecimal(digits);
  }
  config.ComPort = Clamp<uint8_t>(n);
  caller.LocalSession = config.ComPort == 0;
  // SetSpeed is not used because this format has separate lines for the two speeds, and it would
  // put one figure in both fields.
  caller.ConnectSpeed = Clamp<uint16_t>(Number(LineAt(lines, 2)));
  caller.Baud = Clamp<int32_t>(std::max(0L, Number(LineAt(lines, 5))));
  // Line 10 is the caller's name as the board calls it, line 36 the alias (52-line form only).
  std::string_view alias = config.nameFromAlias ? TrimBlanks(LineAt(lines, 36)) : std::string_view();
  SplitName(UpperAscii(alias.empty() ? LineAt(lines, 10) : alias), caller.FirstName, caller.LastName);
  caller.MinutesLeft = Clamp<int16_t>(Number(LineAt(lines, 19)));
  std::string_view mode = TrimBlanks(LineAt(lines, 20));
  caller.GraphicsMode = mode == "GR" ? 3 : mode == "RIP" ? 5 : 1;
}

void ReadSfdoorsDat(const Lines& lines, DoorConfig& config, CallerInfo& caller) {
  SplitName(UpperAscii(LineAt(lines, 2)), caller.FirstName, caller.LastName);
  long speed = Number(LineAt(lines, 5));
  SetSpeed(caller, speed);
  caller.LocalSession = speed == 0;
  config.ComPort = Clamp<uint8_t>(Number(LineAt(lines, 6)));
  caller.LocalSession = config.ComPort == 0;
  caller.MinutesLeft = Clamp<int16_t>(Number(LineAt(lines, 7)));
  SetGraphics(caller, TrimBlanks(UpperAscii(LineAt(lines, 10))) == "TRUE");
}

void ReadJumperDat(const Lines& lines, DoorConfig& config, CallerInfo& caller) {
  caller.LocalSession = false;
  caller.FirstName = LineAt(lines, 5).substr(0, kNameField);
  caller.LastName = LineAt(lines, 6).substr(0, kNameField);
  caller.MinutesLeft = Clamp<int16_t>(Number(LineAt(lines, 8)));
  config.ComPort = Clamp<uint8_t>(Number(LineAt(lines, 9)));
  if (config.ComPort == 0) caller.LocalSession = true;
  long speed = Number(LineAt(lines, 10));
  SetSpeed(caller, speed);
  if (speed == 0) caller.LocalSession = true;
  std::string_view colour = TrimBlanks(LineAt(lines, 15));
  std::string_view ansi = TrimBlanks(LineAt(lines, 16));
  // Colour without ANSI gives mode 2, which ReadDropFile still counts as a caller without ANSI.
  caller.GraphicsMode = ansi == "TRUE" ? 3 : (colour == "TRUE" && ansi == "FALSE") ? 2 : 1;
}

void ReadTribbsSys(const Lines& lines, DoorConfig& config, CallerInfo& caller) {
  caller.LocalSession = false;
  SplitName(UpperAscii(LineAt(lines, 2)), caller.FirstName, caller.LastName);
  SetGraphics(caller, TrimBlanks(LineAt(lines, 6)) == "Y");
  caller.MinutesLeft = Clamp<int16_t>(Number(LineAt(lines, 7)));
  config.NodeNumber = Clamp<uint8_t>(Number(LineAt(lines, 11)));
  config.ComPort = Clamp<uint8_t>(Number(LineAt(lines, 12)));
  if (config.ComPort == 0) caller.LocalSession = true;
  long speed = Number(LineAt(lines, 13));
  SetSpeed(caller, speed);
  if (speed == 0) caller.LocalSession = true;
  long locked = Number(LineAt(lines, 14));
  caller.Baud = Clamp<int32_t>(std::max(0L, locked));
  config.LockedBaud = caller.Baud;
  if (locked == 0) caller.LocalSession = true;
}

// ReadDoor32Sys asks about descriptors through these two functions, so it can be run with other
// answers than the system's.
HandleProbe SystemHandleProbe() { return HandleProbe{IsSocket, IsTerminalHandle}; }

namespace {

// Line 4 of DOOR32.SYS names the BBS software; WWIV writes "WWIV" and its version there.
bool WrittenByWwiv(std::string_view software) {
  const std::string upper = UpperAscii(TrimBlanks(software));
  // The character after the name must not be a letter: "WWIV 5" and "WWIV5" match, "WWIVER" does
  // not. The size test keeps upper[4] from being read when the name stands alone.
  return upper.starts_with("WWIV") && (upper.size() == 4 || !std::isalpha(static_cast<unsigned char>(upper[4])));
}

}  // namespace

void ReadDoor32Sys(const Lines& lines, const HandleProbe& probe, DoorConfig& config, CallerInfo& caller) {
  // FOSSIL or XFOSSIL in the control file: the caller is on stdin/stdout whatever the pair
  // says (WWIV's STDIO mode writes 0 and the caller's socket, which it keeps pumping itself).
  const bool stdioFromControlFile = config.Fossil;
  const long comm = Number(LineAt(lines, 1));
  const long handle = Number(LineAt(lines, 2));
  // A handle that does not fit an int becomes -1, so it is never probed. The comparison with 0
  // further down uses handle itself and still tells a negative figure from one that is too large.
  const int fd = handle >= 0 && handle <= std::numeric_limits<int>::max() ? static_cast<int>(handle) : -1;
  // Boards write this pair differently.  Synchronet's stdio doors say 0 / -1, Mystic on Unix
  // 2 / 0 with the caller on stdin/stdout, WWIV on Unix 0 with the caller's socket: a handle
  // that is not what the type says it is means the BBS's stdin/stdout.
  enum class Via { Local, Socket, Serial, Stdio } via = Via::Local;
  int socket = fd;
  const bool socketNamed = config.socketHandle >= 0 && probe.isSocket(config.socketHandle);
  if (socketNamed) {
    // A socket named by /S wins over the pair (ENiGMA writes 2 / -1 while it hands over /S3)
    // and over FOSSIL: the command line is the node's own, the control file may be shared.
    via = Via::Socket;
    socket = config.socketHandle;
  } else if (comm == 2) {
    // With 2 / 7 and descriptor 7 a socket this gives Socket. With 2 / 0 and descriptor 0 a pipe
    // or a terminal it gives Stdio.
    via = fd >= 0 && probe.isSocket(fd) ? Via::Socket : Via::Stdio;
  } else if (comm == 1) {
    via = fd >= 0 && probe.isTerminal(fd) ? Via::Serial : Via::Stdio;
  } else if (handle < 0) {
    via = Via::Stdio;
  } else if (fd > 0 && probe.isSocket(fd)) {
    // The test is above 0, not from 0 up: a pair of 0 / 0 stays Local even when descriptor 0
    // happens to be a socket.
    via = Via::Socket;
  }
  // A local logon stays local: there is no caller's line to take.
  if (!socketNamed && stdioFromControlFile && via != Via::Local) via = Via::Stdio;
  caller.LocalSession = via == Via::Local;
  switch (via) {
    case Via::Socket: config.socketHandle = socket; break;
    case Via::Serial: config.serialHandle = fd; break;
    case Via::Stdio:
      config.Fossil = true;  // XFOSSIL from the control file stays extended
      // Drops a configured handle that the probe did not accept as a socket, so the settings name
      // stdin/stdout alone.
      config.socketHandle = -1;
      break;
    case Via::Local: break;
  }
  SetSpeed(caller, caller.LocalSession ? 0 : Number(LineAt(lines, 3)));
  // Line 4 names the BBS software, not the board, so BbsName stays as configured.
  // Line 6 is the real name, line 7 the alias the caller logs on with; DROPALIAS picks the
  // alias.  Either one missing: the other.
  std::string_view real = TrimBlanks(LineAt(lines, 6)), alias = TrimBlanks(LineAt(lines, 7));
  std::string_view name = config.nameFromAlias ? alias : real;
  if (name.empty()) name = config.nameFromAlias ? real : alias;
  SplitName(UpperAscii(name), caller.FirstName, caller.LastName);
  // Minutes, but WWIV writes seconds (60 x minutes); from other boards a figure beyond a
  // whole day can only be seconds too.
  long left = Number(LineAt(lines, 9));
  // The software test is needed for short times: WWIV's 900 means 15 minutes but is below 1440.
  // From another board 1440 stays as it is, while 5400 becomes 90.
  if (WrittenByWwiv(LineAt(lines, 4)) || left > 24 * 60) left /= 60;
  caller.MinutesLeft = Clamp<int16_t>(left);
  const long emulation = Number(LineAt(lines, 10));
  // 3 gives RIP, any other figure from 1 up gives ANSI, and 0 or a missing line gives plain text.
  caller.GraphicsMode = emulation == 3 ? 5 : emulation >= 1 ? 3 : 1;
  const long node = Number(LineAt(lines, 11));
  // A missing or zero node line leaves the node from the settings in place.
  if (node > 0) config.NodeNumber = Clamp<uint8_t>(node);
}

bool ReadPcboard12(std::string_view record, DoorConfig& config, CallerInfo& caller) {
  (void)config;  // the port is not in this record
  // The fixed offsets below depend on this test; record[57] and the memcpy do no bounds check of
  // their own.
  if (record.size() < kPcboardRecordSize) return false;
  caller.LocalSession = false;
  const std::string speed = Field(record, 10, 2);
  if (speed[0] == 'L') {
    caller.LocalSession = true;
    caller.Baud = 0;
    caller.ConnectSpeed = 0;
  } else {
    // "12" and "19" begin with the same digit, so both characters are compared; for the others the
    // first is enough. Anything not recognised counts as 300.
    long bps = speed == "12"     ? 1200
               : speed == "19"   ? 19200
               : speed[0] == '2' ? 2400
               : speed[0] == '4' ? 4800
               : speed[0] == '9' ? 9600
                                 : 300;
    SetSpeed(caller, bps);
  }
  // A blank or a NUL ends the first name; the rest, run together, is the last name.
  SplitName(Field(record, 14, 25), caller.FirstName, caller.LastName);
  caller.GraphicsMode = record[57] == '0' ? 1 : 3;
  uint8_t t[3][4];
  for (int i = 0; i < 3; ++i) std::memcpy(t[i], record.data() + 72 + 4 * i, 4);
  // The first two figures are added and the third taken off: 3600 + 0 - 600 leaves 3000 seconds,
  // or 50 minutes. The result may be negative.
  double seconds = MbfToDouble(t[0]) + MbfToDouble(t[1]) - MbfToDouble(t[2]);
  double minutes = std::round(seconds / 60.0);
  // Clamped while still a double, because converting an out-of-range double to int16_t is
  // undefined. The upper end is 255 minutes, not the field's own limit.
  caller.MinutesLeft = static_cast<int16_t>(std::clamp(minutes, -32768.0, 255.0));
  return true;
}

bool ReadPcboard14(std::string_view record, bool ripFlag, DoorConfig& config, CallerInfo& caller) {
  if (record.size() < kPcboardRecordSize) return false;
  SetGraphics(caller, record[11] == 'Y');
  std::string speedText(TrimBlanks(Field(record, 13, 5)));
  long speed = ReadDecimal(speedText);
  // The word is compared in exactly this case. The 0 carries on below: it clears the port and
  // makes the session local.
  if (TrimBlanks(Field(record, 18, 5)) == "Local") speed = 0;
  SetSpeed(caller, speed);
  caller.FirstName = std::string(TrimBlanks(Field(record, 25, 15))).substr(0, kNameField);
  std::string full = Field(record, 84, 25);
  // The first name has its own field, so here the first word is skipped. Blanks inside the rest
  // are kept, unlike in SplitName: "JOHN VAN DYKE" gives "VAN DYKE".
  size_t blank = std::string_view(full).find(' ');
  caller.LastName = blank == std::string::npos
                        ? std::string()
                        : std::string(TrimBlanks(std::string_view(full).substr(blank + 1))).substr(0, kNameField);
  // Two bytes, low one first: 2C 01 (hex) gives 300. Each goes through uint8_t because a plain
  // char may be signed, and a byte from 80 up would then spoil the sum with its sign bits.
  caller.MinutesLeft = static_cast<int16_t>(static_cast<uint8_t>(record[109]) |
                                            (static_cast<uint8_t>(record[110]) << 8));
  config.ComPort = DigitAt(record, 125);
  if (speed == 0) config.ComPort = 0;
  caller.LocalSession = speed == 0 || config.ComPort == 0;
  // Comes after SetGraphics so that the bit wins over the Y/N character. Only kDropPcb15 passes
  // ripFlag as true.
  if (ripFlag && (static_cast<uint8_t>(record[127]) & 2)) caller.GraphicsMode = 5;
  return true;
}

char DorinfoNodeChar(uint8_t node) {
  // Node 10 gives A and node 35 gives Z, so the node fits in one character of the file name.
  if (node >= 10 && node <= 35) return static_cast<char>('A' + (node - 10));
  if (node >= 1 && node <= 9) return static_cast<char>('0' + node);
  return '1';  // beyond 35 there is no DORINFO name; node 0 counts as 1
}

std::string DropFileName(uint8_t type, uint8_t node) {
  switch (type) {
    case kDropQuick:
    case kDropRbbs: return std::string("DORINFO") + DorinfoNodeChar(node) + ".DEF";
    case kDropPcb12: return "PCBOARD.SYS";
    case kDropPcb15:
    case kDropPcb14: return "PCBoard.Sys";
    case kDropWwiv: return "chain.txt";
    case kDropPhoenix: return "info.bbs";
    case kDropDorinfo1: return "callinfo.bbs";
    case kDropDoorSys: return "DOOR.SYS";
    case kDropSpitfire: return "SFDOORS.DAT";
    case kDrop2am: return "JUMPER.DAT";
    case kDropTribbs: return "TRIBBS.SYS";
    case kDropDoor32: return "DOOR32.SYS";
    default: return "";
  }
}

std::string DropFileError(uint8_t type, uint8_t node) {
  switch (type) {
    case kDropPcb12: return "Can't read system file PCBOARD.SYS";
    case kDropPcb14:
    case kDropPcb15: return "... Unable to open pcboard.sys file...";
    case kDropQuick:
    case kDropRbbs: return "Can't open " + DropFileName(type, node);
    case kDropPhoenix: return "Error in opening \"info.bbs\"";
    case kDropWwiv: return "Error in opening \"Chain.txt\"";
    case kDropDorinfo1: return "Error in opening \"Callinfo.bbs\"";
    case kDropDoorSys: return "Cannot load DOOR.SYS";
    case kDropSpitfire: return "Cannot load SFDOORS.DAT";
    case kDrop2am: return "Cannot open JUMPER.DAT";
    case kDropTribbs: return "Cannot open TRIBBS.SYS";
    case kDropDoor32: return "Cannot load DOOR32.SYS";
    default: return "";
  }
}

// The PCBoard and DORINFO types have no text here, and ReadDropFile then prints nothing, not even
// a line break.
std::string_view DropFileOpeningText(uint8_t type) {
  switch (type) {
    case kDropPhoenix: return "Opening file \"info.bbs\"";
    case kDropWwiv: return "Opening file \"Chain.txt\"";
    case kDropDorinfo1: return "Opening file \"Callinfo.bbs\".";
    case kDropDoorSys: return "Opening \"DOOR.SYS\".";
    case kDropSpitfire: return "Opening \"SFDOORS.DAT\".";
    case kDrop2am: return "Opening JUMPER.DAT";
    case kDropTribbs: return "Opening TRIBBS.SYS";
    case kDropDoor32: return "Opening \"DOOR32.SYS\".";
    default: return "";
  }
}

// False comes only from the PCBoard readers, for bytes shorter than one record. A text file of any
// length gives true, and so does a type without a reader, which changes nothing but Baud.
bool ParseDropFile(uint8_t type, const std::string& bytes, DoorConfig& config, CallerInfo& caller) {
  caller.Baud = 0;
  // The record types are handled before the bytes are split into lines, because their fields are
  // found by byte offset and the binary ones may contain line-end values.
  switch (type) {
    case kDropPcb12: return ReadPcboard12(bytes, config, caller);
    case kDropPcb14: return ReadPcboard14(bytes, false, config, caller);
    case kDropPcb15: return ReadPcboard14(bytes, true, config, caller);
    default: break;
  }
  const Lines lines = SplitLines(bytes);
  switch (type) {
    case kDropQuick:
      // Must be set before the call, since ReadDorinfo uses it to work out the graphics mode. It
      // stays set in the settings afterwards. RBBS reads the same layout with the flag as it was
      // configured.
      config.AnsiFlagIsOne = true;
      ReadDorinfo(lines, config, caller);
      break;
    case kDropRbbs: ReadDorinfo(lines, config, caller); break;
    case kDropWwiv: ReadChainTxt(lines, config, caller); break;
    case kDropPhoenix: ReadInfoBbs(lines, config, caller); break;
    case kDropDorinfo1: ReadCallinfoBbs(lines, config, caller); break;
    case kDropDoorSys: ReadDoorSys(lines, config, caller); break;
    case kDropSpitfire: ReadSfdoorsDat(lines, config, caller); break;
    case kDrop2am: ReadJumperDat(lines, config, caller); break;
    case kDropTribbs: ReadTribbsSys(lines, config, caller); break;
    case kDropDoor32: ReadDoor32Sys(lines, SystemHandleProbe(), config, caller); break;
    default: break;
  }
  return true;
}

void FinishDropFile(DoorConfig& config, CallerInfo& caller) {
  caller.FirstName = UpperAscii(caller.FirstName);
  caller.LastName = UpperAscii(caller.LastName);
  if (config.NodeNumber == 0) config.NodeNumber = 1;
  // The cast cannot wrap: this runs only when MaxMinutes is below a value that already fits
  // int16_t. With a limit of 999, 1200 becomes 999, while 600 and negative values stay.
  if (caller.MinutesLeft > static_cast<int>(config.MaxMinutes))
    caller.MinutesLeft = static_cast<int16_t>(config.MaxMinutes);
}

void ReadDropFile() {
  OpenedDropFile().clear();
  DoorConfig& config = Config();
  CallerInfo& caller = Caller();
  caller.Baud = 0;
  const uint8_t type = config.DropFileType;
  if (type == kDropMaintenance) {
    MaintenanceSession(caller);
  } else if (type == kDropLocal) {
    LocalLogon(DoorCommandLine().firstNumber, config, caller);
  } else if (type != 2) {
    std::string_view opening = DropFileOpeningText(type);
    if (!opening.empty()) {
      LocalPutText(opening);
      LocalPutText("\r\n");
    }
    std::string bytes;
    const std::optional<std::string>& named = DoorCommandLine().dropFileName;
    // A name from the command line replaces the file name but not the directory. No separator is
    // added, so DropFilePath has to end in one unless it is empty.
    const std::string path = config.DropFilePath + (named ? *named : DropFileName(type, config.NodeNumber));
    int error = 0;
    const std::optional<std::string> found = FindFile(path, &error);
    // When nothing was found, the error set by FindFile stands and is the one reported below.
    if (found) error = ReadFileBytes(*found, bytes).error;
    if (error != 0) {
      LogEvent(LogLevel::Error, "drop file: cannot read " + path + ": " + ReadErrorText(error));
      DoorErrorReport(DropFileError(type, config.NodeNumber));
      DoorExit(0);
    }
    // Reading found here relies on FindFile setting an error whenever it returns nothing, and on
    // DoorExit not coming back.
    OpenedDropFile() = *found;
    if (!ParseDropFile(type, bytes, config, caller)) {
      DoorErrorReport("Read error in " + DropFileName(type, config.NodeNumber) + ": shorter than one record");
      DoorExit(0);
    }
  }
  // Runs for local and maintenance sessions too, so their names, node and minutes follow the same
  // rules. The session flags are taken only after it.
  FinishDropFile(config, caller);
  Session().LocalSession = caller.LocalSession;
  Session().callerKnown = true;
  // Covers both ANSI (3) and RIP (5); modes 1 and 2 count as plain.
  Session().AnsiCaller = caller.GraphicsMode >= 3;
}

}  // namespace lnr
