/*
 * Turns control files into a UtilitySettings record and back. Reading goes from file to lines to
 * record through ReadTextFileLines and SettingsFromLines; saving goes the other way through
 * SettingsToLines and WriteFileAtomically. The Into and From variants work on a record the caller
 * passes, while LoadSettings and SaveSettings use the one shared record behind Settings(). A file
 * is rebuilt from the record alone, so comments, unknown keywords and the keys the reader passes
 * over are gone after a save.
 */
#include "config/utility_settings.h"

#include <cctype>

#include "config/text_file.h"
#include "door/control_syntax.h"
#include "door/local/ascii.h"

namespace lnr {

UtilitySettings& Settings() {
  static UtilitySettings settings;
  return settings;
}

UtilityState& Utility() {
  static UtilityState state;
  return state;
}

// Walks over runs of blanks, counting words until the nth. With "COL1  15" and n = 2 it skips both
// blanks and returns "15"; past the last word, or for n below 1, it returns an empty string. A tab
// counts as part of a word.
std::string LineWord(std::string_view line, int n) {
  size_t pos = 0;
  for (int w = 1;; ++w) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size()) return {};
    size_t end = line.find(' ', pos);
    if (end == std::string_view::npos) end = line.size();
    if (w == n) {
      return UpperAscii(line.substr(pos, end - pos));
    }
    pos = end;
  }
}

std::string LineValue(std::string_view line) {
  auto parsed = ParseControlLine(line);
  return parsed ? parsed->ValueText : std::string();
}

namespace {

std::string Cut(std::string_view s, size_t n) { return std::string(s.substr(0, n)); }

// PORTn values are "hex irq".  The hex address is four characters and the IRQ the rest; a
// shorter address ("2F8 3") is split at the blank so its IRQ is not lost.
void SplitPortValue(std::string_view value, std::string& hex, std::string& irq) {
  value = value.substr(0, 8);
  size_t blank = value.find(' ');
  if (blank != std::string_view::npos && blank < 4) {
    // "3F8 4" has its blank at index 3, so the address is "3F8" and the IRQ "4".
    hex = std::string(value.substr(0, blank));
    size_t start = value.find_first_not_of(' ', blank);
    std::string_view rest = start == std::string_view::npos ? std::string_view() : value.substr(start);
    irq = Cut(rest.substr(0, rest.find(' ')), 2);
    return;
  }
  // With a four-character address, "02F8 3" has 6 characters and takes "3" from offset 5, and
  // "02F8 10" has 7 and takes "10". Any other length leaves the IRQ empty.
  hex = Cut(value, 4);
  if (value.size() == 6)
    irq = std::string(value.substr(5, 1));
  else if (value.size() == 7)
    irq = std::string(value.substr(5, 2));
  else
    irq.clear();
}

}  // namespace

// Goes through the lines once, so a repeated keyword with a value takes its last one. Yes/no
// options are first held as single characters and turned into flags after the loop, where the
// flags that depend on several lines are worked out too.
UtilitySettings SettingsFromLines(const std::vector<std::string>& lines) {
  UtilitySettings s;
  std::string bulletins, straight, alias, localOut, pins, comments, dropAlias;
  bool colourSeen[4] = {false, false, false, false};
  std::string* colours[4] = {&s.Colour1, &s.Colour2, &s.Colour3, &s.Colour4};

  for (const std::string& line : lines) {
    auto parsed = ParseControlLine(line);
    if (!parsed) continue;
    const std::optional<ControlKeyOfWord> key = ControlKeyOf(parsed->Key);
    if (!key) continue;
    std::string value = Cut(parsed->ValueText, 80);
    std::string first = Cut(value, 1);

    switch (key->key) {
      case ControlKey::SysopFirst: s.SysopFirst = value; break;
      case ControlKey::SysopLast: s.SysopLast = value; break;
      case ControlKey::BbsName: s.BbsName = value; break;
      case ControlKey::BbsType: s.BbsType = Cut(value, 10); break;
      case ControlKey::MaxTime: s.MaxTime = Cut(value, 3); break;
      case ControlKey::Games: s.GamesPerDay = Cut(value, 3); break;
      case ControlKey::Bullitens: bulletins = first; break;
      case ControlKey::Straight: straight = first; break;
      case ControlKey::Alias: alias = first; break;
      case ControlKey::DropAlias: dropAlias = first; break;
      case ControlKey::LocalOut: localOut = first; break;
      case ControlKey::Pins: pins = first; break;
      case ControlKey::Comments: comments = first; break;
      case ControlKey::AnsiBull: s.AnsiBulletin = Cut(value, 67); break;
      case ControlKey::AsciiBull: s.AsciiBulletin = Cut(value, 67); break;
      case ControlKey::HtmlBull: s.HtmlBulletin = Cut(value, 67); break;
      case ControlKey::Monitor: s.MonitorOff = parsed->Word2 == "OFF"; break;
      // A blank ends the group name; without one, find returns npos and substr keeps the whole
      // value.
      case ControlKey::MonitorGroup: s.MonitorGroup = Cut(value.substr(0, value.find(' ')), 32); break;
      case ControlKey::JsonBull: s.JsonBulletin = Cut(value, 67); break;
      case ControlKey::IdleOut: s.IdleMinutes = Cut(value, 10); break;
      // The number from the keyword counts from 1 and has to be 1 to 4, as both arrays have four
      // entries; 3 fills Colour3 through index 2.
      case ControlKey::Col:
        *colours[key->number - 1] = Cut(value, 3);
        colourSeen[key->number - 1] = true;
        break;
      case ControlKey::Charset: s.Charset = Cut(parsed->Word2, 10); break;
      case ControlKey::LogFile: s.LogFile = value; break;
      case ControlKey::League: s.League = Cut(value, 30); break;
      case ControlKey::LeagueBoard: s.LeagueBoard = Cut(value, 30); break;
      case ControlKey::LeagueAddr: s.LeagueAddr = Cut(value, 23); break;
      case ControlKey::LeagueHub: s.LeagueHub = Cut(value, 23); break;
      case ControlKey::LeagueKey: s.LeagueKey = Cut(value, 64); break;
      case ControlKey::LeagueOut: s.LeagueOut = Cut(value, 128); break;
      case ControlKey::LeagueIn: s.LeagueIn = Cut(value, 128); break;
      case ControlKey::ComPort: s.ComPort = first; break;
      // For this and the two FOSSIL keywords the presence of the line is enough; a value after it
      // is not looked at.
      case ControlKey::Digi: s.DigiBoard = true; break;
      case ControlKey::Fossil: s.Fossil = true; break;
      case ControlKey::XFossil: s.ExtendedFossil = true; break;
      case ControlKey::LockBaud: s.LockedBaud = Cut(value, 10); break;
      // There is room for one port: a later PORT line replaces the number, address and IRQ of an
      // earlier one.
      case ControlKey::Port:
        s.PortNumber = std::to_string(key->number);
        SplitPortValue(value, s.PortHex, s.PortIrq);
        break;
      case ControlKey::Status:
      case ControlKey::StatFore:
      case ControlKey::StatBack:
      case ControlKey::Color1: break;  // the door's own; the utility keeps none of them
    }
  }

  s.BulletinsOn = bulletins == "Y";
  s.StraightAllowed = straight == "Y";
  s.AliasAllowed = alias == "Y";
  s.NameFromAlias = dropAlias == "Y";
  s.LocalTimeout = localOut == "Y";
  s.PinStyleOne = pins == "Y";
  // Works the other way round: commentary stays on unless the line says N, so a missing line means
  // on.
  s.CommentaryOff = comments == "N";
  s.BaudLocked = !s.LockedBaud.empty();
  s.ComPortGiven = !s.ComPort.empty();
  s.InternalRoutines = !s.DigiBoard && !s.Fossil && !s.ExtendedFossil;
  if (s.Fossil) s.FossilKeyword = ControlKeyText(ControlKey::Fossil);
  if (s.ExtendedFossil) s.FossilKeyword = ControlKeyText(ControlKey::XFossil);
  // One missing colour line is enough to make this false, and SettingsToLines then writes all four
  // defaults in place of the colours that were read.
  s.ColoursSet = colourSeen[0] && colourSeen[1] && colourSeen[2] && colourSeen[3];
  return s;
}

// Sysop, board, games, idle time and colour lines go out even with an empty value. The rest depend
// on their flag or text, and the reader takes a missing line as off or empty.
std::vector<std::string> SettingsToLines(const UtilitySettings& s) {
  std::vector<std::string> out;
  out.push_back(ControlFileLine(ControlKey::SysopFirst, s.SysopFirst));
  out.push_back(ControlFileLine(ControlKey::SysopLast, s.SysopLast));
  out.push_back(ControlFileLine(ControlKey::BbsName, s.BbsName));
  out.push_back(ControlFileLine(ControlKey::BbsType, s.BbsType));
  if (!s.MaxTime.empty()) out.push_back(ControlFileLine(ControlKey::MaxTime, s.MaxTime));
  out.push_back(ControlFileLine(ControlKey::Games, s.GamesPerDay));
  // The two paths hang on the flag: saving with bulletins off drops them from the file. The HTML
  // and JSON paths further down do not depend on it.
  if (s.BulletinsOn) {
    out.push_back(ControlFileLine(ControlKey::Bullitens, "Y"));
    out.push_back(ControlFileLine(ControlKey::AnsiBull, s.AnsiBulletin));
    out.push_back(ControlFileLine(ControlKey::AsciiBull, s.AsciiBulletin));
  }
  if (s.StraightAllowed) out.push_back(ControlFileLine(ControlKey::Straight, "Y"));
  if (s.AliasAllowed) out.push_back(ControlFileLine(ControlKey::Alias, "Y"));
  out.push_back(ControlFileLine(ControlKey::IdleOut, s.IdleMinutes));
  if (s.LocalTimeout) out.push_back(ControlFileLine(ControlKey::LocalOut, "Y"));
  if (s.PinStyleOne) out.push_back(ControlFileLine(ControlKey::Pins, "Y"));
  if (s.ColoursSet) {
    const std::string* set[4] = {&s.Colour1, &s.Colour2, &s.Colour3, &s.Colour4};
    for (int k = 0; k < 4; ++k)
      out.push_back(std::string(ControlKeyText(ControlKey::Col)) + std::to_string(k + 1) + " " + *set[k]);
  } else {
    for (int k = 0; k < 4; ++k)
      out.push_back(std::string(ControlKeyText(ControlKey::Col)) + std::to_string(k + 1) + " " +
                    std::string(kDefaultColours[k]));
  }
  if (s.CommentaryOff) out.push_back(ControlFileLine(ControlKey::Comments, "N"));
  if (s.ComPortGiven) out.push_back(ControlFileLine(ControlKey::ComPort, s.ComPort));
  if (s.DigiBoard) out.push_back(std::string(ControlKeyText(ControlKey::Digi)));
  if (s.BaudLocked) out.push_back(ControlFileLine(ControlKey::LockBaud, s.LockedBaud));
  if (s.Fossil || s.ExtendedFossil) out.push_back(s.FossilKeyword);
  // With PortNumber 1, PortHex 3F8 and PortIrq 4 the line ends in "1 3F8 4", the form
  // SplitPortValue reads. A port read beside DIGI or a FOSSIL keyword is not written back while
  // InternalRoutines is false.
  if (s.InternalRoutines && !s.PortNumber.empty())
    out.push_back(std::string(ControlKeyText(ControlKey::Port)) + s.PortNumber + " " + s.PortHex + " " + s.PortIrq);
  // The door's own lines for today's boards, after the classic ones.
  if (!s.Charset.empty()) out.push_back(ControlFileLine(ControlKey::Charset, s.Charset));
  if (!s.LogFile.empty()) out.push_back(ControlFileLine(ControlKey::LogFile, s.LogFile));
  if (!s.HtmlBulletin.empty()) out.push_back(ControlFileLine(ControlKey::HtmlBull, s.HtmlBulletin));
  if (!s.JsonBulletin.empty()) out.push_back(ControlFileLine(ControlKey::JsonBull, s.JsonBulletin));
  if (s.NameFromAlias) out.push_back(ControlFileLine(ControlKey::DropAlias, "Y"));
  // Without a league name none of the other league values is saved; with one, empty values are
  // still skipped, so a hub board gets no LEAGUEHUB line.
  if (!s.League.empty()) {
    const std::pair<ControlKey, const std::string*> league[] = {
        {ControlKey::League, &s.League},         {ControlKey::LeagueBoard, &s.LeagueBoard},
        {ControlKey::LeagueAddr, &s.LeagueAddr}, {ControlKey::LeagueHub, &s.LeagueHub},
        {ControlKey::LeagueKey, &s.LeagueKey},   {ControlKey::LeagueOut, &s.LeagueOut},
        {ControlKey::LeagueIn, &s.LeagueIn},
    };
    for (const auto& [key, value] : league)
      if (!value->empty()) out.push_back(ControlFileLine(key, *value));
  }
  if (s.MonitorOff) out.push_back(ControlFileLine(ControlKey::Monitor, "OFF"));
  if (!s.MonitorGroup.empty()) out.push_back(ControlFileLine(ControlKey::MonitorGroup, s.MonitorGroup));
  return out;
}

FileResult LoadSettingsInto(const std::string& path, UtilitySettings& out) {
  std::vector<std::string> lines;
  // On failure the caller's record stays as it was.
  if (const FileStatus read = ReadTextFileLines(path, lines); !read.Ok()) return {read, "reading " + path};
  out = SettingsFromLines(lines);
  return {};
}

FileResult LoadSettings(const std::string& path) {
  // Needed because LoadSettingsInto leaves its target alone when the read fails; without the
  // reset, the values of the file edited before would remain.
  Settings() = UtilitySettings{};
  Utility().EditMode = true;
  return LoadSettingsInto(path, Settings());
}

FileResult SaveSettingsFrom(const std::string& path, const UtilitySettings& s) {
  std::string bytes;
  for (const std::string& line : SettingsToLines(s)) bytes += line + "\r\n";
  if (const FileStatus written = WriteFileAtomically(path, bytes); !written.Ok()) return {written, "writing " + path};
  return {};
}

FileResult SaveSettings(const std::string& path) { return SaveSettingsFrom(path, Settings()); }

}  // namespace lnr
