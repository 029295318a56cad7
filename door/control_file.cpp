/*
 * Builds the run's DoorConfig from the defaults, the command line and the control file, in that
 * order. ReadControlFile drives the work: it picks the file name, reads the lines or those of the
 * fallback, and hands them to ApplyControlLines. That function splits each line with
 * ParseControlLine, finds its key with ControlKeyOf and stores the value in the record. A few
 * switches are applied again after the file so that they win over it. Failures are reported and
 * end the program.
 */
#include "door/control_file.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <limits>
#include <optional>

#include "door/command_line.h"
#include "door/control_syntax.h"
#include "door/error_report.h"
#include "door/file_lookup.h"
#include "door/local/ascii.h"
#include "door/supervision.h"
#include "door/sysop_log.h"

namespace lnr {

namespace {

// Keeps a number from the file within its field: for uint16_t, MAXTIME 70000 becomes 65535 instead
// of wrapping to 4464.
template <typename T>
T Clamp(long v) {
  return static_cast<T>(std::clamp<long>(v, 0, static_cast<long>(std::numeric_limits<T>::max())));
}

// Text shorter than n, even empty, comes back whole. The limits passed in are those noted beside
// the fields of DoorConfig.
std::string Cut(const std::string& text, size_t n) { return text.substr(0, n); }

// Only the first letter counts: "yes" and "Y" are true, while "ON" and an empty text are false.
bool YesText(const std::string& text) { return !text.empty() && UpperAscii(text[0]) == 'Y'; }

// A hexadecimal word; anything that is not one gives 0.
long ReadHex(std::string_view word) {
  if (word.empty() || word.size() > 8) return 0;
  long v = 0;
  for (char c : word) {
    int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
            : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
            : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                                                        : -1;
    if (d < 0) return 0;
    // Each digit moves the earlier ones up one place: 3F8 runs 3, 63, 1016. A "0x" prefix is not
    // accepted, as the x makes the whole word 0.
    v = v * 16 + d;
  }
  return v;
}

// Texts kept until the last line, as the file may give a key more than once.
struct YesNoTexts {
  std::string bulletins, straight, alias, localOut, pins, dropAlias;
  std::string col[4];
  // Optional because commentary is on by default: without a COMMENTS line the setting must stay
  // untouched.
  std::optional<std::string> comments;
};

}  // namespace

// The comparison is exact, so the keyword must be upper case already, as Word2 is. Failure is -1
// because 0 is a real code, maintenance.
int DropFileCodeOf(std::string_view keyword) {
  for (const DropKeyword& k : kDropKeywords)
    if (k.keyword == keyword) return k.code;
  return -1;
}

// Replaces the whole record, so anything stored earlier, switches included, is lost.
void SetControlDefaults(DoorConfig& config) {
  config = DoorConfig{};
  config.SysopFirst = "The";
  config.SysopLast = "Sysop";
  config.BbsName = "A LaNeRoLLeR Board";
}

// Most values go straight into the record, so the last line for a key wins. The yes/no, colour and
// commentary texts wait in t until all lines are read. An InvalidParameter return leaves the
// record partly changed: earlier direct values are in it, the waiting ones are not.
ControlStatus ApplyControlLines(const std::vector<std::string>& lines, DoorConfig& c) {
  YesNoTexts t;
  for (const std::string& raw : lines) {
    auto parsed = ParseControlLine(raw);
    if (!parsed) continue;
    const ControlLine& l = *parsed;
    const std::optional<ControlKeyOfWord> key = ControlKeyOf(l.Key);
    if (!key) continue;  // COLOR, MONO, PAUSECODE, LANES and unknown keys: no effect
    switch (key->key) {
      case ControlKey::SysopFirst: c.SysopFirst = Cut(l.ValueText, 31); break;
      case ControlKey::SysopLast: c.SysopLast = Cut(l.ValueText, 31); break;
      case ControlKey::BbsName: c.BbsName = Cut(l.ValueText, 71); break;
      case ControlKey::BbsType: {
        // A BBSTYPE line without a value has an empty Word2, which matches no keyword and is
        // therefore invalid too.
        int code = DropFileCodeOf(l.Word2);
        if (code < 0) return ControlStatus::InvalidParameter;
        c.DropFileType = static_cast<uint8_t>(code);
        break;
      }
      case ControlKey::Status:
        if (l.Word2 == "ON")
          c.StatusLineOn = true;
        else if (l.Word2 == "OFF")
          c.StatusLineOn = false;
        else
          return ControlStatus::InvalidParameter;
        break;
      case ControlKey::StatFore: c.StatusFore = Clamp<uint8_t>(ReadDecimal(l.Word2)); break;
      case ControlKey::StatBack: c.StatusBack = Clamp<uint8_t>(ReadDecimal(l.Word2)); break;
      case ControlKey::MaxTime: c.MaxMinutes = Clamp<uint16_t>(ReadDecimal(l.Word2)); break;
      case ControlKey::ComPort: c.ComPort = Clamp<uint8_t>(ReadDecimal(l.Word2)); break;
      // A negative speed becomes 0; the upper end needs no limit, as ReadDecimal never exceeds
      // 2147483647.
      case ControlKey::LockBaud: c.LockedBaud = static_cast<int32_t>(std::max(0L, ReadDecimal(l.Word2))); break;
      case ControlKey::Fossil: c.Fossil = true; break;
      // Extended mode also turns on Fossil, so XFOSSIL works without a FOSSIL line. For these keys
      // the word alone counts; any value after it is ignored.
      case ControlKey::XFossil: c.Fossil = c.ExtendedFossil = true; break;
      case ControlKey::Digi: c.DigiBoard = true; break;
      case ControlKey::Port:
        // The number is 1 to 4 and indexes the five-element arrays directly, leaving element 0
        // alone. "PORT2 2F8 3" sets PortBase[2] to 0x2F8 and PortIrq[2] to 3; a missing word
        // stores 0.
        c.PortBase[key->number] = Clamp<uint16_t>(ReadHex(l.Word2));
        c.PortIrq[key->number] = Clamp<uint8_t>(ReadDecimal(l.Word3));
        break;
      case ControlKey::Color1: c.AnsiFlagIsOne = true; break;
      case ControlKey::AnsiBull: c.AnsiBulletin = Cut(l.ValueText, 80); break;
      case ControlKey::AsciiBull: c.AsciiBulletin = Cut(l.ValueText, 80); break;
      case ControlKey::HtmlBull: c.HtmlBulletin = Cut(l.ValueText, 80); break;
      case ControlKey::JsonBull: c.JsonBulletin = Cut(l.ValueText, 80); break;
      case ControlKey::Bullitens: t.bulletins = l.ValueText; break;
      case ControlKey::Games: c.GamesPerDay = Cut(l.ValueText, 2); break;
      case ControlKey::Straight: t.straight = l.ValueText; break;
      case ControlKey::Alias: t.alias = l.ValueText; break;
      case ControlKey::DropAlias: t.dropAlias = l.ValueText; break;
      case ControlKey::IdleOut: c.IdleMinutes = Cut(l.ValueText, 10); break;
      case ControlKey::LocalOut: t.localOut = l.ValueText; break;
      case ControlKey::Pins: t.pins = l.ValueText; break;
      // Two characters are kept, so "COL1 14" puts "14" in col[0], which becomes Colour1.
      case ControlKey::Col: t.col[key->number - 1] = Cut(l.ValueText, 2); break;
      case ControlKey::Comments: t.comments = Cut(l.ValueText, 1); break;
      case ControlKey::Charset:
        if (auto set = CharsetNamed(l.Word2)) c.Charset = *set;  // an unknown name: detected
        break;
      case ControlKey::LogFile: c.LogFileName = l.ValueText; break;
      case ControlKey::League: c.League = Cut(l.ValueText, 30); break;
      case ControlKey::LeagueBoard: c.LeagueBoard = Cut(l.ValueText, 30); break;
      case ControlKey::LeagueAddr: c.LeagueAddr = Cut(l.ValueText, 23); break;
      case ControlKey::LeagueHub: c.LeagueHub = Cut(l.ValueText, 23); break;
      case ControlKey::LeagueKey: c.LeagueKey = Cut(l.ValueText, 64); break;
      case ControlKey::LeagueOut: c.LeagueOut = Cut(l.ValueText, 128); break;
      case ControlKey::LeagueIn: c.LeagueIn = Cut(l.ValueText, 128); break;
      case ControlKey::Monitor:
        // Unlike STATUS, any other word is passed over and the earlier value stays.
        if (l.Word2 == "ON")
          c.MonitorOn = true;
        else if (l.Word2 == "OFF")
          c.MonitorOn = false;
        break;
      case ControlKey::MonitorGroup:
        // Only the first word is kept. Without a blank, find gives npos and substr takes the whole
        // text.
        c.MonitorGroup = Cut(l.ValueText.substr(0, l.ValueText.find(' ')), 32);  // a group's name keeps its case
        break;
    }
  }
  // These are assigned whether or not their key occurred; a missing key leaves an empty text,
  // which counts as no.
  c.BulletinsOn = YesText(t.bulletins);
  c.StraightAllowed = YesText(t.straight);
  c.AliasAllowed = YesText(t.alias);
  c.NameFromAlias = YesText(t.dropAlias);
  c.LocalTimeout = YesText(t.localOut);
  c.PinStyleOne = YesText(t.pins);
  uint8_t* colours[4] = {&c.Colour1, &c.Colour2, &c.Colour3, &c.Colour4};
  // A colour that is missing or not a number becomes 0.
  for (int i = 0; i < 4; ++i) *colours[i] = Clamp<uint8_t>(ReadDecimal(t.col[i]));
  // Only a value starting with N or n turns commentary off; an empty one turns it on.
  if (t.comments) c.CommentaryOn = !(!t.comments->empty() && UpperAscii((*t.comments)[0]) == 'N');
  return ControlStatus::Ok;
}

// The last dot marks the extension: "LNROLL.CTL" with "12" gives "LNROLL12.CTL". A name without a
// dot gets the suffix at its end.
std::string ControlFileNameWith(std::string_view name, std::string_view suffix) {
  suffix = suffix.substr(0, 2);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::string(name) + std::string(suffix);
  return std::string(name.substr(0, dot)) + std::string(suffix) + std::string(name.substr(dot));
}

// The order decides who wins. /B and /C are applied before the file, so COMPORT 1 beats /C2, while
// /U, /L, /F and /H are applied after it and beat CHARSET and BBSTYPE.
void ReadControlFile(const std::string& name, const InvalidControlHook& beforeInvalidReport) {
  DoorConfig& config = Config();
  SetControlDefaults(config);
  const CommandLine& cmd = DoorCommandLine();
  ApplyCommandLine(cmd, config);

  const std::string fileName = ControlFileNameWith(name, cmd.ControlSuffix);
  std::vector<std::string> lines;
  const FileStatus read = ReadTextLines(fileName, lines);
  // This is the error of the named file, not of the fallback, so the log gives the reason for the
  // file that was asked for.
  const int error = read.Error;
  if (!read.Ok() && !ReadTextLines(std::string(kFallbackControlFile), lines).Ok()) {
    // A file that does not exist is covered by the reports below; other causes, such as missing
    // permission, are logged with their reason.
    if (error != ENOENT)
      LogEvent(LogLevel::Error, "control file: cannot read " + fileName + ": " + ReadErrorText(error));
    const std::string upper = UpperAscii(fileName);
    char cwd[4096];
    std::string dir = getcwd(cwd, sizeof cwd) ? cwd : ".";
    DoorErrorReport("Configuration file, " + upper + ", is missing!");
    DoorErrorReport("Expecting it in: " + dir);
    DoorExit(1);
  }
  if (ApplyControlLines(lines, config) != ControlStatus::Ok) {
    // The hook is optional, and calling an empty std::function would throw.
    if (beforeInvalidReport) {
      DoorConfig fileSettings;
      SetControlDefaults(fileSettings);
      ApplyCommandLine(cmd, fileSettings);
      for (const std::string& line : lines) ApplyControlLines({line}, fileSettings);  // the bad one is skipped
      beforeInvalidReport(fileSettings);
    }
    DoorErrorReport("Invalid parameter");
    DoorExit(0);
  }
  if (cmd.Charset) config.Charset = *cmd.Charset;  // one shared file, a node's own switch
  // Set after the file so that a BBSTYPE line cannot undo the session mode asked for.
  if (cmd.Mode == SessionMode::Local) config.DropFileType = kDropLocal;
  if (cmd.Mode == SessionMode::Maintenance) config.DropFileType = kDropMaintenance;
  // Twelve characters hold a full "LNROLL12.CTL". The requested name is stored even when the
  // fallback was read.
  config.ControlFileName = fileName.substr(0, 12);
}

}  // namespace lnr
