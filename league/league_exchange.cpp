#include "league/league_exchange.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "door/clock.h"
#include "door/control_file.h"
#include "door/file_lookup.h"
#include "door/local/ascii.h"
#include "door/platform/directory.h"
#include "door/platform/files.h"
#include "door/platform/lock.h"
#include "door/platform/process.h"
#include "door/platform/time.h"
#include "door/sysop_log.h"
#include "files/shared_file.h"
#include "league/league_games.h"
#include "league/league_members.h"
#include "league/league_table.h"
#include "players/player_file.h"
#include "players/replay_file.h"
#include "players/winners.h"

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
// The hub keeps last month's table open for late packets through the new month's first days.
constexpr int kGraceDays = 3;
constexpr char kLastMonthFile[] = "LGLAST.DAT";  // the hub's: last month's table, in the grace
constexpr char kQueuedFile[] = "LGQUEUE.DAT";    // the hub's: the league file queued for each member

// This board's exchange state: the last sequence used, when the last packet was made and the
// month of the last packet.  A saved game that still waits to be sent is marked by a flag file
// of its own (LGPEND.FLG), which a node sets without any lock.
struct ExchangeState {
  uint64_t sequence = 0;
  int64_t exported = 0;
  std::string month;
};

constexpr char kPendingFlag[] = "LGPEND.FLG";
constexpr char kExportLockFile[] = "LGEXPORT.LCK";
constexpr int kEventLockWaitMs = 5000;

void MarkPending() {
  int error = 0;
  File flag = OpenToWrite(kPendingFlag, kOpenWrite, 0664, error);
}
bool IsPending() { return PathExists(kPendingFlag); }

// The lock of the one node making a packet.  After a game it is only tried: a node that finds
// it held leaves its game to the packet being made or, failing that, to the next (its flag is
// set), so nodes finishing at once never queue up behind each other.
class ExportLock {
 public:
  explicit ExportLock(int waitMs) {
    int error = 0;
    file_ = OpenToWrite(kExportLockFile, kOpenReadWrite, 0664, error);
    if (!file_.Valid()) return;
    for (int waited = 0;; waited += 10) {
      const int tried = TryLock(file_, LockKind::Exclusive);
      if (tried == 0) {
        held_ = true;
        return;
      }
      if (tried != EAGAIN || waited >= waitMs) return;
      DoorClock().SleepMs(10);
    }
  }
  ~ExportLock() {
    if (held_) Unlock(file_);
  }
  ExportLock(const ExportLock&) = delete;
  ExportLock& operator=(const ExportLock&) = delete;
  bool Held() const { return held_; }

 private:
  File file_;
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

int64_t NowSeconds() { return EpochOf(DoorClock().Now()); }

// The month before and after "YYYY-MM".
std::string MonthStep(const std::string& month, int step) {
  int y = std::atoi(month.substr(0, 4).c_str()), m = std::atoi(month.substr(5, 2).c_str()) + step;
  if (m < 1) {
    m = 12;
    --y;
  } else if (m > 12) {
    m = 1;
    ++y;
  }
  return MonthText(y, m);
}

// The month the player file's games are of: the month it was last written in, or this one
// (a file dated ahead of the clock counts as this month's; no file: this month, no games).
std::string PlayerFileMonth() {
  const std::string now = NowMonth();
  time_t written = DoorClock().FileMTime(kPlayerFile);
  if (written == 0) return now;
  struct tm t {};
  LocalTime(written, t);
  return std::min(now, MonthText(t.tm_year + 1900, t.tm_mon + 1));
}

ExchangeState ReadState() {
  ExchangeState s;
  std::string text;
  if (!ReadRegularFile(kLeagueStateFile, text).Ok()) return s;
  unsigned long long seq = 0;
  long long exported = 0;
  char month[8] = {};
  if (std::sscanf(text.c_str(), "SEQUENCE %llu EXPORTED %lld MONTH %7s", &seq, &exported, month) >= 2) {
    s.sequence = seq;
    s.exported = exported;
    s.month = month;
  }
  return s;
}

void WriteState(const ExchangeState& s) {
  std::string text = "SEQUENCE " + std::to_string(s.sequence) + "\r\nEXPORTED " + std::to_string(s.exported) +
                     "\r\nMONTH " + s.month + "\r\n";
  FileStatus st = ReplaceFile(kLeagueStateFile, text);
  if (!st.Ok())
    LogEvent(LogLevel::Error, "league: cannot write " + std::string(kLeagueStateFile) + ": " + FileErrorText(st.error));
}

std::string Hex(int value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*x", width, value);
  return buf;
}

std::string AddressPart(const FtnAddress& a) {
  return std::to_string(a.zone) + "_" + std::to_string(a.net) + "_" + std::to_string(a.node) + "_" +
         std::to_string(a.point);
}

// errno is the failure's for the caller's report.
bool MakeDirectoryOf(const std::string& path) {
  const int error = MakeDirectory(path, 0775);
  errno = error;
  return error == 0 || error == EEXIST;
}

// A hub reads games when it is this board or has sent a games section (a hub of the release
// before refuses a packet that holds one).
bool HubReadsGames(const LeagueSettings& s) { return s.IsHub() || PathExists(kLeagueGamesFile); }

// The packet of this board's player file: its first 100 players by total pins with pins, and
// its best game of the month for a hub that reads games.
LeaguePacket BoardPacket(const LeagueSettings& s, const std::string& month, uint64_t sequence) {
  LeaguePacket p;
  p.league = s.league;
  p.board = s.board;
  p.address = s.self;
  p.month = month;
  p.sequence = sequence;
  if (month != PlayerFileMonth()) return p;  // the file holds another month's games
  StandingsTable table;
  int count = 0;
  if (!ReadStandingsTable(table, count).Ok()) return p;
  SortStandings(table, StandingsField::TotalPins);
  for (int slot = 1; slot <= table.Slots() && static_cast<int>(p.players.size()) < kPacketPlayersMax; ++slot) {
    const PlayerRecord& r = table[static_cast<size_t>(slot)];
    if (r.TotalPins <= 0) continue;
    LeaguePlayer lp;
    lp.Name = WholeStandingsName(r, Config().AliasAllowed);
    lp.LastPlayed = r.LastPlayed;
    lp.TotalPins = r.TotalPins;
    lp.HighGame = r.HighGame;
    lp.Average = r.Average;
    lp.Games = r.Games;
    lp.Strikes = r.Strikes;
    lp.Spares = r.Spares;
    lp.Gutters = r.Gutters;
    lp.Balls = r.Balls;
    p.players.push_back(std::move(lp));
  }
  if (HubReadsGames(s))
    p.game = BestGameToSend(ReadReplays(), std::atoi(month.substr(0, 4).c_str()),
                            std::atoi(month.substr(5, 2).c_str()));
  return p;
}

// A flag whose writer (mailers put their process id in it) is no longer running was left
// by a crash: it is taken away, as the mailer's own stale-flag rule would.
// A process that has ended but is not yet reaped (a zombie) counts as gone.
bool TakeAwayDeadFlag(const std::string& path) {
  std::string text;
  if (!ReadRegularFile(path, text).Ok()) return false;
  long pid = std::strtol(text.c_str(), nullptr, 10);
  if (pid <= 0 || ProcessAlive(pid)) return false;
  LogEvent(LogLevel::Notice, "league: " + path + " was left by process " + std::to_string(pid) + ", which is gone");
  return RemoveFile(path) == 0;
}

// Holds a receiver's .bsy file (created exclusively, as every BSO mailer does) while the
// door changes its .flo.  The mailer holds it during a session with that node (busyTries).
class BusyFlag {
 public:
  explicit BusyFlag(std::string path) : path_(std::move(path)) {
    bool cleared = false;
    for (int i = 0; i < busyTries; ++i) {
      if (i > 0) DoorClock().SleepMs(50);
      int error = 0;
      File flag = OpenFile(path_, kOpenWrite | kOpenCreate | kOpenExclusive, 0664, error);
      if (flag.Valid()) {
        const std::string pid = std::to_string(ProcessId()) + "\n";
        WriteSome(flag, pid, error);
        held_ = true;
        return;
      }
      if (error != EEXIST) {
        LogEvent(LogLevel::Error, "league: cannot make " + path_ + ": " + FileErrorText(error));
        return;
      }
      if (!cleared && LeftByTheDead()) {
        cleared = true;
        --i;  // taken away: try again at once
      }
    }
  }
  ~BusyFlag() {
    if (held_) RemoveFile(path_);
  }
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;
  bool Held() const { return held_; }

 private:
  bool LeftByTheDead() { return TakeAwayDeadFlag(path_); }

  std::string path_;
  bool held_ = false;
};

bool HasExtension(const std::string& name, std::string_view ext) {
  if (name.size() <= ext.size()) return false;
  for (size_t i = 0; i < ext.size(); ++i)
    if (UpperAscii(name[name.size() - ext.size() + i]) != ext[i]) return false;
  return true;
}

// Names of the regular files in dir that pass keep (no path from a file's contents is ever
// used: only names the directory itself lists, and no folders).  Names starting with "." are
// the mailer's or the system's, never ours.  A listing that fails part-way is logged and gives
// none: this run takes nothing from it, the next one tries again.
template <typename Keep>
std::vector<std::string> FilesIn(const std::string& dir, Keep keep) {
  std::vector<std::string> names;
  DirectoryListing d(dir);
  if (!d.Opened()) return names;
  int listError = 0;
  std::string name;
  while (d.Next(name, listError)) {
    if (name.empty() || name[0] == '.' || !keep(name)) continue;
    FileInfo st;
    if (StatName(dir + "/" + name, st) == 0 && st.kind == FileKind::Regular) names.push_back(name);
  }
  if (listError) {
    LogEvent(LogLevel::Error, "league: cannot list " + dir + ": " + FileErrorText(listError));
    return {};
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> FilesWith(const std::string& dir, std::string_view ext) {
  return FilesIn(dir, [&](const std::string& name) { return HasExtension(name, ext); });
}

std::vector<std::string> FilesStartingWith(const std::string& dir, const std::string& prefix) {
  return FilesIn(dir, [&](const std::string& name) { return name.starts_with(prefix); });
}

std::string SpoolPath(const std::string& name) { return std::string(kLeagueSpoolDir) + "/" + name; }

// The path after a .flo line's mark.
std::string FloPath(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (!line.empty() && (line[0] == '^' || line[0] == '#' || line[0] == '~')) line.erase(0, 1);
  return line;
}

// Removes the spool files for a receiver (names starting with `receiver`) that the text of its
// .flo does not list.
void SweepSent(const std::string& receiver, const std::string& flo) {
  const std::string spool = CurrentDirectory() + "/" + kLeagueSpoolDir + "/";
  for (const std::string& name : FilesStartingWith(kLeagueSpoolDir, receiver))
    if (flo.find(spool + name + "\n") == std::string::npos) RemoveFile(SpoolPath(name));
}

// The mailer rewrites a .flo after its session: in an outbound its group may write (binkd's
// user and the door's sharing a group, as the guide sets it up on Debian) the .flo gets that
// group and its write, whatever the door's umask.
void ShareWithMailer(const std::string& dir, const std::string& flo) { ShareWithDirectoryGroup(dir, flo); }

// Attaches spoolFile to the receiver's .flo with binkd's delete-after-send mark.  A file of
// ours whose name starts with `replaces` still waiting there is superseded and dropped; a
// spool file for this receiver (name starting with `receiver`) that the .flo no longer lists
// has been sent and is removed, for a mailer that may not delete in the game directory.
bool Attach(const LeagueSettings& s, const FtnAddress& to, const std::string& spoolFile, const std::string& replaces,
            const std::string& receiver) {
  std::string base = OutboundBase(s, to);
  std::string dir = base.substr(0, base.rfind('/'));
  // The zone's outbound and a point's .pnt folder may not exist yet.
  std::string zoneDir = OutboundBase(s, FtnAddress{to.zone, 0, 0, 0});
  zoneDir = zoneDir.substr(0, zoneDir.rfind('/'));
  for (const std::string& d : {zoneDir, dir}) {
    if (!MakeDirectoryOf(d)) {
      LogEvent(LogLevel::Error, "league: cannot make the outbound " + d + ": " + FileErrorText(errno));
      return false;
    }
  }
  BusyFlag busy(base + ".bsy");
  if (!busy.Held()) return false;
  std::string flo = base + ".flo", old, kept;
  // A .flo that is there but cannot be read may hold the mailer's own mail: it is never
  // written over from an empty guess.  Nor is one that is no plain file: the outbound is the
  // mailer's ground, and a link there is never read or written through.
  FileInfo was;
  FileStatus read = StatName(flo, was) == 0 && was.kind != FileKind::Regular ? FileStatus{kNotRegularFile}
                                                                             : ReadRegularFile(flo, old);
  if (!read.Ok() && read.error != ENOENT) {
    LogEvent(LogLevel::Error, "league: cannot read " + flo + ": " + ReadErrorText(read.error) + "; the file waits in " +
                                  kLeagueSpoolDir + " for the next try");
    return false;
  }
  const unsigned mode = read.Ok() ? was.mode : DefaultFileMode();
  const std::string spool = CurrentDirectory() + "/" + kLeagueSpoolDir + "/";
  size_t at = 0;
  while (at < old.size()) {
    size_t end = old.find('\n', at);
    std::string line = old.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
    at = end == std::string::npos ? old.size() : end + 1;
    std::string path = FloPath(line);
    if (path.starts_with(spool + replaces)) {
      RemoveFile(path);  // superseded and not yet sent
      continue;
    }
    kept += line;
    if (!kept.empty() && kept.back() != '\n') kept += '\n';
  }
  const std::string attached = CurrentDirectory() + "/" + spoolFile;
  kept += "^" + attached + "\n";
  FileStatus st = ReplaceAtName(flo, kept, mode);
  if (!st.Ok()) {
    LogEvent(LogLevel::Error, "league: cannot write " + flo + ": " + FileErrorText(st.error));
    return false;
  }
  SyncDirectoryOf(flo);
  ShareWithMailer(dir, flo);
  SweepSent(receiver, kept);
  return true;
}

// Between sessions (under the receiver's .bsy) the spool files of a receiver its .flo no
// longer lists: sent, but left by a mailer that may not delete in the game directory.
void SweepSentTo(const LeagueSettings& s, const FtnAddress& to, const std::string& receiver) {
  if (FilesStartingWith(kLeagueSpoolDir, receiver).empty()) return;
  std::string base = OutboundBase(s, to), flo;
  BusyFlag busy(base + ".bsy");
  if (!busy.Held()) return;
  FileInfo was;
  if (StatName(base + ".flo", was) == 0 && was.kind != FileKind::Regular) return;
  FileStatus read = ReadRegularFile(base + ".flo", flo);
  if (!read.Ok() && read.error != ENOENT) return;
  SweepSent(receiver, flo);
}

// Writes bytes as spool/name (temporary file and rename), so the mailer never sends half.
bool Spool(const std::string& name, const std::string& bytes) {
  if (!MakeDirectoryOf(kLeagueSpoolDir)) {
    LogEvent(LogLevel::Error, "league: cannot make " + std::string(kLeagueSpoolDir) + ": " + FileErrorText(errno));
    return false;
  }
  FileStatus st = ReplaceFile(SpoolPath(name), bytes);
  if (!st.Ok()) LogEvent(LogLevel::Error, "league: cannot write " + SpoolPath(name) + ": " + FileErrorText(st.error));
  return st.Ok();
}

// --- The hub ---

LeagueFile EmptyLeagueFile(const LeagueSettings& s, const std::string& month) {
  LeagueFile f;
  f.league = s.league;
  f.hub = s.hub;
  f.month = month;
  f.gamesSection = true;
  return f;
}

LeagueSigner HubSigner(const LeagueSettings& s) { return {s.self, s.key}; }

// What the hub holds while it merges: this month's table, last month's while the grace
// lasts, the members list and which league file each member has been queued.
struct Hub {
  LeagueFile table;
  std::optional<LeagueFile> last;
  std::vector<LeagueMember> members;
  std::vector<std::pair<FtnAddress, uint64_t>> queued;
  bool changed = false;
};

std::optional<LeagueFile> ReadHubFile(const LeagueSettings& s, const char* path) {
  std::optional<LeagueTable> kept = ReadLeagueTable(path, HubSigner(s));
  if (kept && kept->file.league == s.league && kept->file.hub == s.hub) return kept->file;
  return std::nullopt;
}

std::vector<std::pair<FtnAddress, uint64_t>> ReadQueued() {
  std::vector<std::pair<FtnAddress, uint64_t>> out;
  std::string text;
  if (!ReadRegularFile(kQueuedFile, text).Ok()) return out;
  size_t at = 0;
  while (at < text.size() && out.size() < static_cast<size_t>(kLeagueBoardsMax)) {
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    size_t blank = line.find(' ');
    auto address = ParseFtnAddress(line.substr(0, blank));
    if (address && blank != std::string::npos)
      out.push_back({*address, std::strtoull(line.c_str() + blank + 1, nullptr, 10)});
  }
  return out;
}

uint64_t& QueuedFor(Hub& h, const FtnAddress& a) {
  for (auto& q : h.queued)
    if (q.first == a) return q.second;
  h.queued.push_back({a, 0});
  return h.queued.back().second;
}

LeagueWinner Leader(const LeagueFile& f) {
  std::vector<LeagueStanding> ranked = RankLeague(f);
  if (ranked.empty()) return {};
  return {ranked[0].player.Name, ranked[0].board, ranked[0].player.TotalPins};
}

bool InGrace(const Hub& h) {
  DateTime now = DoorClock().Now();
  return h.last && h.table.month == NowMonth() && now.day <= kGraceDays;
}

// The hub's clock has turned the month: this table becomes last month's (open for late
// packets through the grace), the boards stay listed with no players.
void TurnMonth(const LeagueSettings& s, Hub& h) {
  const std::string now = NowMonth();
  if (h.table.month >= now) return;
  if (h.table.month == MonthStep(now, -1))
    h.last = h.table;
  else
    h.last.reset();
  LeagueFile fresh = EmptyLeagueFile(s, now);
  fresh.sequence = h.table.sequence;
  fresh.boards = h.table.boards;
  for (LeagueBoardEntry& b : fresh.boards) b.players.clear();
  fresh.lastWinner = h.last ? Leader(*h.last) : LeagueWinner{};
  h.table = std::move(fresh);
  h.changed = true;
}

// The grace is over: last month's winner is decided and goes out with the next league file.
void EndGrace(Hub& h) {
  if (!h.last || InGrace(h)) return;
  h.table.lastWinner = Leader(*h.last);
  h.last.reset();  // LGLAST.DAT goes once the table with the winner is written
  h.changed = true;
}

// Merges a packet into a table; gives why not when it is refused.  The board's name is the
// hub's (its own, or the members list's), never the packet's.
std::string MergeInto(const LeagueSettings& s, LeagueFile& f, const LeaguePacket& p, const std::string& name) {
  if (p.league != s.league) return "another league (" + p.league + ")";
  if (SequenceTooFarAhead(p.sequence, NowSeconds()))
    return "sequence " + std::to_string(p.sequence) + " too far ahead of this board's clock";
  auto board = std::find_if(f.boards.begin(), f.boards.end(),
                            [&](const LeagueBoardEntry& b) { return b.address == p.address; });
  if (board != f.boards.end() && p.sequence <= board->sequence)
    return "sequence " + std::to_string(p.sequence) + " not above " + std::to_string(board->sequence);
  if (board == f.boards.end() && static_cast<int>(f.boards.size()) >= kLeagueBoardsMax) return "the league is full";
  if (board == f.boards.end()) {
    f.boards.push_back({p.address, name, 0, "", {}});
    board = f.boards.end() - 1;
  }
  board->Name = name;
  board->sequence = p.sequence;
  board->lastPacket = NowStamp();
  board->players = p.players;
  // The packet is the board's whole month: its game replaces the one held, or none does.
  std::erase_if(f.Games, [&](const LeagueGame& g) { return g.address == p.address; });
  std::string why;
  if (!p.game.empty() && TakeLeagueGame(p.game, f.month, &why)) {
    f.Games.push_back({p.address, name, p.game});
    CapLeagueGames(f.Games);
  } else if (!p.game.empty()) {
    LogEvent(LogLevel::Notice, "league: the best game of " + FtnAddressText(p.address) + " left out (" + why + ")");
  }
  return {};
}

// What becomes of a packet at the hub: merged into this month, into last month's (in the
// grace), left in the inbound (next month's, from a member whose clock is ahead), or refused.
enum class Fate { Merged, Wait, Refused };
Fate MergePacket(const LeagueSettings& s, Hub& h, const LeaguePacket& p, const std::string& name, std::string& why) {
  if (p.month == h.table.month) {
    why = MergeInto(s, h.table, p, name);
  } else if (h.last && p.month == h.last->month && InGrace(h)) {
    why = MergeInto(s, *h.last, p, name);
    if (why.empty()) h.table.lastWinner = Leader(*h.last);
  } else if (p.month == MonthStep(h.table.month, 1) && h.table.month == NowMonth()) {
    return Fate::Wait;
  } else {
    why = p.month > h.table.month ? "a month still to come (" + p.month + ")" : "another month (" + p.month + ")";
  }
  if (!why.empty()) return Fate::Refused;
  h.changed = true;
  return Fate::Merged;
}

std::vector<LeagueSigner> Signers(const LeagueSettings& s, const Hub& h) {
  std::vector<LeagueSigner> signers{HubSigner(s)};
  for (const LeagueMember& m : h.members)
    if (m.address != s.self) signers.push_back({m.address, m.key});
  return signers;
}

// The boards the league lists: the hub and its members, by the names the hub gives them.
void NameBoards(const LeagueSettings& s, Hub& h, LeagueFile& f) {
  std::erase_if(f.boards, [&](LeagueBoardEntry& b) {
    if (b.address == s.self) {
      b.Name = s.board;
      return false;
    }
    const LeagueMember* m = FindLeagueMember(h.members, b.address);
    if (m) b.Name = m->Name;
    return m == nullptr;
  });
  std::erase_if(f.Games, [&](LeagueGame& g) {
    auto board = std::find_if(f.boards.begin(), f.boards.end(),
                              [&](const LeagueBoardEntry& b) { return b.address == g.address; });
    if (board != f.boards.end()) g.board = board->Name;
    return board == f.boards.end();
  });
}

bool WriteHub(const LeagueSettings& s, Hub& h) {
  NameBoards(s, h, h.table);
  h.table.sequence = NextLeagueSequence(h.table.sequence, NowSeconds());
  FileStatus st = ReplaceFile(kLeagueTableFile, EncodeLeagueFile(h.table, Signers(s, h)));
  if (st.Ok() && h.last) st = ReplaceFile(kLastMonthFile, EncodeLeagueFile(*h.last, {HubSigner(s)}));
  if (!st.Ok()) {
    LogEvent(LogLevel::Error, "league: cannot write " + std::string(kLeagueTableFile) + ": " + FileErrorText(st.error));
    return false;
  }
  WriteLeagueGamesFile(LeagueGames{h.table.month, h.table.sequence, h.table.Games}, HubSigner(s));
  return true;
}

// The latest league file queued for every member that has not had it: one spooled copy per
// member (links of one file where the disk allows), since binkd deletes each once sent.  A
// member whose queueing failed (its mailer in a session, an outbound it may not write) is
// queued at the next run.
void QueueForMembers(const LeagueSettings& s, Hub& h) {
  std::string bytes, first;
  bool changed = false;
  for (const LeagueMember& m : h.members) {
    if (m.address == s.self) continue;
    uint64_t& queued = QueuedFor(h, m.address);
    if (queued >= h.table.sequence) continue;
    if (bytes.empty()) bytes = EncodeLeagueFile(h.table, Signers(s, h));
    std::string prefix = "LNRT" + AddressPart(m.address) + "_";
    std::string name = prefix + std::to_string(h.table.sequence) + std::string(kTableExt);
    RemoveFile(SpoolPath(name));  // a copy of the same sequence left from an earlier try
    bool spooled = !first.empty() && MakeHardLink(first, SpoolPath(name)) == 0;
    if (!spooled && Spool(name, bytes)) {
      spooled = true;
      first = SpoolPath(name);
    }
    if (spooled && Attach(s, m.address, SpoolPath(name), prefix, prefix)) {
      queued = h.table.sequence;
      changed = true;
    }
  }
  if (!changed) return;
  std::string text;
  for (const auto& [address, seq] : h.queued)
    if (FindLeagueMember(h.members, address)) text += FtnAddressText(address) + " " + std::to_string(seq) + "\r\n";
  FileStatus st = ReplaceFile(kQueuedFile, text);
  if (!st.Ok())
    LogEvent(LogLevel::Error, "league: cannot write " + std::string(kQueuedFile) + ": " + FileErrorText(st.error));
}

// The hub's state, read under the table's lock; nothing when the members list cannot be read.
std::optional<Hub> LoadHub(const LeagueSettings& s) {
  std::string problem;
  std::vector<std::string> leftOut;
  std::optional<std::vector<LeagueMember>> members = ReadLeagueMembers(kLeagueMembersFile, &problem, &leftOut);
  if (!members) {
    LogEvent(LogLevel::Error, "league: " + problem + "; nothing is merged");
    return std::nullopt;
  }
  for (const std::string& why : leftOut) LogEvent(LogLevel::Error, "league: " + why + "; that member is left out");
  // A table that is there but cannot be read now is never rebuilt over (one that does not
  // verify, as after a change of the hub's key or version, is).
  for (const char* kept : {kLeagueTableFile, kLastMonthFile}) {
    int error = 0;
    File f = OpenRegularFile(kept, error);
    if (error != 0 && error != ENOENT) {
      LogEvent(LogLevel::Error,
               "league: cannot read " + std::string(kept) + ": " + ReadErrorText(error) + "; nothing is merged");
      return std::nullopt;
    }
  }
  Hub h;
  h.members = std::move(*members);
  std::optional<LeagueFile> table = ReadHubFile(s, kLeagueTableFile);
  h.table = table ? std::move(*table) : EmptyLeagueFile(s, NowMonth());
  h.last = ReadHubFile(s, kLastMonthFile);
  if (h.last && h.last->month != MonthStep(h.table.month, -1)) h.last.reset();
  h.table.gamesSection = true;  // a table of the release before has none yet
  if (h.last) h.last->gamesSection = true;
  h.queued = ReadQueued();
  if (!table) h.changed = true;  // a new or lost table: written and sent to every member
  TurnMonth(s, h);
  EndGrace(h);
  return h;
}

void MoveToBad(const LeagueSettings& s, const std::string& name, const std::string& why) {
  std::string bad = s.inDir + "/bad";
  std::string from = s.inDir + "/" + name;
  std::string to = bad + "/" + name;
  if (!MakeDirectoryOf(bad)) {
    to.clear();
  } else {
    for (int n = 1; PathExists(to) && n < 1000; ++n) to = bad + "/" + name + "." + std::to_string(n);
  }
  int removed = 0;
  if (!to.empty() && RenameFile(from, to) == 0) {
    LogEvent(LogLevel::Notice, "league: " + name + " refused (" + why + "), moved to bad/");
  } else if ((removed = RemoveFile(from)) == 0) {
    LogEvent(LogLevel::Notice, "league: " + name + " refused (" + why + "), removed (bad/ cannot be written)");
  } else {
    LogEvent(LogLevel::Error, "league: " + name + " refused (" + why +
                                  "), but it can be neither moved to bad/ nor removed: " + FileErrorText(removed));
  }
}

struct Arrived {
  std::string Name, bytes;
};
std::vector<Arrived> ReadArrived(const LeagueSettings& s, const std::vector<std::string>& names, size_t maxBytes) {
  std::vector<Arrived> out;
  for (const std::string& name : names) {
    std::string path = s.inDir + "/" + name;
    FileInfo st;
    if (StatPath(path, st) != 0) continue;  // another node took it
    if (static_cast<uint64_t>(st.size) > maxBytes) {
      MoveToBad(s, name, "too large");
      continue;
    }
    Arrived a{name, {}};
    FileStatus read = ReadRegularFile(path, a.bytes);
    if (!read.Ok()) {
      if (read.error != ENOENT)
        LogEvent(LogLevel::Error, "league: cannot read " + path + ": " + ReadErrorText(read.error));
      continue;
    }
    out.push_back(std::move(a));
  }
  return out;
}

// Writes what changed, then lets the taken files go: a file leaves the inbound only once its
// merge is on disk.  Then every member not yet queued the latest league file is.
bool FinishHub(const LeagueSettings& s, Hub& h, const std::vector<std::string>& taken) {
  if (h.changed) {
    if (!WriteHub(s, h)) return false;  // the taken files stay for the next run
    if (!h.last) RemoveFile(kLastMonthFile);
  }
  for (const std::string& name : taken) RemoveFile(s.inDir + "/" + name);
  QueueForMembers(s, h);
  return true;
}

// The hub's run over its inbound: every member's packet checked with that member's key.
// With `always` the month's turn, the grace's end and the members' queue are seen to even
// when nothing came.
int ImportAtHub(const LeagueSettings& s, bool always) {
  for (const std::string& name : FilesWith(s.inDir, kTableExt)) MoveToBad(s, name, "a league file sent to the hub");
  std::vector<std::string> names = FilesWith(s.inDir, kPacketExt);
  if (names.empty() && !always) return 0;
  SharedFileLock lock(kLeagueTableFile);
  if (lock.Abandoned()) return 0;
  std::optional<Hub> hub = LoadHub(s);
  if (!hub) return 0;
  Hub& h = *hub;
  std::vector<Arrived> arrived = ReadArrived(s, FilesWith(s.inDir, kPacketExt), kPacketBytesMax);
  struct Taken {
    std::string Name, boardName;
    LeaguePacket packet;
  };
  std::vector<Taken> packets;
  for (Arrived& a : arrived) {
    std::optional<FtnAddress> from = LeaguePacketSender(a.bytes);
    const LeagueMember* member = from ? FindLeagueMember(h.members, *from) : nullptr;
    LeagueRead<LeaguePacket> r = DecodeLeaguePacket(a.bytes, member ? member->key : std::string());
    if (!r.value && !member && from && !r.error.starts_with("version"))
      r.error = *from == s.self ? "a packet in the hub's own name"
                                : FtnAddressText(*from) + " is not in " + kLeagueMembersFile;
    if (!r.value)
      MoveToBad(s, a.Name, r.error);
    else
      packets.push_back({a.Name, member->Name, std::move(*r.value)});
  }
  std::stable_sort(packets.begin(), packets.end(), [](const Taken& a, const Taken& b) {
    return a.packet.month != b.packet.month ? a.packet.month < b.packet.month : a.packet.sequence < b.packet.sequence;
  });
  std::vector<std::string> taken;
  for (const Taken& t : packets) {
    std::string why;
    Fate fate = MergePacket(s, h, t.packet, t.boardName, why);
    if (fate == Fate::Refused) MoveToBad(s, t.Name, why);
    if (fate == Fate::Merged) taken.push_back(t.Name);
  }
  if (!FinishHub(s, h, taken)) return 0;
  return static_cast<int>(taken.size());
}

// --- A member ---

// The hub's answer to a board that starts again: a league file that does not list this board
// (the hub lost its table, or this board is new) has this board send its players again; one
// that holds a later packet of this board than this board's own count (LGSTATE.DAT was lost)
// moves the count up to it.
void AnswerHub(bool listed, uint64_t held) {
  if (!listed) {
    MarkPending();
    return;
  }
  ExportLock lock(0);
  if (!lock.Held()) return;
  ExchangeState state = ReadState();
  if (held <= state.sequence) return;
  state.sequence = held;
  WriteState(state);
  MarkPending();
}

constexpr char kImportTemp[] = "LGIMPORT.TMP";

// The games section of a league file taken, copied as it was read, kept for the replays
// beside it; the first file with one tells this board its hub reads games: its packet goes
// again, with its game.  A file without one (a hub of the release before): none kept.
void KeepLeagueGames(const LeagueFile& f, const LeagueSigner& self, LeagueGamesCopy& copy) {
  if (!f.gamesSection) {
    WriteLeagueGamesFile(std::nullopt, self);
    return;
  }
  const bool known = PathExists(kLeagueGamesFile);
  if (copy.Keep() && !known) MarkPending();
}

// The sequence a league file's name gives (LNRT..._<sequence>.LNT), only to take files in
// order; what counts is the sequence inside.
uint64_t NamedSequence(const std::string& name) {
  size_t dot = name.rfind('.'), bar = name.rfind('_', dot);
  if (bar == std::string::npos || dot == std::string::npos) return 0;
  return std::strtoull(name.substr(bar + 1, dot - bar - 1).c_str(), nullptr, 10);
}

// A member takes league files from its inbound one at a time, each read piece by piece and
// copied as it is checked, so not even the largest is ever held whole.
int ImportAtMember(const LeagueSettings& s) {
  for (const std::string& name : FilesWith(s.inDir, kPacketExt)) MoveToBad(s, name, "a packet sent to a member");
  std::vector<std::string> names = FilesWith(s.inDir, kTableExt);
  if (names.empty()) return 0;
  SharedFileLock lock(kLeagueTableFile);
  if (lock.Abandoned()) return 0;
  const LeagueSigner self{s.self, s.key};
  auto dropBoards = [](LeagueBoardEntry&&) {};
  int openError = 0;
  LeagueRead<LeagueFile> kept = StreamLeagueFile(kLeagueTableFile, self, dropBoards, nullptr, &openError);
  if ((openError != 0 && openError != ENOENT) || kept.error == "cannot be read") {
    // Taking a file now could put an older table over the kept one: everything waits.
    LogEvent(LogLevel::Error, "league: cannot read " + std::string(kLeagueTableFile) + ": " +
                                  (openError ? ReadErrorText(openError) : kept.error));
    return 0;
  }
  uint64_t keptSeq = kept.value ? kept.value->sequence : 0;
  std::string keptMonth = kept.value ? kept.value->month : "";
  // A hub whose clock is a day ahead may already be in next month.
  const std::string latest = MonthStep(NowMonth(), 1);
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return NamedSequence(a) < NamedSequence(b); });
  int taken = 0;
  bool answered = false, listed = false;
  uint64_t held = 0;
  for (const std::string& name : names) {
    const std::string path = s.inDir + "/" + name;
    RemoveFile(kImportTemp);
    int made = 0;
    File copy = OpenFile(kImportTemp, kOpenWrite | kOpenCreate | kOpenExclusive | kOpenNoFollow, 0664, made);
    if (!copy.Valid()) {
      LogEvent(LogLevel::Error, "league: cannot write " + std::string(kImportTemp) + ": " + FileErrorText(made));
      break;  // left in the inbound for the next try
    }
    bool thisListed = false;
    uint64_t thisHeld = 0;
    LeagueGamesCopy games;
    LeagueRead<LeagueFile> r = StreamLeagueFile(
        path, self,
        [&](LeagueBoardEntry&& b) {
          if (b.address != s.self) return;
          thisListed = true;
          thisHeld = b.sequence;
        },
        &copy, &openError, LeagueGamesUse::Check, [&](std::string_view line) { games.Line(line); });
    bool written = SyncFile(copy) == 0;
    written = copy.Close() == 0 && written;
    if (openError != 0 || r.error == "cannot be read" || r.error == "cannot be copied" || !written) {
      RemoveFile(kImportTemp);
      if (openError == ENOENT) continue;  // another node took it
      LogEvent(LogLevel::Error, "league: " + name +
                                    (openError ? " cannot be read: " + ReadErrorText(openError)
                                               : " " + (written ? r.error : "cannot be copied")));
      if (openError == 0 && r.error != "cannot be read") break;  // this board's disk: everything waits
      continue;
    }
    std::string refused = r.error;
    if (r.value) {
      const LeagueFile& f = *r.value;
      if (f.league != s.league)
        refused = "another league (" + f.league + ")";
      else if (f.hub != s.hub)
        refused = "not from this board's hub";
      else if (f.month > latest)
        refused = "a month still to come (" + f.month + ")";
      else if (f.month < keptMonth)
        refused = "another month (" + f.month + ")";
      else if (f.sequence <= keptSeq)
        refused = "sequence " + std::to_string(f.sequence) + " not above " + std::to_string(keptSeq);
      else if (SequenceTooFarAhead(f.sequence, NowSeconds()))
        refused = "sequence " + std::to_string(f.sequence) + " too far ahead of this board's clock";
    }
    if (!refused.empty()) {
      RemoveFile(kImportTemp);
      MoveToBad(s, name, refused);
      continue;
    }
    if (const int moved = RenameFile(kImportTemp, kLeagueTableFile); moved != 0) {
      LogEvent(LogLevel::Error, "league: cannot keep the league table: " + FileErrorText(moved));
      RemoveFile(kImportTemp);
      break;  // left in the inbound for the next try
    }
    SyncDirectoryOf(kLeagueTableFile);
    keptSeq = r.value->sequence;
    keptMonth = r.value->month;
    RemoveFile(path);
    for (const std::string& note : r.notes) LogEvent(LogLevel::Notice, "league: " + name + ": " + note);
    KeepLeagueGames(*r.value, self, games);
    answered = true;
    listed = thisListed;
    held = thisHeld;
    ++taken;
  }
  if (answered) AnswerHub(listed, held);
  return taken;
}

// Makes this board's packet of one month and sends it on (on the hub: merges it).
bool MakePacket(const LeagueSettings& s, ExchangeState& state, const std::string& month) {
  LeaguePacket p = BoardPacket(s, month, NextLeagueSequence(state.sequence, NowSeconds()));
  if (s.IsHub()) {
    SharedFileLock lock(kLeagueTableFile);
    if (lock.Abandoned()) return false;  // the door is ending: nothing is written unlocked
    std::optional<Hub> hub = LoadHub(s);
    if (!hub) return false;
    std::string why;
    if (MergePacket(s, *hub, p, s.board, why) != Fate::Merged) {
      LogEvent(LogLevel::Notice, "league: own packet not merged: " + (why.empty() ? "a month still to come" : why));
      return false;
    }
    if (!FinishHub(s, *hub, {})) return false;
  } else {
    // A waiting packet is replaced only by a newer one of its own month.
    std::string receiver = "LNRP" + AddressPart(s.self) + "_";
    std::string prefix = receiver + month.substr(0, 4) + month.substr(5, 2) + "_";
    std::string name = prefix + std::to_string(p.sequence) + std::string(kPacketExt);
    if (!Spool(name, EncodeLeaguePacket(p, s.key))) return false;
    if (!Attach(s, s.hub, SpoolPath(name), prefix, receiver)) return false;  // a later attach sweeps it
  }
  state.sequence = p.sequence;
  state.month = month;
  return true;
}

bool LeagueExportLocked(const LeagueSettings& s, ExportReason reason) {
  if (reason == ExportReason::AfterGame) MarkPending();  // first: whoever exports next sends this game
  const int64_t now = EpochOf(DoorClock().Now());
  const std::string month = PlayerFileMonth();  // a packet never mixes months
  auto gapPassed = [&](const ExchangeState& st) { return now - st.exported >= kExportGapSeconds || now < st.exported; };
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
    case ExportReason::Event: make = IsPending() || state.month != month; break;
  }
  if (!make) return false;
  // Cleared before the player file is read: a game saved from here on marks it again.
  RemoveFile(kPendingFlag);
  if (!MakePacket(s, state, month)) {
    MarkPending();
    return false;
  }
  state.exported = now;
  WriteState(state);
  return true;
}

// The busy and call flags of every receiver this board sends to, taken away when the mailer
// that made them is gone (a binkd killed in a session would otherwise hold its queue until
// its own kill-old-bsy time), and the spool files it has sent swept.
void TidyOutbound(const LeagueSettings& s) {
  std::vector<FtnAddress> receivers;
  if (!s.IsHub()) {
    receivers.push_back(s.hub);
  } else if (auto members = ReadLeagueMembers(kLeagueMembersFile)) {
    for (const LeagueMember& m : *members) receivers.push_back(m.address);
  }
  for (const FtnAddress& to : receivers) {
    for (const char* ext : {".bsy", ".csy"}) {
      std::string flag = OutboundBase(s, to) + ext;
      if (PathExists(flag)) TakeAwayDeadFlag(flag);
    }
    SweepSentTo(s, to, (s.IsHub() ? "LNRT" : "LNRP") + AddressPart(s.IsHub() ? to : s.self) + "_");
  }
}

std::optional<LeagueSettings> RunSettings() {
  if (Config().league.empty()) return std::nullopt;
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
  if (c.league.empty()) return fail("no league set");
  LeagueSettings s;
  s.league = LeagueText(c.league, kLeagueNameMax);
  s.board = LeagueText(c.leagueBoard.empty() ? c.BbsName : c.leagueBoard, kBoardNameMax);
  if (s.league.empty()) return fail("LEAGUE is no name");
  if (s.board.empty()) return fail("LEAGUEBOARD is no name");
  auto self = ParseFtnAddress(c.leagueAddr);
  if (!self) return fail("LEAGUEADDR is no address (zone:net/node[.point])");
  auto hub = ParseFtnAddress(c.leagueHub.empty() ? c.leagueAddr : c.leagueHub);
  if (!hub) return fail("LEAGUEHUB is no address (zone:net/node[.point])");
  if (c.leagueKey.empty()) return fail("LEAGUEKEY is not set");
  if (c.leagueOut.empty() || c.leagueIn.empty())
    return fail("LEAGUEOUT and LEAGUEIN must name the mailer's directories");
  s.self = *self;
  s.hub = *hub;
  s.key = c.leagueKey;
  s.outDir = c.leagueOut;
  s.inDir = c.leagueIn;
  while (s.outDir.size() > 1 && s.outDir.back() == '/') s.outDir.pop_back();
  while (s.inDir.size() > 1 && s.inDir.back() == '/') s.inDir.pop_back();
  return s;
}

std::string OutboundBase(const LeagueSettings& s, const FtnAddress& to) {
  std::string dir = s.outDir;
  if (to.zone != s.self.zone) dir += "." + Hex(to.zone, 3);
  std::string node = Hex(to.net, 4) + Hex(to.node, 4);
  if (to.point != 0) return dir + "/" + node + ".pnt/" + Hex(to.point, 8);
  return dir + "/" + node;
}

bool LeagueExport(const LeagueSettings& s, ExportReason reason) { return LeagueExportLocked(s, reason); }

void LeagueExportClosing(const LeagueSettings& s, int year, int month) {
  ExportLock lock(kEventLockWaitMs);
  if (!lock.Held()) return;
  ExchangeState state = ReadState();
  RemoveFile(kPendingFlag);
  if (!MakePacket(s, state, MonthText(year, month))) return;
  state.exported = EpochOf(DoorClock().Now());
  WriteState(state);
}

int LeagueImport(const LeagueSettings& s) { return s.IsHub() ? ImportAtHub(s, true) : ImportAtMember(s); }

void LeagueAtStartup() {
  auto s = RunSettings();
  if (!s) return;
  // Cheap when nothing came: a directory scan (the hub's month and queue wait for /LEAGUE).
  if (s->IsHub())
    ImportAtHub(*s, false);
  else
    ImportAtMember(*s);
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
  if (Config().league.empty()) {
    LogEvent(LogLevel::Notice, "league: no LEAGUE in the control file; nothing to do");
    return 0;
  }
  auto s = RunSettings();
  if (!s) return 1;
  Patience patience;
  // The month's turn comes first: its closing packet goes before any packet of the new month,
  // and no export labels last month's games with this month.
  CheckMonthRollover();
  TidyOutbound(*s);
  int taken = LeagueImport(*s);
  bool sent = LeagueExport(*s, ExportReason::Event);
  std::string outcome = sent          ? "packet sent"
                        : IsPending() ? "a packet waits to be queued (the reason is logged above)"
                                      : "nothing to send";
  LogEvent(LogLevel::Info, "league: " + std::to_string(taken) + " file(s) taken, " + outcome);
  return 0;
}

}  // namespace lnr
