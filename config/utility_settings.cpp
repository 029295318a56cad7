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
    hex = std::string(value.substr(0, blank));
    size_t start = value.find_first_not_of(' ', blank);
    std::string_view rest = start == std::string_view::npos ? std::string_view() : value.substr(start);
    irq = Cut(rest.substr(0, rest.find(' ')), 2);
    return;
  }
  hex = Cut(value, 4);
  if (value.size() == 6)
    irq = std::string(value.substr(5, 1));
  else if (value.size() == 7)
    irq = std::string(value.substr(5, 2));
  else
    irq.clear();
}

}  // namespace

UtilitySettings SettingsFromLines(const std::vector<std::string>& lines) {
  UtilitySettings s;
  std::string bulletins, straight, alias, localOut, pins, comments, dropAlias;
  bool colourSeen[4] = {false, false, false, false};
  std::string* colours[4] = {&s.Colour1, &s.Colour2, &s.Colour3, &s.Colour4};

  for (const std::string& line : lines) {
    auto parsed = ParseControlLine(line);
    if (!parsed) continue;
    const std::string& key = parsed->Key;
    std::string value = Cut(parsed->ValueText, 80);
    std::string first = Cut(value, 1);

    if (key == "SYSOPFIRST")
      s.SysopFirst = value;
    else if (key == "SYSOPLAST")
      s.SysopLast = value;
    else if (key == "BBSNAME")
      s.BbsName = value;
    else if (key == "BBSTYPE")
      s.BbsType = Cut(value, 10);
    else if (key == "MAXTIME")
      s.MaxTime = Cut(value, 3);
    else if (key == "GAMES")
      s.GamesPerDay = Cut(value, 3);
    else if (key == "BULLITENS")
      bulletins = first;
    else if (key == "STRAIGHT")
      straight = first;
    else if (key == "ALIAS")
      alias = first;
    else if (key == "DROPALIAS")
      dropAlias = first;
    else if (key == "LOCALOUT")
      localOut = first;
    else if (key == "PINS")
      pins = first;
    else if (key == "COMMENTS")
      comments = first;
    else if (key == "ANSIBULL")
      s.AnsiBulletin = Cut(value, 67);
    else if (key == "ASCIIBULL")
      s.AsciiBulletin = Cut(value, 67);
    else if (key == "HTMLBULL")
      s.HtmlBulletin = Cut(value, 67);
    else if (key == "MONITOR")
      s.MonitorOff = parsed->Word2 == "OFF";
    else if (key == "MONITORGROUP")
      s.MonitorGroup = Cut(value.substr(0, value.find(' ')), 32);
    else if (key == "JSONBULL")
      s.JsonBulletin = Cut(value, 67);
    else if (key == "IDLEOUT")
      s.IdleMinutes = Cut(value, 10);
    else if (key.size() == 4 && key.compare(0, 3, "COL") == 0 && key[3] >= '1' && key[3] <= '4') {
      int k = key[3] - '1';
      *colours[k] = Cut(value, 3);
      colourSeen[k] = true;
    } else if (key == "CHARSET")
      s.Charset = Cut(parsed->Word2, 10);
    else if (key == "LOGFILE")
      s.LogFile = value;
    else if (key == "LEAGUE")
      s.League = Cut(value, 30);
    else if (key == "LEAGUEBOARD")
      s.LeagueBoard = Cut(value, 30);
    else if (key == "LEAGUEADDR")
      s.LeagueAddr = Cut(value, 23);
    else if (key == "LEAGUEHUB")
      s.LeagueHub = Cut(value, 23);
    else if (key == "LEAGUEKEY")
      s.LeagueKey = Cut(value, 64);
    else if (key == "LEAGUEOUT")
      s.LeagueOut = Cut(value, 128);
    else if (key == "LEAGUEIN")
      s.LeagueIn = Cut(value, 128);
    else if (key == "COMPORT")
      s.ComPort = first;
    else if (key == "DIGI")
      s.DigiBoard = true;
    else if (key == "FOSSIL")
      s.Fossil = true;
    else if (key == "XFOSSIL")
      s.ExtendedFossil = true;
    else if (key == "LOCKBAUD")
      s.LockedBaud = Cut(value, 10);
    else if (key.size() == 5 && key.compare(0, 4, "PORT") == 0 && key[4] >= '1' && key[4] <= '4') {
      s.PortNumber = key.substr(4, 1);
      SplitPortValue(value, s.PortHex, s.PortIrq);
    }
  }

  s.BulletinsOn = bulletins == "Y";
  s.StraightAllowed = straight == "Y";
  s.AliasAllowed = alias == "Y";
  s.NameFromAlias = dropAlias == "Y";
  s.LocalTimeout = localOut == "Y";
  s.PinStyleOne = pins == "Y";
  s.CommentaryOff = comments == "N";
  s.BaudLocked = !s.LockedBaud.empty();
  s.ComPortGiven = !s.ComPort.empty();
  s.InternalRoutines = !s.DigiBoard && !s.Fossil && !s.ExtendedFossil;
  if (s.Fossil) s.FossilKeyword = "FOSSIL";
  if (s.ExtendedFossil) s.FossilKeyword = "XFOSSIL";
  s.ColoursSet = colourSeen[0] && colourSeen[1] && colourSeen[2] && colourSeen[3];
  return s;
}

std::vector<std::string> SettingsToLines(const UtilitySettings& s) {
  std::vector<std::string> out;
  out.push_back("SYSOPFIRST " + s.SysopFirst);
  out.push_back("SYSOPLAST " + s.SysopLast);
  out.push_back("BBSNAME " + s.BbsName);
  out.push_back("BBSTYPE " + s.BbsType);
  if (!s.MaxTime.empty()) out.push_back("MAXTIME " + s.MaxTime);
  out.push_back("GAMES " + s.GamesPerDay);
  if (s.BulletinsOn) {
    out.push_back("BULLITENS Y");
    out.push_back("ANSIBULL " + s.AnsiBulletin);
    out.push_back("ASCIIBULL " + s.AsciiBulletin);
  }
  if (s.StraightAllowed) out.push_back("STRAIGHT Y");
  if (s.AliasAllowed) out.push_back("ALIAS Y");
  out.push_back("IDLEOUT " + s.IdleMinutes);
  if (s.LocalTimeout) out.push_back("LOCALOUT Y");
  if (s.PinStyleOne) out.push_back("PINS Y");
  if (s.ColoursSet) {
    out.push_back("COL1 " + s.Colour1);
    out.push_back("COL2 " + s.Colour2);
    out.push_back("COL3 " + s.Colour3);
    out.push_back("COL4 " + s.Colour4);
  } else {
    for (int k = 0; k < 4; ++k) out.push_back("COL" + std::to_string(k + 1) + " " + std::string(kDefaultColours[k]));
  }
  if (s.CommentaryOff) out.push_back("COMMENTS N");
  if (s.ComPortGiven) out.push_back("COMPORT " + s.ComPort);
  if (s.DigiBoard) out.push_back("DIGI");
  if (s.BaudLocked) out.push_back("LOCKBAUD " + s.LockedBaud);
  if (s.Fossil || s.ExtendedFossil) out.push_back(s.FossilKeyword);
  if (s.InternalRoutines && !s.PortNumber.empty())
    out.push_back("PORT" + s.PortNumber + " " + s.PortHex + " " + s.PortIrq);
  // The door's own lines for today's boards, after the classic ones.
  if (!s.Charset.empty()) out.push_back("CHARSET " + s.Charset);
  if (!s.LogFile.empty()) out.push_back("LOGFILE " + s.LogFile);
  if (!s.HtmlBulletin.empty()) out.push_back("HTMLBULL " + s.HtmlBulletin);
  if (!s.JsonBulletin.empty()) out.push_back("JSONBULL " + s.JsonBulletin);
  if (s.NameFromAlias) out.push_back("DROPALIAS Y");
  if (!s.League.empty()) {
    const std::pair<const char*, const std::string*> league[] = {
        {"LEAGUE ", &s.League},       {"LEAGUEBOARD ", &s.LeagueBoard}, {"LEAGUEADDR ", &s.LeagueAddr},
        {"LEAGUEHUB ", &s.LeagueHub}, {"LEAGUEKEY ", &s.LeagueKey},     {"LEAGUEOUT ", &s.LeagueOut},
        {"LEAGUEIN ", &s.LeagueIn},
    };
    for (const auto& [key, value] : league)
      if (!value->empty()) out.push_back(key + *value);
  }
  if (s.MonitorOff) out.push_back("MONITOR OFF");
  if (!s.MonitorGroup.empty()) out.push_back("MONITORGROUP " + s.MonitorGroup);
  return out;
}

FileResult LoadSettingsInto(const std::string& path, UtilitySettings& out) {
  std::vector<std::string> lines;
  int err = ReadTextFileLines(path, lines);
  if (err != 0) return {err, "reading " + path};
  out = SettingsFromLines(lines);
  return {};
}

FileResult LoadSettings(const std::string& path) {
  Settings() = UtilitySettings{};
  Utility().EditMode = true;
  return LoadSettingsInto(path, Settings());
}

FileResult SaveSettingsFrom(const std::string& path, const UtilitySettings& s) {
  std::string bytes;
  for (const std::string& line : SettingsToLines(s)) bytes += line + "\r\n";
  int err = WriteFileAtomically(path, bytes);
  if (err != 0) return {err, "writing " + path};
  return {};
}

FileResult SaveSettings(const std::string& path) { return SaveSettingsFrom(path, Settings()); }

}  // namespace lnr
