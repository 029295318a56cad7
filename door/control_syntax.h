// The control file's line syntax, shared by the game and the configuration utility.
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "door/door_config.h"

namespace lnr {

struct ControlLine {
  std::string Key;        // first word, upper case
  std::string Word2;      // second word, upper case (empty when absent)
  std::string Word3;      // third word, upper case (empty when absent)
  std::string ValueText;  // rest of the line after the key, trimmed, comment removed, case kept
};

// Lines over 255 characters are cut at 255.  Returns nothing for an ignored line: empty,
// first or second character ";", or no word.  Only the blank separates words.
std::optional<ControlLine> ParseControlLine(std::string_view line);

// Every key the control file knows, in one list: the door's reader, the utility's reader and
// its writer all name them from here.  PORT1-PORT4 and COL1-COL4 are one key each, numbered.
enum class ControlKey {
  SysopFirst,
  SysopLast,
  BbsName,
  BbsType,
  Status,
  StatFore,
  StatBack,
  MaxTime,
  ComPort,
  LockBaud,
  Fossil,
  XFossil,
  Digi,
  Port,
  Color1,
  AnsiBull,
  AsciiBull,
  HtmlBull,
  JsonBull,
  Bullitens,
  Games,
  Straight,
  Alias,
  DropAlias,
  IdleOut,
  LocalOut,
  Pins,
  Col,
  Comments,
  Charset,
  LogFile,
  League,
  LeagueBoard,
  LeagueAddr,
  LeagueHub,
  LeagueKey,
  LeagueOut,
  LeagueIn,
  Monitor,
  MonitorGroup,
};
struct ControlKeyName {
  ControlKey key;
  std::string_view name;
};
inline constexpr ControlKeyName kControlKeys[] = {
    {ControlKey::SysopFirst, "SYSOPFIRST"},
    {ControlKey::SysopLast, "SYSOPLAST"},
    {ControlKey::BbsName, "BBSNAME"},
    {ControlKey::BbsType, "BBSTYPE"},
    {ControlKey::Status, "STATUS"},
    {ControlKey::StatFore, "STATFORE"},
    {ControlKey::StatBack, "STATBACK"},
    {ControlKey::MaxTime, "MAXTIME"},
    {ControlKey::ComPort, "COMPORT"},
    {ControlKey::LockBaud, "LOCKBAUD"},
    {ControlKey::Fossil, "FOSSIL"},
    {ControlKey::XFossil, "XFOSSIL"},
    {ControlKey::Digi, "DIGI"},
    {ControlKey::Port, "PORT"},
    {ControlKey::Color1, "COLOR1"},
    {ControlKey::AnsiBull, "ANSIBULL"},
    {ControlKey::AsciiBull, "ASCIIBULL"},
    {ControlKey::HtmlBull, "HTMLBULL"},
    {ControlKey::JsonBull, "JSONBULL"},
    {ControlKey::Bullitens, "BULLITENS"},
    {ControlKey::Games, "GAMES"},
    {ControlKey::Straight, "STRAIGHT"},
    {ControlKey::Alias, "ALIAS"},
    {ControlKey::DropAlias, "DROPALIAS"},
    {ControlKey::IdleOut, "IDLEOUT"},
    {ControlKey::LocalOut, "LOCALOUT"},
    {ControlKey::Pins, "PINS"},
    {ControlKey::Col, "COL"},
    {ControlKey::Comments, "COMMENTS"},
    {ControlKey::Charset, "CHARSET"},
    {ControlKey::LogFile, "LOGFILE"},
    {ControlKey::League, "LEAGUE"},
    {ControlKey::LeagueBoard, "LEAGUEBOARD"},
    {ControlKey::LeagueAddr, "LEAGUEADDR"},
    {ControlKey::LeagueHub, "LEAGUEHUB"},
    {ControlKey::LeagueKey, "LEAGUEKEY"},
    {ControlKey::LeagueOut, "LEAGUEOUT"},
    {ControlKey::LeagueIn, "LEAGUEIN"},
    {ControlKey::Monitor, "MONITOR"},
    {ControlKey::MonitorGroup, "MONITORGROUP"},
};

// The key a line's first word (upper case) names, with its number (1-4) for PORTn and COLn
// and 0 for the rest; nothing for a word that is no key (COLOR, MONO, PAUSECODE, LANES and
// the unknown ones have no effect).
struct ControlKeyOfWord {
  ControlKey key;
  int number = 0;
};
std::optional<ControlKeyOfWord> ControlKeyOf(std::string_view word);
// The key's name as the file spells it ("PORT" and "COL" without their number).
std::string_view ControlKeyText(ControlKey key);
// A line of the file: the key's name, a blank and the value (the blank even when it is empty).
std::string ControlFileLine(ControlKey key, std::string_view value);

// The drop-file types by their BBSTYPE keywords, in the order the utility offers them; LOCAL,
// the door's own local session, comes last and is not offered.
struct DropKeyword {
  std::string_view keyword;
  uint8_t code;
};
inline constexpr DropKeyword kDropKeywords[] = {
    {"DOORSYS", kDropDoorSys}, {"QUICK", kDropQuick},       {"RBBS", kDropRbbs},   {"DORINFO1", kDropDorinfo1},
    {"WWIV", kDropWwiv},       {"PCB12", kDropPcb12},       {"PCB14", kDropPcb14}, {"PCB15", kDropPcb15},
    {"PHOENIX", kDropPhoenix}, {"SPITFIRE", kDropSpitfire}, {"2AM", kDrop2am},     {"TRIBBS", kDropTribbs},
    {"DOOR32", kDropDoor32},   {"LOCAL", kDropLocal},
};
inline constexpr int kOfferedDropKeywords = static_cast<int>(std::size(kDropKeywords)) - 1;

// A decimal number as the readers take it: an optional sign and digits, nothing else;
// anything unreadable (or beyond 32 bits) gives 0.
long ReadDecimal(std::string_view word);
// The same number, or nothing for a word that is not one.
std::optional<long> DecimalNumber(std::string_view word);

}  // namespace lnr
