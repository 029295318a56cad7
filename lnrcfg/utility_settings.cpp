/*
 * Turns the lines of a control file into a settings record and back, driven by one table that ties
 * a key's row in the door's key table to a member of the record and to the condition for writing
 * it. Loading starts from defaults, gives an accepted line to its table entry or, when there is
 * none, to `kept`, and then derives the flags that no key holds. Saving starts from `kept`, lays
 * the table's values over it and has ControlFileLines make the text. LoadSettings and SaveSettings
 * work on the one shared record behind Settings(); the other pair takes the caller's.
 */
#include "lnrcfg/utility_settings.h"

#include "door/control_keys.h"
#include "door/local/ascii.h"
#include "lnrcfg/text_file.h"

namespace lnr {

UtilitySettings& Settings() {
  static UtilitySettings settings;
  return settings;
}

UtilityState& Utility() {
  static UtilityState state;
  return state;
}

void ResetUtilityState() {
  Settings() = UtilitySettings{};
  Utility() = UtilityState{};
}

// Walks the words until the n-th; n beyond the last gives an empty string, and so does n below 1,
// which no count matches. For "port1  3f8 4" and n = 2 it skips both blanks and returns "3F8". A
// tab is part of a word.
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
  return parsed ? parsed->valueText : std::string();
}

namespace {

// How the record holds a key the utility edits.  A text is written always, when it is not
// empty, or when `written` says; a flag (a yes/no, a switch) as it stands, unless `written`
// says when.  `inverted`: the flag holds "off" (COMMENTS N, MONITOR OFF).
enum class Hold : uint8_t { Text, Flag, Port };
// NotEmptyIf needs both: a text that is not empty and a `written` that says yes.
enum class When : uint8_t { Always, NotEmpty, If, NotEmptyIf };
struct Held {
  size_t row;
  Hold hold;
  std::string UtilitySettings::*text = nullptr;
  bool UtilitySettings::*flag = nullptr;
  When when = When::Always;
  bool (*written)(const UtilitySettings&) = nullptr;
  bool inverted = false;
};

consteval Held Text(std::string_view key, std::string UtilitySettings::*text, When when = When::Always,
                    bool (*written)(const UtilitySettings&) = nullptr) {
  return {ControlKeyIndex(key), Hold::Text, text, nullptr, when, written};
}
// Given tests a flag's `written` pointer itself, not `when`; a flag without one is written whether
// on or off, unless its key is a switch standing at its default.
consteval Held Flag(std::string_view key, bool UtilitySettings::*flag,
                    bool (*written)(const UtilitySettings&) = nullptr, bool inverted = false) {
  return {ControlKeyIndex(key), Hold::Flag, nullptr, flag, written ? When::If : When::Always, written, inverted};
}
consteval Held Port(std::string_view key) { return {ControlKeyIndex(key), Hold::Port}; }

bool BulletinsOn(const UtilitySettings& s) { return s.BulletinsOn; }
bool InLeague(const UtilitySettings& s) { return !s.league.empty(); }
bool ComPortGiven(const UtilitySettings& s) { return s.ComPortGiven; }
bool BaudLocked(const UtilitySettings& s) { return s.BaudLocked; }
// Both flags may be set at once; the keyword then decides, so at most one of the two driver keys
// is written.
bool FossilChosen(const UtilitySettings& s) {
  return (s.Fossil || s.ExtendedFossil) && s.FossilKeyword == ControlKeyText("FOSSIL");
}
bool XFossilChosen(const UtilitySettings& s) {
  return (s.Fossil || s.ExtendedFossil) && s.FossilKeyword == ControlKeyText("XFOSSIL");
}

using U = UtilitySettings;
// The order of entries is free, since each carries its key's row. A key without an entry still
// survives a load and a save, through `kept`.
constexpr Held kHeld[] = {
    Text("SYSOPFIRST", &U::SysopFirst),
    Text("SYSOPLAST", &U::SysopLast),
    Text("BBSNAME", &U::BbsName),
    Text("BBSTYPE", &U::BbsType),
    Text("MAXTIME", &U::MaxTime, When::NotEmpty),
    Text("GAMES", &U::GamesPerDay),
    Flag("BULLITENS", &U::BulletinsOn),
    Text("ANSIBULL", &U::AnsiBulletin, When::If, BulletinsOn),
    Text("ASCIIBULL", &U::AsciiBulletin, When::If, BulletinsOn),
    Flag("STRAIGHT", &U::StraightAllowed),
    Flag("ALIAS", &U::AliasAllowed),
    Text("IDLEOUT", &U::IdleMinutes),
    Flag("LOCALOUT", &U::LocalTimeout),
    Flag("PINS", &U::PinStyleOne),
    Text("COL1", &U::Colour1),
    Text("COL2", &U::Colour2),
    Text("COL3", &U::Colour3),
    Text("COL4", &U::Colour4),
    Flag("COMMENTS", &U::CommentaryOff, nullptr, true),
    Text("COMPORT", &U::ComPort, When::If, ComPortGiven),
    Flag("DIGI", &U::DigiBoard),
    Text("LOCKBAUD", &U::LockedBaud, When::If, BaudLocked),
    Flag("FOSSIL", &U::Fossil, FossilChosen),
    Flag("XFOSSIL", &U::ExtendedFossil, XFossilChosen),
    Port("PORT1"),
    Port("PORT2"),
    Port("PORT3"),
    Port("PORT4"),
    Text("CHARSET", &U::charset, When::NotEmpty),
    Text("LOGFILE", &U::logFile, When::NotEmpty),
    Text("HTMLBULL", &U::htmlBulletin, When::NotEmpty),
    Text("JSONBULL", &U::jsonBulletin, When::NotEmpty),
    Flag("DROPALIAS", &U::nameFromAlias),
    Text("LEAGUE", &U::league, When::NotEmpty),
    Text("LEAGUEBOARD", &U::leagueBoard, When::NotEmptyIf, InLeague),
    Text("LEAGUEADDR", &U::leagueAddr, When::NotEmptyIf, InLeague),
    Text("LEAGUEHUB", &U::leagueHub, When::NotEmptyIf, InLeague),
    Text("LEAGUEKEY", &U::leagueKey, When::NotEmptyIf, InLeague),
    Text("LEAGUEOUT", &U::leagueOut, When::NotEmptyIf, InLeague),
    Text("LEAGUEIN", &U::leagueIn, When::NotEmptyIf, InLeague),
    Flag("MONITOR", &U::monitorOff, nullptr, true),
    Text("MONITORGROUP", &U::monitorGroup, When::NotEmpty),
};

constexpr size_t kCol1 = ControlKeyIndex("COL1");
// The colours are reached as kCol1 + k below; with a gap between the keys a default colour would
// be written under some other key.
static_assert(ControlKeyIndex("COL4") == kCol1 + 3, "COL1-COL4 follow each other");

const Held* HeldFor(size_t row) {
  for (const Held& h : kHeld)
    if (h.row == row) return &h;
  return nullptr;
}

char PortDigit(const Held& h) { return kControlKeys[h.row].name.back(); }

// The record has room for one port, so a later PORTn line replaces an earlier one. For an inverted
// flag, COMMENTS N arrives as off and sets CommentaryOff to true.
void Take(UtilitySettings& s, const Held& h, const ControlValue& v) {
  switch (h.hold) {
    case Hold::Text: s.*h.text = v.text; break;
    case Hold::Flag: s.*h.flag = h.inverted ? !v.on : v.on; break;
    case Hold::Port:
      s.PortNumber = std::string(1, PortDigit(h));
      s.PortHex = v.text;
      s.PortIrq = v.second;
      break;
  }
}

// The reverse of Take; nullopt means that the key gets no line in the file.
std::optional<ControlValue> Given(const UtilitySettings& s, const Held& h) {
  ControlValue v;
  switch (h.hold) {
    case Hold::Text:
      v.text = s.*h.text;
      if ((h.when == When::NotEmpty || h.when == When::NotEmptyIf) && v.text.empty()) return std::nullopt;
      if ((h.when == When::If || h.when == When::NotEmptyIf) && !h.written(s)) return std::nullopt;
      return v;
    case Hold::Flag:
      if (h.written && !h.written(s)) return std::nullopt;
      v.on = h.inverted ? !(s.*h.flag) : s.*h.flag;
      // A Choice key needs its word as well as the flag: off is written as OFF, on gives no line
      // at all.
      if (kControlKeys[h.row].kind == ControlKind::Choice) v.text = v.on ? "ON" : "OFF";
      if (kControlKeys[h.row].kind == ControlKind::Choice && v.on) return std::nullopt;  // the switch's default
      return v;
    case Hold::Port:
      // PortNumber "2" lets PORT2 through and drops the other three; an empty number matches none,
      // so no port line is written.
      if (!s.InternalRoutines || s.PortNumber != std::string(1, PortDigit(h))) return std::nullopt;
      v.text = s.PortHex;
      v.second = s.PortIrq;
      return v;
  }
  return std::nullopt;
}

// A load starts from what the door takes for an absent key, for the lines always written: a
// file without BBSTYPE is a LOCAL board to the door, and stays one once saved.
UtilitySettings Starting() {
  UtilitySettings s;
  // Only the texts that are always written get a default. One given to a NotEmpty text would add a
  // line on saving that the loaded file never had.
  for (const Held& h : kHeld)
    if (h.hold == Hold::Text && h.when == When::Always) s.*h.text = DefaultControlValue(kControlKeys[h.row]).text;
  return s;
}

}  // namespace

UtilitySettings SettingsFromLines(const std::vector<std::string>& lines) {
  UtilitySettings s = Starting();
  for (const std::string& text : lines) {
    const std::optional<ControlLineReading> line = ReadControlFileLine(text);
    // A refused line is left out, as the door leaves it; an invalid word is kept, so the
    // door still stops at it after a save.
    if (!line || line->outcome == ControlRead::Ignored || line->outcome == ControlRead::Refused) continue;
    const Held* held = HeldFor(line->row);
    if (held)
      Take(s, *held, line->value);
    else
      s.kept[line->row] = line->value;
    if (line->row >= kCol1 && line->row < kCol1 + 4) s.ColoursSet = true;  // any colour the file gives
  }
  // Derived after the loop because the keys may come in any order. LOCKBAUD and COMPORT have no
  // default here, so an absent line leaves its text empty and its flag false.
  s.BaudLocked = !s.LockedBaud.empty();
  s.ComPortGiven = !s.ComPort.empty();
  s.InternalRoutines = !s.DigiBoard && !s.Fossil && !s.ExtendedFossil;
  if (s.Fossil) s.FossilKeyword = ControlKeyText("FOSSIL");
  // Comes second on purpose of the result: with both drivers on, XFOSSIL is the keyword that stays
  // and the only one of the two that a save writes.
  if (s.ExtendedFossil) s.FossilKeyword = ControlKeyText("XFOSSIL");
  return s;
}

std::vector<std::string> SettingsToLines(const UtilitySettings& s) {
  ControlValues values = s.kept;
  // Overwrites the row even with nullopt, so for a key in the table the record alone decides,
  // whatever `kept` holds.
  for (const Held& h : kHeld) values[h.row] = Given(s, h);
  // One COLn line in a loaded file sets ColoursSet; the other colours then come from Starting, not
  // from here.
  if (!s.ColoursSet) {  // the colours the sysop never chose
    for (size_t k = 0; k < 4; ++k) values[kCol1 + k] = ControlValue{std::string(kDefaultColours[k]), {}, false};
  }
  return ControlFileLines(values);
}

FileResult LoadSettingsInto(const std::string& path, UtilitySettings& out) {
  std::vector<std::string> lines;
  // On a failed read `out` is left as it was.
  if (const FileStatus read = ReadTextFileLines(path, lines); !read.Ok()) return {read, "reading " + path};
  out = SettingsFromLines(lines);
  return {};
}

FileResult LoadSettings(const std::string& path) {
  // Cleared before the read, so after a failure the shared record is empty rather than that of the
  // file before, and EditMode is set all the same.
  Settings() = UtilitySettings{};
  Utility().EditMode = true;
  return LoadSettingsInto(path, Settings());
}

FileResult SaveSettingsFrom(const std::string& path, const UtilitySettings& s) {
  std::string bytes;
  // The last line gets its CR LF too. The whole text is built first, so the file is replaced in
  // one step.
  for (const std::string& line : SettingsToLines(s)) bytes += line + "\r\n";
  if (const FileStatus written = WriteFileAtomically(path, bytes); !written.Ok()) return {written, "writing " + path};
  return {};
}

FileResult SaveSettings(const std::string& path) { return SaveSettingsFrom(path, Settings()); }

}  // namespace lnr
