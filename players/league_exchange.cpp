#include "players/league_exchange.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "door/clock.h"
#include "door/control_file.h"
#include "door/file_lookup.h"
#include "door/local/ascii.h"
#include "door/sysop_log.h"
#include "players/league_table.h"
#include "players/player_file.h"
#include "players/shared_file.h"

namespace lnr {

const char kLeagueStateFile[] = "LGSTATE.DAT";
const char kLeagueSpoolDir[] = "LGSPOOL";

namespace {

constexpr int64_t kExportGapSeconds = 60;
constexpr int kBusyTries = 40;  // 40 x 50 ms: the mailer holds a node's .bsy for a session

// How often a busy .bsy is tried: once while a caller waits (a game's end, the start-up; the
// packet then waits for the next export), kBusyTries without a caller and at the month's end.
int busyTries = 1;
class Patience {
 public:
  Patience() : before_(busyTries) { busyTries = kBusyTries; }
  ~Patience() { busyTries = before_; }
  Patience(const Patience&) = delete;
  Patience& operator=(const Patience&) = delete;

 private:
  int before_;
};
constexpr std::string_view kPacketExt = ".LNP";
constexpr std::string_view kTableExt = ".LNT";

// This board's exchange state: the last sequence used, when the last packet was made and the
// month of the last packet.  A saved game that still waits to be sent is marked by a flag file
// of its own (LGPEND.FLG), which a node sets without any lock.
struct ExchangeState {
  uint64_t Sequence = 0;
  int64_t Exported = 0;
  std::string Month;
};

constexpr char kPendingFlag[] = "LGPEND.FLG";
constexpr char kExportLockFile[] = "LGEXPORT.LCK";
constexpr int kEventLockWaitMs = 5000;

void MarkPending() {
  int fd = OpenToWrite(kPendingFlag, O_WRONLY | O_NOCTTY, 0664);
  if (fd >= 0) close(fd);
}
bool IsPending() { return access(kPendingFlag, F_OK) == 0; }

// The lock of the one node making a packet.  After a game it is only tried: a node that finds
// it held leaves its game to the packet being made or, failing that, to the next (its flag is
// set), so nodes finishing at once never queue up behind each other.
class ExportLock {
 public:
  explicit ExportLock(int waitMs) {
    fd_ = OpenToWrite(kExportLockFile, O_RDWR | O_NOCTTY, 0664);
    if (fd_ < 0) return;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    for (int waited = 0;; waited += 10) {
      if (fcntl(fd_, F_OFD_SETLK, &fl) == 0) {
        held_ = true;
        return;
      }
      if (errno == EINTR) continue;
      if ((errno != EAGAIN && errno != EACCES) || waited >= waitMs) return;
      DoorClock().SleepMs(10);
    }
  }
  ~ExportLock() {
    if (fd_ >= 0) close(fd_);  // closing the description lets the lock go
  }
  ExportLock(const ExportLock&) = delete;
  ExportLock& operator=(const ExportLock&) = delete;
  bool Held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

int64_t EpochOf(const DateTime& t) {
  struct tm tm {};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&tm));
}

std::string Two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

std::string NowMonth() {
  DateTime now = DoorClock().Now();
  return MonthText(now.year, now.month);
}

std::string NowStamp() {
  DateTime t = DoorClock().Now();
  return std::to_string(t.year) + "-" + Two(t.month) + "-" + Two(t.day) + " " + Two(t.hour) + ":" + Two(t.minute);
}

ExchangeState ReadState() {
  ExchangeState s;
  std::string text;
  if (!ReadRegularFile(kLeagueStateFile, text).Ok()) return s;
  unsigned long long seq = 0;
  long long exported = 0;
  char month[8] = {};
  if (std::sscanf(text.c_str(), "SEQUENCE %llu EXPORTED %lld MONTH %7s", &seq, &exported, month) >= 2) {
    s.Sequence = seq;
    s.Exported = exported;
    s.Month = month;
  }
  return s;
}

void WriteState(const ExchangeState& s) {
  std::string text = "SEQUENCE " + std::to_string(s.Sequence) + "\r\nEXPORTED " + std::to_string(s.Exported) +
                     "\r\nMONTH " + s.Month + "\r\n";
  FileStatus st = ReplaceFile(kLeagueStateFile, text);
  if (!st.Ok())
    LogEvent(LogLevel::Error, "league: cannot write " + std::string(kLeagueStateFile) + ": " + FileErrorText(st.Error));
}

std::string Hex(int value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*x", width, value);
  return buf;
}

std::string AddressPart(const FtnAddress& a) {
  return std::to_string(a.Zone) + "_" + std::to_string(a.Net) + "_" + std::to_string(a.Node) + "_" +
         std::to_string(a.Point);
}

std::string CurrentDirectory() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

bool MakeDirectory(const std::string& path) { return mkdir(path.c_str(), 0775) == 0 || errno == EEXIST; }

// The packet of this board's player file: its first 100 players by total pins with pins.
LeaguePacket BoardPacket(const LeagueSettings& s, const std::string& month, uint64_t sequence) {
  LeaguePacket p;
  p.League = s.League;
  p.Board = s.Board;
  p.Address = s.Self;
  p.Month = month;
  p.Sequence = sequence;
  StandingsTable table;
  int count = 0;
  if (!ReadStandingsTable(table, count).Ok()) return p;
  SortStandings(table, StandingsField::TotalPins);
  for (int slot = 1; slot <= table.Slots() && static_cast<int>(p.Players.size()) < kPacketPlayersMax; ++slot) {
    const PlayerRecord& r = table[static_cast<size_t>(slot)];
    if (r.TotalPins <= 0) continue;
    LeaguePlayer lp;
    lp.Name = StandingsName(r, Config().AliasAllowed);
    lp.LastPlayed = r.LastPlayed;
    lp.TotalPins = r.TotalPins;
    lp.HighGame = r.HighGame;
    lp.Average = r.Average;
    lp.Games = r.Games;
    lp.Strikes = r.Strikes;
    lp.Spares = r.Spares;
    lp.Gutters = r.Gutters;
    lp.Balls = r.Balls;
    p.Players.push_back(std::move(lp));
  }
  return p;
}

// Holds a receiver's .bsy file (created exclusively, as every BSO mailer does) while the
// door changes its .flo.  The mailer holds it during a session with that node (busyTries).
class BusyFlag {
 public:
  explicit BusyFlag(std::string path) : path_(std::move(path)) {
    bool cleared = false;
    for (int i = 0; i < busyTries; ++i) {
      if (i > 0) DoorClock().SleepMs(50);
      int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0664);
      if (fd >= 0) {
        std::string pid = std::to_string(getpid()) + "\n";
        (void)!write(fd, pid.data(), pid.size());
        close(fd);
        held_ = true;
        return;
      }
      if (errno != EEXIST) return;
      if (!cleared && LeftByTheDead()) {
        cleared = true;
        --i;  // taken away: try again at once
      }
    }
  }
  ~BusyFlag() {
    if (held_) unlink(path_.c_str());
  }
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;
  bool Held() const { return held_; }

 private:
  // A flag whose writer (mailers put their process id in it) is no longer running was left
  // by a crash: it is taken away, as the mailer's own stale-flag rule would.
  bool LeftByTheDead() {
    std::string text;
    if (!ReadRegularFile(path_, text).Ok()) return false;
    long pid = std::strtol(text.c_str(), nullptr, 10);
    if (pid <= 0 || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) return false;
    LogEvent(LogLevel::Notice, "league: " + path_ + " was left by process " + std::to_string(pid) + ", which is gone");
    return unlink(path_.c_str()) == 0;
  }

  std::string path_;
  bool held_ = false;
};

// Attaches spoolFile to the receiver's .flo with binkd's delete-after-send mark, dropping any
// older file of ours with the same name prefix still waiting there (it is superseded).
bool Attach(const LeagueSettings& s, const FtnAddress& to, const std::string& spoolFile, const std::string& prefix) {
  std::string base = OutboundBase(s, to);
  std::string dir = base.substr(0, base.rfind('/'));
  // The zone's outbound and a point's .pnt folder may not exist yet.
  std::string zoneDir = OutboundBase(s, FtnAddress{to.Zone, 0, 0, 0});
  zoneDir = zoneDir.substr(0, zoneDir.rfind('/'));
  if (!MakeDirectory(zoneDir) || !MakeDirectory(dir)) {
    LogEvent(LogLevel::Error, "league: cannot make the outbound " + dir);
    return false;
  }
  BusyFlag busy(base + ".bsy");
  if (!busy.Held()) return false;
  std::string flo = base + ".flo", old, kept;
  // A .flo that is there but cannot be read may hold the mailer's own mail: it is never
  // written over from an empty guess.
  FileStatus read = ReadRegularFile(flo, old);
  if (!read.Ok() && read.Error != ENOENT) {
    LogEvent(LogLevel::Error, "league: cannot read " + flo + ": " + ReadErrorText(read.Error) + "; the file waits in " +
                                  kLeagueSpoolDir + " for the next try");
    return false;
  }
  const std::string ours = CurrentDirectory() + "/" + kLeagueSpoolDir + "/" + prefix;
  size_t at = 0;
  while (at < old.size()) {
    size_t end = old.find('\n', at);
    std::string line = old.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
    at = end == std::string::npos ? old.size() : end + 1;
    std::string path = line;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    if (!path.empty() && (path[0] == '^' || path[0] == '#' || path[0] == '~')) path.erase(0, 1);
    if (path.starts_with(ours)) {
      unlink(path.c_str());  // superseded and not yet sent
      continue;
    }
    kept += line;
    if (!kept.empty() && kept.back() != '\n') kept += '\n';
  }
  kept += "^" + CurrentDirectory() + "/" + spoolFile + "\n";
  FileStatus st = ReplaceFile(flo, kept);
  if (!st.Ok()) LogEvent(LogLevel::Error, "league: cannot write " + flo + ": " + FileErrorText(st.Error));
  return st.Ok();
}

// Writes bytes as spool/name (temporary file and rename), so the mailer never sends half.
bool Spool(const std::string& name, const std::string& bytes) {
  if (!MakeDirectory(kLeagueSpoolDir)) return false;
  FileStatus st = ReplaceFile(std::string(kLeagueSpoolDir) + "/" + name, bytes);
  if (!st.Ok()) LogEvent(LogLevel::Error, "league: cannot write the packet: " + FileErrorText(st.Error));
  return st.Ok();
}

// The hub's league file queued for every member: one spooled copy per member (hard links of
// one file where the disk allows), since binkd deletes each once it is sent.
void QueueLeagueFile(const LeagueSettings& s, const LeagueFile& file) {
  std::string bytes = EncodeLeagueFile(file, s.Key);
  std::string first;  // the copy written; the others are links to it
  for (const LeagueBoardEntry& board : file.Boards) {
    if (board.Address == s.Self) continue;
    std::string prefix = "LNRT" + AddressPart(board.Address) + "_";
    std::string name = prefix + std::to_string(file.Sequence) + std::string(kTableExt);
    std::string path = std::string(kLeagueSpoolDir) + "/" + name;
    unlink(path.c_str());  // a copy of the same sequence left from an earlier try
    bool spooled = !first.empty() && link(first.c_str(), path.c_str()) == 0;
    if (!spooled && Spool(name, bytes)) {
      spooled = true;
      first = path;
    }
    if (spooled) Attach(s, board.Address, path, prefix);
  }
}

LeagueFile EmptyLeagueFile(const LeagueSettings& s, const std::string& month) {
  LeagueFile f;
  f.League = s.League;
  f.Hub = s.Hub;
  f.Month = month;
  return f;
}

// The hub's table, or a fresh one of this month.
LeagueFile HubTable(const LeagueSettings& s) {
  std::optional<LeagueTable> kept = ReadLeagueTable(kLeagueTableFile, s.Key);
  if (kept && kept->File.League == s.League && kept->File.Hub == s.Hub) return kept->File;
  return EmptyLeagueFile(s, NowMonth());
}

// A new month at the hub: last month's leader becomes the winner, the boards stay listed
// with no players until their first packet of the month.
void StartMonth(LeagueFile& f, const std::string& month) {
  std::vector<LeagueStanding> ranked = RankLeague(f);
  f.LastWinner = ranked.empty() ? LeagueWinner{}
                                : LeagueWinner{ranked[0].Player.Name, ranked[0].Board, ranked[0].Player.TotalPins};
  f.Month = month;
  for (LeagueBoardEntry& b : f.Boards) b.Players.clear();
}

// Merges a packet into the hub's table; gives why not when it is refused.
std::string MergePacket(const LeagueSettings& s, LeagueFile& f, const LeaguePacket& p, bool own) {
  if (p.League != s.League) return "another league (" + p.League + ")";
  if (!own && p.Address == s.Self) return "a packet in the hub's own name";
  if (p.Month > NowMonth()) return "a month still to come (" + p.Month + ")";
  if (p.Month < f.Month) return "another month (" + p.Month + ")";
  auto board = std::find_if(f.Boards.begin(), f.Boards.end(),
                            [&](const LeagueBoardEntry& b) { return b.Address == p.Address; });
  if (board != f.Boards.end() && p.Sequence <= board->Sequence)
    return "sequence " + std::to_string(p.Sequence) + " not above " + std::to_string(board->Sequence);
  if (board == f.Boards.end() && static_cast<int>(f.Boards.size()) >= kLeagueBoardsMax) return "the league is full";
  if (p.Month > f.Month) StartMonth(f, p.Month);
  if (board == f.Boards.end()) {
    f.Boards.push_back({p.Address, p.Board, 0, "", {}});
    board = f.Boards.end() - 1;
  }
  board->Name = p.Board;
  board->Sequence = p.Sequence;
  board->LastPacket = NowStamp();
  board->Players = p.Players;
  return {};
}

bool WriteHubTable(const LeagueSettings& s, LeagueFile& f) {
  ++f.Sequence;
  FileStatus st = ReplaceFile(kLeagueTableFile, EncodeLeagueFile(f, s.Key));
  if (!st.Ok()) {
    LogEvent(LogLevel::Error, "league: cannot write " + std::string(kLeagueTableFile) + ": " + FileErrorText(st.Error));
    return false;
  }
  QueueLeagueFile(s, f);
  return true;
}

// Makes this board's packet and sends it on (on the hub: merges it).
bool MakePacket(const LeagueSettings& s, ExchangeState& state, const std::string& month) {
  LeaguePacket p = BoardPacket(s, month, state.Sequence + 1);
  if (s.IsHub()) {
    SharedFileLock lock(kLeagueTableFile);
    if (lock.Abandoned()) return false;  // the door is ending: nothing is written unlocked
    LeagueFile f = HubTable(s);
    std::string refused = MergePacket(s, f, p, true);
    if (!refused.empty()) {
      LogEvent(LogLevel::Notice, "league: own packet not merged: " + refused);
      return false;
    }
    if (!WriteHubTable(s, f)) return false;
  } else {
    std::string prefix = "LNRP" + AddressPart(s.Self) + "_";
    std::string name = prefix + std::to_string(p.Sequence) + std::string(kPacketExt);
    if (!Spool(name, EncodeLeaguePacket(p, s.Key))) return false;
    if (!Attach(s, s.Hub, std::string(kLeagueSpoolDir) + "/" + name, prefix)) {
      unlink((std::string(kLeagueSpoolDir) + "/" + name).c_str());
      return false;
    }
  }
  state.Sequence = p.Sequence;
  state.Month = month;
  return true;
}

bool HasExtension(const std::string& name, std::string_view ext) {
  if (name.size() <= ext.size()) return false;
  for (size_t i = 0; i < ext.size(); ++i)
    if (UpperAscii(name[name.size() - ext.size() + i]) != ext[i]) return false;
  return true;
}

// Names of the regular files in dir with the extension (no path from a file's contents is
// ever used: only names the directory itself lists, and no folders).
std::vector<std::string> FilesWith(const std::string& dir, std::string_view ext) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.empty() || name[0] == '.' || !HasExtension(name, ext)) continue;
    struct stat st {};
    if (lstat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

void MoveToBad(const LeagueSettings& s, const std::string& name, const std::string& why) {
  std::string bad = s.InDir + "/bad";
  MakeDirectory(bad);
  std::string to = bad + "/" + name;
  for (int n = 1; access(to.c_str(), F_OK) == 0 && n < 1000; ++n) to = bad + "/" + name + "." + std::to_string(n);
  if (rename((s.InDir + "/" + name).c_str(), to.c_str()) != 0) unlink((s.InDir + "/" + name).c_str());
  LogEvent(LogLevel::Notice, "league: " + name + " refused (" + why + "), moved to bad/");
}

struct Arrived {
  std::string Name, Bytes;
};
std::vector<Arrived> ReadArrived(const LeagueSettings& s, const std::vector<std::string>& names, size_t maxBytes) {
  std::vector<Arrived> out;
  for (const std::string& name : names) {
    std::string path = s.InDir + "/" + name;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) continue;  // another node took it
    if (static_cast<size_t>(st.st_size) > maxBytes) {
      MoveToBad(s, name, "too large");
      continue;
    }
    Arrived a{name, {}};
    if (!ReadRegularFile(path, a.Bytes).Ok()) continue;
    out.push_back(std::move(a));
  }
  return out;
}

int ImportAtHub(const LeagueSettings& s) {
  for (const std::string& name : FilesWith(s.InDir, kTableExt)) MoveToBad(s, name, "a league file sent to the hub");
  if (FilesWith(s.InDir, kPacketExt).empty()) return 0;
  SharedFileLock lock(kLeagueTableFile);
  if (lock.Abandoned()) return 0;
  std::vector<Arrived> arrived = ReadArrived(s, FilesWith(s.InDir, kPacketExt), kPacketBytesMax);
  struct Taken {
    std::string Name;
    LeaguePacket Packet;
  };
  std::vector<Taken> packets;
  for (Arrived& a : arrived) {
    LeagueRead<LeaguePacket> r = DecodeLeaguePacket(a.Bytes, s.Key);
    if (!r.Value)
      MoveToBad(s, a.Name, r.Error);
    else
      packets.push_back({a.Name, std::move(*r.Value)});
  }
  std::stable_sort(packets.begin(), packets.end(), [](const Taken& a, const Taken& b) {
    return a.Packet.Month != b.Packet.Month ? a.Packet.Month < b.Packet.Month : a.Packet.Sequence < b.Packet.Sequence;
  });
  LeagueFile f = HubTable(s);
  int taken = 0;
  for (const Taken& t : packets) {
    std::string refused = MergePacket(s, f, t.Packet, false);
    if (!refused.empty()) {
      MoveToBad(s, t.Name, refused);
      continue;
    }
    unlink((s.InDir + "/" + t.Name).c_str());
    ++taken;
  }
  if (taken > 0) WriteHubTable(s, f);
  return taken;
}

int ImportAtMember(const LeagueSettings& s) {
  for (const std::string& name : FilesWith(s.InDir, kPacketExt)) MoveToBad(s, name, "a packet sent to a member");
  if (FilesWith(s.InDir, kTableExt).empty()) return 0;
  SharedFileLock lock(kLeagueTableFile);
  if (lock.Abandoned()) return 0;
  std::vector<Arrived> arrived = ReadArrived(s, FilesWith(s.InDir, kTableExt), kTableBytesMax);
  std::string keptBytes;
  FileStatus keptRead = ReadRegularFile(kLeagueTableFile, keptBytes);
  if (!keptRead.Ok() && keptRead.Error != ENOENT) {
    // Taking a file now could put an older table over the kept one: everything waits.
    LogEvent(LogLevel::Error,
             "league: cannot read " + std::string(kLeagueTableFile) + ": " + ReadErrorText(keptRead.Error));
    return 0;
  }
  std::optional<LeagueFileHead> kept = ReadLeagueFileHead(keptBytes, s.Key);
  uint64_t keptSeq = kept ? kept->Sequence : 0;
  std::string keptMonth = kept ? kept->Month : "";
  const std::string now = NowMonth();
  int taken = 0;
  // In sequence order, so a newer file that came in the same poll wins over an older one.
  struct Good {
    LeagueFile File;
    std::string Name, Bytes;
  };
  std::vector<Good> good;
  for (Arrived& a : arrived) {
    LeagueRead<LeagueFile> r = DecodeLeagueFile(a.Bytes, s.Key);
    std::string refused = r.Error;
    if (r.Value) {
      const LeagueFile& f = *r.Value;
      if (f.League != s.League)
        refused = "another league (" + f.League + ")";
      else if (f.Hub != s.Hub)
        refused = "not from this board's hub";
      else if (f.Month > now)
        refused = "a month still to come (" + f.Month + ")";
      else if (f.Month < keptMonth)
        refused = "another month (" + f.Month + ")";
    }
    if (!refused.empty()) {
      MoveToBad(s, a.Name, refused);
      continue;
    }
    good.push_back({std::move(*r.Value), a.Name, std::move(a.Bytes)});
  }
  std::stable_sort(good.begin(), good.end(),
                   [](const Good& a, const Good& b) { return a.File.Sequence < b.File.Sequence; });
  for (const Good& g : good) {
    if (g.File.Sequence <= keptSeq || g.File.Month < keptMonth) {
      MoveToBad(s, g.Name, "sequence " + std::to_string(g.File.Sequence) + " not above " + std::to_string(keptSeq));
      continue;
    }
    FileStatus st = ReplaceFile(kLeagueTableFile, g.Bytes);
    if (!st.Ok()) {
      LogEvent(LogLevel::Error, "league: cannot keep the league table: " + FileErrorText(st.Error));
      break;  // left in the inbound for the next try
    }
    keptSeq = g.File.Sequence;
    keptMonth = g.File.Month;
    unlink((s.InDir + "/" + g.Name).c_str());
    ++taken;
  }
  return taken;
}

bool LeagueExportLocked(const LeagueSettings& s, ExportReason reason) {
  if (reason == ExportReason::AfterGame) MarkPending();  // first: whoever exports next sends this game
  const int64_t now = EpochOf(DoorClock().Now());
  const std::string month = NowMonth();
  auto gapPassed = [&](const ExchangeState& st) { return now - st.Exported >= kExportGapSeconds || now < st.Exported; };
  const bool eventRun = reason == ExportReason::Event;
  // Within the minute nothing is made: a look at the state without any lock is enough.
  if (!eventRun && !gapPassed(ReadState())) return false;
  ExportLock lock(eventRun ? kEventLockWaitMs : 0);
  if (!lock.Held()) return false;  // another node is making the packet right now
  ExchangeState state = ReadState();
  bool make = false;
  switch (reason) {
    case ExportReason::AfterGame: make = gapPassed(state); break;
    case ExportReason::Pending: make = IsPending() && gapPassed(state); break;
    case ExportReason::Event: make = IsPending() || state.Month != month; break;
  }
  if (!make) return false;
  // Cleared before the player file is read: a game saved from here on marks it again.
  unlink(kPendingFlag);
  if (!MakePacket(s, state, month)) {
    MarkPending();
    return false;
  }
  state.Exported = now;
  WriteState(state);
  return true;
}

std::optional<LeagueSettings> RunSettings() {
  if (Config().League.empty()) return std::nullopt;
  std::string problem;
  std::optional<LeagueSettings> s = LeagueSettingsFrom(Config(), &problem);
  static bool told = false;
  if (!s && !told) {
    told = true;
    LogEvent(LogLevel::Error, "league: " + problem + "; no league exchange");
  }
  return s;
}

}  // namespace

std::string MonthText(int year, int month) { return std::to_string(year) + "-" + Two(month); }

std::optional<LeagueSettings> LeagueSettingsFrom(const DoorConfig& c, std::string* problem) {
  auto fail = [&](const std::string& why) -> std::optional<LeagueSettings> {
    if (problem) *problem = why;
    return std::nullopt;
  };
  if (c.League.empty()) return fail("no league set");
  LeagueSettings s;
  s.League = LeagueText(c.League, kLeagueNameMax);
  s.Board = LeagueText(c.LeagueBoard.empty() ? c.BbsName : c.LeagueBoard, kBoardNameMax);
  if (s.League.empty()) return fail("LEAGUE is no name");
  if (s.Board.empty()) return fail("LEAGUEBOARD is no name");
  auto self = ParseFtnAddress(c.LeagueAddr);
  if (!self) return fail("LEAGUEADDR is no address (zone:net/node[.point])");
  auto hub = ParseFtnAddress(c.LeagueHub.empty() ? c.LeagueAddr : c.LeagueHub);
  if (!hub) return fail("LEAGUEHUB is no address (zone:net/node[.point])");
  if (c.LeagueKey.empty()) return fail("LEAGUEKEY is not set");
  if (c.LeagueOut.empty() || c.LeagueIn.empty())
    return fail("LEAGUEOUT and LEAGUEIN must name the mailer's directories");
  s.Self = *self;
  s.Hub = *hub;
  s.Key = c.LeagueKey;
  s.OutDir = c.LeagueOut;
  s.InDir = c.LeagueIn;
  while (s.OutDir.size() > 1 && s.OutDir.back() == '/') s.OutDir.pop_back();
  while (s.InDir.size() > 1 && s.InDir.back() == '/') s.InDir.pop_back();
  return s;
}

std::string OutboundBase(const LeagueSettings& s, const FtnAddress& to) {
  std::string dir = s.OutDir;
  if (to.Zone != s.Self.Zone) dir += "." + Hex(to.Zone, 3);
  std::string node = Hex(to.Net, 4) + Hex(to.Node, 4);
  if (to.Point != 0) return dir + "/" + node + ".pnt/" + Hex(to.Point, 8);
  return dir + "/" + node;
}

bool LeagueExport(const LeagueSettings& s, ExportReason reason) { return LeagueExportLocked(s, reason); }

void LeagueExportClosing(const LeagueSettings& s, int year, int month) {
  ExportLock lock(kEventLockWaitMs);
  if (!lock.Held()) return;
  ExchangeState state = ReadState();
  unlink(kPendingFlag);
  if (!MakePacket(s, state, MonthText(year, month))) return;
  state.Exported = EpochOf(DoorClock().Now());
  WriteState(state);
}

int LeagueImport(const LeagueSettings& s) { return s.IsHub() ? ImportAtHub(s) : ImportAtMember(s); }

void LeagueAtStartup() {
  auto s = RunSettings();
  if (!s) return;
  LeagueImport(*s);
  LeagueExport(*s, ExportReason::Pending);
}

void LeagueAfterGame() {
  if (auto s = RunSettings()) LeagueExport(*s, ExportReason::AfterGame);
}

void LeagueAtMonthEnd(int year, int month) {
  Patience patience;  // the month's last packet is worth a moment
  if (auto s = RunSettings()) LeagueExportClosing(*s, year, month);
}

int RunLeagueEvent() {
  ReadControlFile("LNROLL.CTL");
  if (Config().League.empty()) {
    LogEvent(LogLevel::Notice, "league: no LEAGUE in the control file; nothing to do");
    return 0;
  }
  auto s = RunSettings();
  if (!s) return 1;
  Patience patience;
  int taken = LeagueImport(*s);
  bool sent = LeagueExport(*s, ExportReason::Event);
  LogEvent(LogLevel::Info, "league: " + std::to_string(taken) + " file(s) taken, " +
                               (sent ? std::string("packet sent") : std::string("nothing to send")));
  return 0;
}

}  // namespace lnr
