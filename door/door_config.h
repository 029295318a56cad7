// The settings of one run (control file + command line, partly replaced by the drop file)
// and the caller the drop file describes.  Plain records, alive for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace lnr {

// Drop-file type codes as the control file's BBSTYPE keywords map them.
enum DropFileCode : uint8_t {
  kDropMaintenance = 0,
  kDropLocal = 1,
  kDropQuick = 3,
  kDropPcb12 = 4,
  kDropWwiv = 5,
  kDropPcb15 = 6,
  kDropRbbs = 7,
  kDropPhoenix = 8,
  kDropDorinfo1 = 9,
  kDropPcb14 = 10,
  kDropDoorSys = 11,
  kDropSpitfire = 12,
  kDrop2am = 13,
  kDropTribbs = 14,
  kDropDoor32 = 15,  // DOOR32.SYS, the drop file of today's boards
};

// The caller's character set: CP437 bytes as they are, or UTF-8 translated on the line.
// Unset: found out at start-up.
enum class CallerCharset : uint8_t { Unset, Cp437, Utf8 };

struct DoorConfig {
  std::string SysopFirst, SysopLast;  // <= 31
  std::string BbsName;                // <= 71
  uint8_t DropFileType = kDropLocal;
  bool StatusLineOn = true;
  uint8_t StatusFore = 7, StatusBack = 1;
  uint16_t MaxMinutes = 999;
  uint8_t ComPort = 0;
  int32_t LockedBaud = 0;
  bool Fossil = false, ExtendedFossil = false, DigiBoard = false;
  std::array<uint16_t, 5> PortBase{0, 0x3F8, 0x2F8, 0x3E8, 0x2E8};  // [1..4]
  std::array<uint8_t, 5> PortIrq{0, 4, 3, 4, 3};                    // [1..4]
  bool AnsiFlagIsOne = false;
  uint8_t NodeNumber = 1;
  std::string DropFilePath;
  bool LocalDisplayOff = false, NetworkRelease = false, ForceRip = false;
  std::string AnsiBulletin, AsciiBulletin;  // <= 80
  std::string htmlBulletin, jsonBulletin;   // <= 80: the web page and the JSON feed
  bool BulletinsOn = false, StraightAllowed = false, AliasAllowed = false;
  bool nameFromAlias = false;  // DROPALIAS: the caller's name from the drop file's alias field
  bool LocalTimeout = false, PinStyleOne = false;
  std::string GamesPerDay;  // <= 2
  std::string IdleMinutes;  // <= 10
  uint8_t Colour1 = 0, Colour2 = 0, Colour3 = 0, Colour4 = 0;
  bool CommentaryOn = true;
  std::string ControlFileName;  // <= 12
  // Linux lines: a socket descriptor handed over by the BBS (-1: none), the telnet layer
  // switched off for boards whose socket carries plain bytes, and a serial device named
  // outright in place of COM n.
  int socketHandle = -1;
  bool telnetOff = false;
  std::string serialDevice;
  // A serial descriptor already open, handed over by the BBS (DOOR32.SYS comm type 1; -1 none).
  int serialHandle = -1;
  CallerCharset charset = CallerCharset::Unset;  // CHARSET, /U, or detected at start-up
  std::string logFileName;                       // LOGFILE; empty: LNROLL<node>.LOG
  // The InterBBS league (empty league: none).  leagueKey is this board's own secret, shared
  // with the hub only: it signs the packets and is never logged or shown.
  std::string league, leagueBoard;    // LEAGUE, LEAGUEBOARD <= 30
  std::string leagueAddr, leagueHub;  // LEAGUEADDR, LEAGUEHUB <= 23 (zone:net/node.point)
  std::string leagueKey;              // LEAGUEKEY <= 64
  std::string leagueOut, leagueIn;    // LEAGUEOUT, LEAGUEIN: the mailer's directories, <= 128
  // The sysop's monitor: the node's socket (MONITOR OFF turns it off) and the group whose
  // members may use it besides the door's own user (MONITORGROUP).
  bool monitorOn = true;
  std::string monitorGroup;
  bool watchingOn = true;  // callers on other nodes may watch this node's games
  friend bool operator==(const DoorConfig&, const DoorConfig&) = default;
};

struct CallerInfo {
  std::string FirstName, LastName;  // upper case, <= 30 each
  int16_t MinutesLeft = 0;
  int32_t Baud = 0;
  uint16_t ConnectSpeed = 0;
  uint8_t GraphicsMode = 3;  // 1 plain, 3 ANSI, 5 RIP
  bool LocalSession = true;
  friend bool operator==(const CallerInfo&, const CallerInfo&) = default;
};

// The one configuration and caller of this run.
DoorConfig& Config();
CallerInfo& Caller();

}  // namespace lnr
