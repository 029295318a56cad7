/*
 * Turns a connect speed and two hand-edited control files into the game's three pauses. The speed
 * is mapped through a table to a line number, and that line of the ball speed file gives the ball
 * and curve pauses, with the table's own pair as fallback. The message pause comes from the first
 * line of the other file. The parsers report no errors: malformed text still becomes some number,
 * so only file failures can reach the caller. ReadSpeedSettings joins these steps and writes into
 * the struct it is given, while the small getters read the shared one.
 */
#include "players/speed_files.h"

#include <array>
#include <charconv>

#include "door/file_lookup.h"
#include "door/sysop_log.h"
#include "files/shared_file.h"

namespace lnr {

const char kMessageDelayFile[] = "MSGDELAY.CTL";

namespace {

struct BallSpeedRow {
  int ConnectSpeed;  // -1: any other speed
  int line;
  BallSpeedPair builtIn;
};

constexpr std::array<BallSpeedRow, 16> kBallSpeedTable{{
    {0, 1, {30, 70}},
    {1200, 2, {30, 60}},
    {2400, 3, {35, 85}},
    {4800, 4, {35, 65}},
    {7200, 5, {40, 75}},
    {9600, 6, {40, 80}},
    {12000, 7, {40, 80}},
    {14400, 8, {40, 90}},
    {16800, 9, {40, 90}},
    {19200, 10, {40, 90}},
    {21600, 11, {40, 80}},
    {24000, 12, {40, 80}},
    {26400, 13, {40, 80}},
    {28800, 14, {40, 82}},
    {31200, 15, {40, 84}},
    {-1, 16, {40, 86}},
}};

// A text that is entirely a whole number after leading spaces (an optional sign allowed);
// anything else counts as 0.  Values are kept within 0..65535: a pause cannot be negative.
int WholeNumberOrZero(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  text.remove_prefix(i);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Nine digits at most keep the value under 1,000,000,000, which fits even a 32-bit long; longer
  // text counts as 0.
  if (text.empty() || text.size() > 9) return 0;
  long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must reach the end of the text: "40x" parses as 40 but stops before the x, so it
  // gives 0.
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  if (negative) return 0;
  return value > 65535 ? 65535 : static_cast<int>(value);
}

std::string LimitedText(int value) {
  std::string s = std::to_string(value);
  return s.size() > 6 ? s.substr(0, 6) : s;
}

}  // namespace

const char kBallSpeedFile[] = "BALLSPD.CTL";

const char kMessageDelayFileText[] =
    "2000\r\n"
    "\r\n"
    "Default without this file is 2000.\r\n"
    "Low  number - 0     = really fast, so fast you won't see it!!!\r\n"
    "High number - 65000 = really slow\r\n";

int MessageDelay() { return Speed().MessageDelay; }
int BallDelay() { return Speed().BallDelay; }
int CurveDelay() { return Speed().CurveDelay; }

int BallSpeedLineFor(uint16_t connectSpeed) {
  for (const auto& row : kBallSpeedTable)
    if (row.ConnectSpeed == static_cast<int>(connectSpeed)) return row.line;
  return 16;
}

BallSpeedPair BuiltInBallSpeed(int line) {
  for (const auto& row : kBallSpeedTable)
    if (row.line == line) return row.builtIn;
  return kBallSpeedTable.back().builtIn;
}

BallSpeedPair ParseBallSpeedLine(std::string_view line) {
  BallSpeedPair pair;
  std::string_view curve = line;
  size_t comma = line.find(',');
  // Without a comma the whole line is read as the curve pause and Ball stays 0; an empty line
  // gives 0 for both.
  if (comma != std::string_view::npos) {
    pair.Ball = WholeNumberOrZero(line.substr(0, comma));
    curve = line.substr(comma + 1);
  }
  curve = curve.substr(0, 5);
  // Text after the number is dropped: "80 slow" is first cut to "80 sl" and then to "80". With no
  // space, find gives npos and the piece stays whole.
  curve = curve.substr(0, curve.find(' '));
  pair.Curve = WholeNumberOrZero(curve);
  return pair;
}

uint16_t ParseMessageDelay(std::string_view firstLine) {
  size_t i = 0;
  while (i < firstLine.size() && (firstLine[i] == ' ' || firstLine[i] == '\t')) ++i;
  bool negative = false;
  if (i < firstLine.size() && (firstLine[i] == '-' || firstLine[i] == '+')) negative = firstLine[i++] == '-';
  size_t digits = i;
  uint32_t value = 0;
  while (i < firstLine.size() && firstLine[i] >= '0' && firstLine[i] <= '9') {
    value = value * 10 + static_cast<uint32_t>(firstLine[i] - '0');  // wraps: the low bits count
    ++i;
  }
  // The default stands in for missing digits only: "0" gives 0, and "1500 ms" gives 1500 because
  // reading stops at the space.
  if (i == digits) return 2000;
  if (negative) value = 0u - value;
  // Keeps the low 16 bits, so "70000" becomes 70000 - 65536 = 4464 and "-1" becomes 65535.
  return static_cast<uint16_t>(value & 0xFFFF);
}

std::string ConnectSpeedText(uint16_t connectSpeed) {
  if (connectSpeed >= 32768) return "33600 or faster!!";
  return std::to_string(connectSpeed);
}

std::string NthLine(std::string_view text, int n) {
  size_t pos = 0;
  for (int line = 1; pos <= text.size(); ++line) {
    if (pos == text.size()) return {};
    size_t end = text.find('\n', pos);
    std::string_view s = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    if (line == n) {
      if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
      return std::string(s);
    }
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return {};
}

FileStatus ReadSpeedSettings(SpeedSettings& speed, uint16_t connect) {
  std::string text;
  bool opened = false;
  // The sysop writes these files by hand: "ballspd.ctl" counts as BALLSPD.CTL.
  int messageError = 0, ballError = 0;
  std::string messagePath = FindFile(kMessageDelayFile, &messageError).value_or(kMessageDelayFile);
  std::string ballPath = FindFile(kBallSpeedFile, &ballError).value_or(kBallSpeedFile);
  // A directory that could not be listed is no sign that the files are missing.
  for (int error : {messageError, ballError})
    if (error != 0 && error != ENOENT) return {error};
  // Once the file has opened, even a failed read takes this branch, so a sysop's existing file is
  // not replaced by the default text.
  if (ReadRegularFile(messagePath, text, &opened).Ok() || opened) {
    speed.MessageDelay = ParseMessageDelay(NthLine(text, 1));
  } else {
    speed.MessageDelay = 2000;
    SharedFileLock lock(kMessageDelayFile);  // its leftovers are tidied under this lock
    // A sysop's convenience: the door runs on with the built-in pause when it cannot be written.
    if (!lock.Abandoned()) {
      FileStatus written = ReplaceFile(kMessageDelayFile, kMessageDelayFileText);
      if (!written.Ok())
        LogEvent(LogLevel::Notice,
                 std::string("speed: cannot write ") + kMessageDelayFile + ": " + FileErrorText(written.error));
    }
  }

  speed.SpeedText = ConnectSpeedText(connect);
  int line = BallSpeedLineFor(connect);
  FileStatus read = ReadRegularFile(ballPath, text, &opened);
  if (read.Ok()) {
    BallSpeedPair pair = ParseBallSpeedLine(NthLine(text, line));
    speed.BallDelay = pair.Ball;
    speed.CurveDelay = pair.Curve;
    speed.ballSpeedFileUsed = true;
  } else if (opened) {
    // MessageDelay and SpeedText are already set at this point, but the ball and curve pauses and
    // their texts keep their old values.
    return read;
  } else {
    BallSpeedPair pair = BuiltInBallSpeed(line);
    speed.BallDelay = pair.Ball;
    speed.CurveDelay = pair.Curve;
    speed.ballSpeedFileUsed = false;
  }
  speed.ballDelayText = LimitedText(speed.BallDelay);
  speed.curveDelayText = LimitedText(speed.CurveDelay);
  return {};
}


}  // namespace lnr
