// The control file's keys, each once: what its value is, how long it may be, what it is when
// the file does not give it, and where the door keeps it.  The door's reader, the utility's
// reader and the utility's writer are walks over this table, so the two programs cannot read
// a key apart.  A new key is one row; the utility keeps a key it does not edit as read and
// writes it back where the row stands (the rows are in the order the utility writes them).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/command_line.h"
#include "door/control_syntax.h"
#include "door/door_config.h"

namespace lnr {

enum class ControlKind : uint8_t {
  YesNo,       // on when the text's first character is "Y" or "y"
  OnUnlessNo,  // on unless the text's first character is "N" or "n"
  Flag,        // the key alone: on when the line is there
  Choice,      // a word of the key's own list (upper case); ON and OFF for the switches
  Number,      // the word read as a decimal number (one that cannot be read counts as 0)
  Port,        // the address in hexadecimal, then the IRQ in decimal
  Text,        // the value text, its case kept
  Path,        // a file's or a directory's name, its case kept
  Word,        // the value text's first word, its case kept
};

// A key's value as the file gives it, read by the key's kind.
struct ControlValue {
  std::string text;    // Text, Path, Word: as written; Choice, Number, Port: the (first) word
  std::string second;  // Port: the IRQ's word
  bool on = false;     // YesNo, OnUnlessNo, Flag; Choice: the word is ON
  friend bool operator==(const ControlValue&, const ControlValue&) = default;
};

// What a line of a known key comes to.  Refused: longer than the key allows (a name cut
// short would name another file), so the line counts as absent and the key keeps what it
// had.  Invalid: a word the key does not know where the door cannot go on without one.
enum class ControlRead : uint8_t { Taken, Ignored, Refused, Invalid };

struct ControlKeyRow {
  std::string_view name;
  ControlKind kind;
  size_t width;                // Text, Path, Word: the longest value taken; 0: as long as the line
  std::string_view byDefault;  // the value when the key is absent, as a line would give it
  void (*toDoor)(DoorConfig&, const ControlValue&);
  bool (*known)(std::string_view word) = nullptr;  // Choice: the words taken
  bool unknownStops = false;                       // Choice: another word is "Invalid parameter"
};

namespace control_words {
inline bool OnOff(std::string_view w) { return w == "ON" || w == "OFF"; }
inline bool DropKeyword(std::string_view w) { return DropFileCodeOf(w) >= 0; }
inline bool CharsetName(std::string_view w) { return CharsetNamed(w).has_value(); }
}  // namespace control_words

inline void SetControlPort(DoorConfig& c, int n, const ControlValue& v) {
  c.PortBase[static_cast<size_t>(n)] = ClampedTo<uint16_t>(ReadHex(v.text));
  c.PortIrq[static_cast<size_t>(n)] = ClampedTo<uint8_t>(ReadDecimal(v.second));
}

// The rows, in the order the utility writes them: the classic lines first, then the door's
// own lines for today's boards.
inline constexpr ControlKeyRow kControlKeys[] = {
    {"SYSOPFIRST", ControlKind::Text, 31, "The", [](DoorConfig& c, const ControlValue& v) { c.SysopFirst = v.text; }},
    {"SYSOPLAST", ControlKind::Text, 31, "Sysop", [](DoorConfig& c, const ControlValue& v) { c.SysopLast = v.text; }},
    {"BBSNAME", ControlKind::Text, 71, "A LaNeRoLLeR Board",
     [](DoorConfig& c, const ControlValue& v) { c.BbsName = v.text; }},
    {"BBSTYPE", ControlKind::Choice, 0, "LOCAL",
     [](DoorConfig& c, const ControlValue& v) { c.DropFileType = static_cast<uint8_t>(DropFileCodeOf(v.text)); },
     control_words::DropKeyword, true},
    {"MAXTIME", ControlKind::Number, 0, "999",
     [](DoorConfig& c, const ControlValue& v) { c.MaxMinutes = ClampedTo<uint16_t>(ReadDecimal(v.text)); }},
    {"GAMES", ControlKind::Text, 2, "", [](DoorConfig& c, const ControlValue& v) { c.GamesPerDay = v.text; }},
    {"BULLITENS", ControlKind::YesNo, 0, "", [](DoorConfig& c, const ControlValue& v) { c.BulletinsOn = v.on; }},
    {"ANSIBULL", ControlKind::Path, 80, "", [](DoorConfig& c, const ControlValue& v) { c.AnsiBulletin = v.text; }},
    {"ASCIIBULL", ControlKind::Path, 80, "", [](DoorConfig& c, const ControlValue& v) { c.AsciiBulletin = v.text; }},
    {"STRAIGHT", ControlKind::YesNo, 0, "", [](DoorConfig& c, const ControlValue& v) { c.StraightAllowed = v.on; }},
    {"ALIAS", ControlKind::YesNo, 0, "", [](DoorConfig& c, const ControlValue& v) { c.AliasAllowed = v.on; }},
    {"IDLEOUT", ControlKind::Text, 10, "", [](DoorConfig& c, const ControlValue& v) { c.IdleMinutes = v.text; }},
    {"LOCALOUT", ControlKind::YesNo, 0, "", [](DoorConfig& c, const ControlValue& v) { c.LocalTimeout = v.on; }},
    {"PINS", ControlKind::YesNo, 0, "", [](DoorConfig& c, const ControlValue& v) { c.PinStyleOne = v.on; }},
    {"COL1", ControlKind::Text, 2, "0",
     [](DoorConfig& c, const ControlValue& v) { c.Colour1 = ClampedTo<uint8_t>(ReadDecimal(v.text)); }},
    {"COL2", ControlKind::Text, 2, "0",
     [](DoorConfig& c, const ControlValue& v) { c.Colour2 = ClampedTo<uint8_t>(ReadDecimal(v.text)); }},
    {"COL3", ControlKind::Text, 2, "0",
     [](DoorConfig& c, const ControlValue& v) { c.Colour3 = ClampedTo<uint8_t>(ReadDecimal(v.text)); }},
    {"COL4", ControlKind::Text, 2, "0",
     [](DoorConfig& c, const ControlValue& v) { c.Colour4 = ClampedTo<uint8_t>(ReadDecimal(v.text)); }},
    {"COMMENTS", ControlKind::OnUnlessNo, 0, "", [](DoorConfig& c, const ControlValue& v) { c.CommentaryOn = v.on; }},
    {"COMPORT", ControlKind::Number, 0, "0",
     [](DoorConfig& c, const ControlValue& v) { c.ComPort = ClampedTo<uint8_t>(ReadDecimal(v.text)); }},
    {"DIGI", ControlKind::Flag, 0, "", [](DoorConfig& c, const ControlValue& v) { c.DigiBoard = v.on; }},
    {"LOCKBAUD", ControlKind::Number, 0, "0",
     [](DoorConfig& c, const ControlValue& v) { c.LockedBaud = ClampedTo<int32_t>(ReadDecimal(v.text)); }},
    {"FOSSIL", ControlKind::Flag, 0, "", [](DoorConfig& c, const ControlValue& v) { c.Fossil = c.Fossil || v.on; }},
    {"XFOSSIL", ControlKind::Flag, 0, "",  // the extended way is a FOSSIL too
     [](DoorConfig& c, const ControlValue& v) {
       c.ExtendedFossil = c.ExtendedFossil || v.on;
       c.Fossil = c.Fossil || v.on;
     }},
    {"PORT1", ControlKind::Port, 0, "3F8 4", [](DoorConfig& c, const ControlValue& v) { SetControlPort(c, 1, v); }},
    {"PORT2", ControlKind::Port, 0, "2F8 3", [](DoorConfig& c, const ControlValue& v) { SetControlPort(c, 2, v); }},
    {"PORT3", ControlKind::Port, 0, "3E8 4", [](DoorConfig& c, const ControlValue& v) { SetControlPort(c, 3, v); }},
    {"PORT4", ControlKind::Port, 0, "2E8 3", [](DoorConfig& c, const ControlValue& v) { SetControlPort(c, 4, v); }},
    {"CHARSET", ControlKind::Choice, 0, "AUTO",  // another name: found out at start-up
     [](DoorConfig& c, const ControlValue& v) { c.charset = CharsetNamed(v.text).value_or(CallerCharset::Unset); },
     control_words::CharsetName},
    {"LOGFILE", ControlKind::Path, 0, "", [](DoorConfig& c, const ControlValue& v) { c.logFileName = v.text; }},
    {"HTMLBULL", ControlKind::Path, 80, "", [](DoorConfig& c, const ControlValue& v) { c.htmlBulletin = v.text; }},
    {"JSONBULL", ControlKind::Path, 80, "", [](DoorConfig& c, const ControlValue& v) { c.jsonBulletin = v.text; }},
    {"DROPALIAS", ControlKind::YesNo, 0, "", [](DoorConfig& c, const ControlValue& v) { c.nameFromAlias = v.on; }},
    {"LEAGUE", ControlKind::Text, 30, "", [](DoorConfig& c, const ControlValue& v) { c.league = v.text; }},
    {"LEAGUEBOARD", ControlKind::Text, 30, "", [](DoorConfig& c, const ControlValue& v) { c.leagueBoard = v.text; }},
    {"LEAGUEADDR", ControlKind::Text, 23, "", [](DoorConfig& c, const ControlValue& v) { c.leagueAddr = v.text; }},
    {"LEAGUEHUB", ControlKind::Text, 23, "", [](DoorConfig& c, const ControlValue& v) { c.leagueHub = v.text; }},
    {"LEAGUEKEY", ControlKind::Text, 64, "", [](DoorConfig& c, const ControlValue& v) { c.leagueKey = v.text; }},
    {"LEAGUEOUT", ControlKind::Path, 128, "", [](DoorConfig& c, const ControlValue& v) { c.leagueOut = v.text; }},
    {"LEAGUEIN", ControlKind::Path, 128, "", [](DoorConfig& c, const ControlValue& v) { c.leagueIn = v.text; }},
    {"MONITOR", ControlKind::Choice, 0, "ON", [](DoorConfig& c, const ControlValue& v) { c.monitorOn = v.on; },
     control_words::OnOff},
    {"MONITORGROUP", ControlKind::Word, 32, "",  // a group's name keeps its case
     [](DoorConfig& c, const ControlValue& v) { c.monitorGroup = v.text; }},
    {"WATCHING", ControlKind::Choice, 0, "ON", [](DoorConfig& c, const ControlValue& v) { c.watchingOn = v.on; },
     control_words::OnOff},
    {"STATUS", ControlKind::Choice, 0, "ON", [](DoorConfig& c, const ControlValue& v) { c.StatusLineOn = v.on; },
     control_words::OnOff, true},
    {"STATFORE", ControlKind::Number, 0, "7",
     [](DoorConfig& c, const ControlValue& v) { c.StatusFore = ClampedTo<uint8_t>(ReadDecimal(v.text)); }},
    {"STATBACK", ControlKind::Number, 0, "1",
     [](DoorConfig& c, const ControlValue& v) { c.StatusBack = ClampedTo<uint8_t>(ReadDecimal(v.text)); }},
    {"COLOR1", ControlKind::Flag, 0, "", [](DoorConfig& c, const ControlValue& v) { c.AnsiFlagIsOne = v.on; }},
    // COLOR, MONO, PAUSECODE and LANES are known words without an effect: no row, so the
    // door passes over them and the utility leaves them out, as it does any unknown key.
};
inline constexpr size_t kControlKeyCount = std::size(kControlKeys);

// Where the table holds a key (its name in upper case); nothing for a word that is no key.
std::optional<size_t> ControlKeyRowOf(std::string_view upperName);

void NoSuchControlKey();  // never defined: naming an unknown key below does not compile
// The row of a key named in code; checked when the program is built.
consteval size_t ControlKeyIndex(std::string_view name) {
  for (size_t i = 0; i < kControlKeyCount; ++i)
    if (kControlKeys[i].name == name) return i;
  NoSuchControlKey();
  return 0;
}

// A key's name as code writes it, checked when the program is built.
consteval std::string_view ControlKeyText(std::string_view name) { return kControlKeys[ControlKeyIndex(name)].name; }

// A line of a known key, read by its row's kind and width.
struct ControlReading {
  ControlRead outcome = ControlRead::Ignored;
  ControlValue value;
};
ControlReading ReadControlValue(const ControlKeyRow& row, const ControlLine& line);

// One line of a file: its key's row and what it comes to; nothing for a line without a key
// (empty, a comment) or with a word that is no key.
struct ControlLineReading {
  size_t row = 0;
  ControlRead outcome = ControlRead::Ignored;
  ControlValue value;
};
std::optional<ControlLineReading> ReadControlFileLine(std::string_view line);

// The value a row has when the file does not give its key.
ControlValue DefaultControlValue(const ControlKeyRow& row);

// The log's words for a refused line: the key and what it allows, never the value (a key
// may be a secret).
std::string ControlRefusalText(const ControlKeyRow& row);

// Every key's value, by row; nothing where the file gives none.
using ControlValues = std::array<std::optional<ControlValue>, kControlKeyCount>;

// The line a value is written as, exactly as held ("KEY value", "KEY" for a flag, "KEY Y" for
// a yes/no that is on); nothing where the absent key means the same (a yes/no that is off, a
// flag not set, COMMENTS on).
std::optional<std::string> ControlFileLine(const ControlKeyRow& row, const ControlValue& value);
// The lines of every value given, in the table's order.
std::vector<std::string> ControlFileLines(const ControlValues& values);

}  // namespace lnr
