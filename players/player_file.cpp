#include "players/player_file.h"

#include <algorithm>
#include <cerrno>

#include "door/clock.h"
#include "door/door_config.h"
#include "door/door_io.h"
#include "door/file_lookup.h"
#include "door/local/ascii.h"
#include "door/local/decimal.h"
#include "door/supervision.h"
#include "door/sysop_log.h"
#include "players/file_error.h"
#include "players/playing_day.h"
#include "players/web_bulletin.h"
#include "players/winners.h"

namespace lnr {

const char kPlayerFile[] = "PLAYER.DAT";

namespace {

// Field offsets within a record.
constexpr size_t kNameAt = 0, kNameSize = 30;
constexpr size_t kAliasAt = 31, kAliasSize = 15;
constexpr size_t kLastPlayedAt = 47, kLastPlayedSize = 10;
constexpr size_t kTotalPinsAt = 58;
constexpr size_t kHighGameAt = 60;
constexpr size_t kAverageAt = 62;
constexpr size_t kGamesLeftAt = 64;
constexpr size_t kGamesAt = 95;
constexpr size_t kSparesAt = 97;
constexpr size_t kStrikesAt = 99;
constexpr size_t kGuttersAt = 101;
constexpr size_t kBallsAt = 103;
static_assert(kBallsAt + 2 == kPlayerRecordSize);
static_assert(kGamesLeftAt + 31 == kGamesAt);

void PutText(std::string& out, size_t at, size_t size, std::string_view text) {
  size_t n = std::min(text.size(), size);
  out[at] = static_cast<char>(n);
  for (size_t i = 0; i < n; ++i) out[at + 1 + i] = text[i];
}

void PutInt16(std::string& out, size_t at, int16_t value) {
  auto u = static_cast<uint16_t>(value);
  out[at] = static_cast<char>(u & 0xFF);
  out[at + 1] = static_cast<char>(u >> 8);
}

uint8_t ByteAt(std::string_view in, size_t at) { return at < in.size() ? static_cast<uint8_t>(in[at]) : 0; }

std::string GetText(std::string_view in, size_t at, size_t size) {
  size_t n = std::min<size_t>(ByteAt(in, at), size);
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(ByteAt(in, at + 1 + i)));
  return PrintableText(s);
}

int16_t GetInt16(std::string_view in, size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(ByteAt(in, at) | (ByteAt(in, at + 1) << 8)));
}

// A whole-number setting text as the game reads it: a number, or 0.
int WholeNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return static_cast<int>(DecimalDigits(text, 4).value_or(0));
}

// Decodes every whole record of the file's bytes.
void ForEachRecord(std::string_view bytes, auto&& visit) {
  int64_t count = static_cast<int64_t>(bytes.size() / kPlayerRecordSize);
  for (int64_t i = 0; i < count; ++i)
    visit(i, DecodePlayerRecord(bytes.substr(static_cast<size_t>(i) * kPlayerRecordSize, kPlayerRecordSize)));
}

void SortRange(StandingsTable& t, StandingsField field, int lo, int hi) {
  int16_t pivot = FieldValue(t[static_cast<size_t>((lo + hi) / 2)], field);
  int i = lo, j = hi;
  do {
    while (FieldValue(t[static_cast<size_t>(i)], field) > pivot) ++i;
    while (FieldValue(t[static_cast<size_t>(j)], field) < pivot) --j;
    if (i <= j) {
      std::swap(t[static_cast<size_t>(i)], t[static_cast<size_t>(j)]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (lo < j) SortRange(t, field, lo, j);
  if (i < hi) SortRange(t, field, i, hi);
}

std::string TwoDigits(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

}  // namespace

std::string PrintableText(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) c = '.';
  }
  return s;
}

std::string EncodePlayerRecord(const PlayerRecord& r) {
  std::string out(kPlayerRecordSize, '\0');
  PutText(out, kNameAt, kNameSize, r.Name);
  PutText(out, kAliasAt, kAliasSize, r.Alias);
  PutText(out, kLastPlayedAt, kLastPlayedSize, r.LastPlayed);
  PutInt16(out, kTotalPinsAt, r.TotalPins);
  PutInt16(out, kHighGameAt, r.HighGame);
  PutInt16(out, kAverageAt, r.Average);
  for (size_t d = 0; d < r.GamesLeft.size(); ++d) out[kGamesLeftAt + d] = static_cast<char>(r.GamesLeft[d]);
  PutInt16(out, kGamesAt, r.Games);
  PutInt16(out, kSparesAt, r.Spares);
  PutInt16(out, kStrikesAt, r.Strikes);
  PutInt16(out, kGuttersAt, r.Gutters);
  PutInt16(out, kBallsAt, r.Balls);
  return out;
}

PlayerRecord DecodePlayerRecord(std::string_view in) {
  PlayerRecord r;
  r.Name = GetText(in, kNameAt, kNameSize);
  r.Alias = GetText(in, kAliasAt, kAliasSize);
  r.LastPlayed = GetText(in, kLastPlayedAt, kLastPlayedSize);
  r.TotalPins = GetInt16(in, kTotalPinsAt);
  r.HighGame = GetInt16(in, kHighGameAt);
  r.Average = GetInt16(in, kAverageAt);
  for (size_t d = 0; d < r.GamesLeft.size(); ++d) r.GamesLeft[d] = ByteAt(in, kGamesLeftAt + d);
  r.Games = GetInt16(in, kGamesAt);
  r.Spares = GetInt16(in, kSparesAt);
  r.Strikes = GetInt16(in, kStrikesAt);
  r.Gutters = GetInt16(in, kGuttersAt);
  r.Balls = GetInt16(in, kBallsAt);
  return r;
}


int16_t FieldValue(const PlayerRecord& r, StandingsField field) {
  switch (field) {
    case StandingsField::TotalPins: return r.TotalPins;
    case StandingsField::HighGame: return r.HighGame;
    case StandingsField::Average: return r.Average;
    case StandingsField::Strikes: return r.Strikes;
    case StandingsField::Spares: return r.Spares;
    case StandingsField::Gutters: return r.Gutters;
    case StandingsField::Games: return r.Games;
    case StandingsField::Balls: return r.Balls;
  }
  return 0;
}

StandingsField CategoryField(int category) {
  if (category < 1 || category > 8) return StandingsField::TotalPins;
  return static_cast<StandingsField>(category);
}

void StandingsTable::Clear(size_t records) {
  slots_.assign(std::max<size_t>(records, kStandingsSlots) + 1, PlayerRecord{});
}

void SortStandings(StandingsTable& table, StandingsField field) {
  if (table.Slots() == kStandingsSlots) return SortRange(table, field, 1, kStandingsSlots);
  std::stable_sort(table.SlotsBegin(), table.SlotsEnd(), [field](const PlayerRecord& a, const PlayerRecord& b) {
    return FieldValue(a, field) > FieldValue(b, field);
  });
}
void SortStandings(StandingsField field) { SortStandings(Standings(), field); }

FileStatus ReadStandingsTable(StandingsTable& table, int& count) {
  table.Clear(0);
  count = 0;
  std::string bytes;
  FileStatus read = ReadRegularFile(kPlayerFile, bytes);  // no lock: see shared_file.h
  if (read.error == ENOENT) return {};
  if (!read.Ok()) return read;
  const size_t records = bytes.size() / kPlayerRecordSize;
  table.Clear(records);
  ForEachRecord(bytes, [&](int64_t i, PlayerRecord r) { table[static_cast<size_t>(i + 1)] = std::move(r); });
  count = static_cast<int>(records);
  return {};
}

int LoadStandingsTable() {
  int count = 0;
  FileStatus read = ReadStandingsTable(Standings(), count);
  if (!read.Ok()) StopOnFileError(kPlayerFile, "reading", read.error);
  return count;
}

int PlayerFileRecordCount() {
  int64_t count = 0;
  FileStatus st = CountRecords(kPlayerFile, kPlayerRecordSize, count);
  if (st.error == ENOENT) return 0;
  if (!st.Ok()) StopOnFileError(kPlayerFile, "reading", st.error);
  return static_cast<int>(std::min<int64_t>(count, 32767));
}

std::string StandingsName(const PlayerRecord& r, bool aliasAllowed, bool cutTo20) {
  std::string name = aliasAllowed && !r.Alias.empty() ? r.Alias : r.Name;
  if (cutTo20 && name.size() > 20) name.resize(20);
  return name;
}

std::string WholeStandingsName(const PlayerRecord& r, bool aliasAllowed) {
  return WithoutTrailingBlanks(StandingsName(r, aliasAllowed, false));
}

std::string DisplayName() {
  const PlayerRecord& r = CurrentPlayer();
  std::string name = Config().AliasAllowed && !r.Alias.empty() ? r.Alias : Caller().FirstName;
  if (name.size() > 20) name.resize(20);
  return name;
}

std::string CapitalisedName(std::string_view name) {
  std::string s(name.substr(0, 16));
  for (size_t i = 0; i < s.size(); ++i) {
    char& c = s[i];
    c = i == 0 ? UpperAscii(c) : LowerAscii(c);
  }
  return s;
}

void FormatCallerName() {
  // Control bytes from the drop file become dots here, as the record decoder shows them:
  // stored raw, they would never match the record again (a new one every visit) and would
  // reach other callers' screens on the boards.
  Caller().FirstName = CapitalisedName(PrintableText(Caller().FirstName));
  Caller().LastName = CapitalisedName(PrintableText(Caller().LastName));
}

std::string CallerFullName() {
  std::string name = Caller().FirstName + " " + Caller().LastName;
  if (name.size() > 30) name.resize(30);
  return name;
}


int GamesPerDayValue() { return std::min(255, WholeNumber(Config().GamesPerDay)); }

PlayerRecord MakePlayerRecord(const std::string& fullName, const std::string& alias, int gamesPerDay) {
  PlayerRecord r;
  r.Name = fullName.substr(0, 30);
  r.Alias = alias.substr(0, 15);
  r.GamesLeft.fill(static_cast<uint8_t>(std::clamp(gamesPerDay, 0, 255)));
  return r;
}

void NewPlayerRecord(const std::string& alias) {
  CurrentPlayer() = MakePlayerRecord(CallerFullName(), alias, GamesPerDayValue());
}

bool PlayerFileExists() { return FileExists(kPlayerFile); }

namespace {

// The caller's record as this run last read or wrote it, and the month it belonged to: a
// save adds what changed since then to the record as the file holds it at that moment, so
// the same caller on another node loses nothing.
struct SaveBase {
  PlayerRecord record;
  int month = 0;
  bool known = false;
};
SaveBase& Base() {
  static SaveBase base;
  return base;
}
// The best game recorded since the last save: a game that lands in a new month brings only
// itself, not last month's high game.
int& UnsavedBestGame() {
  static int best = -1;
  return best;
}

void NoteBase(const PlayerRecord& record) {
  Base() = SaveBase{record, DoorClock().Now().month, true};
  UnsavedBestGame() = -1;
}

// Adds to into what this visit changed from base to current: the counts, the date played,
// and, within the month the base belongs to, the high game and the day's games used.
void AddVisitChanges(PlayerRecord& into, const PlayerRecord& base, const PlayerRecord& current, bool sameMonth) {
  const int pins = current.TotalPins - base.TotalPins, games = current.Games - base.Games;
  AddToCounter(into.TotalPins, pins);
  AddToCounter(into.Games, games);
  AddToCounter(into.Spares, current.Spares - base.Spares);
  AddToCounter(into.Strikes, current.Strikes - base.Strikes);
  AddToCounter(into.Gutters, current.Gutters - base.Gutters);
  AddToCounter(into.Balls, current.Balls - base.Balls);
  if (sameMonth) {
    into.HighGame = std::max(into.HighGame, current.HighGame);
    for (size_t d = 0; d < into.GamesLeft.size(); ++d) {
      const int used = base.GamesLeft[d] - current.GamesLeft[d];
      if (used > 0) into.GamesLeft[d] = static_cast<uint8_t>(std::max(0, into.GamesLeft[d] - used));
    }
  } else if (UnsavedBestGame() > into.HighGame) {
    into.HighGame = static_cast<int16_t>(std::min(UnsavedBestGame(), 32767));
  }
  if (current.LastPlayed != base.LastPlayed) into.LastPlayed = current.LastPlayed;
  if (pins != 0 || games != 0) into.Average = into.Games > 0 ? static_cast<int16_t>(into.TotalPins / into.Games) : 0;
}

// A save that did not reach the file: the log and the sysop's screen say so.
void ReportUnsaved(const std::string& why) {
  LogEvent(LogLevel::Error, "error: " + why + " (the record on disk is the one saved before; " +
                                WithoutTrailingBlanks(CurrentPlayer().Name) + "'s game since then is not saved)");
  SysopWarning("NOT SAVED: " + why);
}

// The record as saved becomes this run's: the base of the next save, and the games the caller
// used meanwhile on another node count against today's allowance here too.
void AdoptSaved(const PlayerRecord& saved) {
  CurrentPlayer() = saved;
  NoteBase(saved);
  const int day = PlayingDay();
  if (day >= 1 && day <= 31)
    GamesLeftNow() = std::min<int>(GamesLeftNow(), saved.GamesLeft[static_cast<size_t>(day - 1)]);
}

// Whether the file already holds everything this visit would save, read without the lock:
// most saves (every prompt after a game, the standings, leaving) change nothing, and those
// never queue behind the other nodes' saves.  Only within one month: the file's date tells the
// rollover and the league which month the file's games are of, and a save that changes nothing
// changes no month while that date is this month's; a file of another month, or a visit begun
// in another, goes the locked way, which turns the month first.  A record read without the lock is one whole version
// (files are replaced by rename), and one that matches needs nothing from this node whatever the others write next.
bool AlreadyOnDisk(const PlayerRecord& current, bool baseKnown, const std::string& upperName, PlayerRecord& onDisk) {
  const int month = DoorClock().Now().month;
  if (baseKnown && Base().month != month) return false;
  std::string bytes;
  if (!ReadRecord(kPlayerFile, PlayerIndex(), kPlayerRecordSize, bytes).Ok()) return false;
  onDisk = DecodePlayerRecord(bytes);
  if (UpperAscii(onDisk.Name) != upperName || PlayerFileFromAnotherMonth(month)) return false;
  PlayerRecord merged = onDisk;
  if (baseKnown)
    AddVisitChanges(merged, Base().record, current, true);
  else
    merged = current;
  return EncodePlayerRecord(merged) == bytes;
}

}  // namespace

void LoadPlayer() {
  std::string bytes;
  if (!ReadRecord(kPlayerFile, PlayerIndex(), kPlayerRecordSize, bytes).Ok()) return;
  CurrentPlayer() = DecodePlayerRecord(bytes);
  NoteBase(CurrentPlayer());
}

void SavePlayer() {
  PlayerRecord& current = CurrentPlayer();
  if (current.Name.empty()) return;  // never loaded: nothing of ours to write
  const SaveBase& base = Base();
  const bool baseKnown = base.known && UpperAscii(base.record.Name) == UpperAscii(current.Name);
  const std::string upperName = UpperAscii(current.Name);
  PlayerRecord merged;
  if (AlreadyOnDisk(current, baseKnown, upperName, merged)) {
    AdoptSaved(merged);
    return;
  }
  FileStatus written;
  bool wrote = false;
  bool webShown = false;  // the save changes what the web page and feed show
  {
    SharedFileLock lock(kPlayerFile);
    if (lock.Abandoned()) {
      ReportUnsaved(std::string("the door is ending while another node holds ") + LockPathFor(kPlayerFile));
      return;
    }
    // The month turns before anything is saved into it, whenever the game ended.
    bool rolled = false;
    std::string failedFile;
    const char* action = "";
    FileStatus turned = RollOverIfNewMonth(rolled, failedFile, action);
    if (!turned.Ok()) {
      ReportUnsaved("I/O error " + std::string(action) + " " + failedFile + ": " + FileErrorText(turned.error));
      return;
    }
    std::string bytes;
    const bool ours = ReadRecord(kPlayerFile, PlayerIndex(), kPlayerRecordSize, bytes).Ok() &&
                      UpperAscii(DecodePlayerRecord(bytes).Name) == upperName;
    const bool sameMonth = baseKnown && !rolled && base.month == DoorClock().Now().month;
    int64_t index = PlayerIndex();
    if (!baseKnown) {
      if (!ours) return;  // a record never read here: only ever written over our own
      merged = current;
    } else if (ours && sameMonth) {
      merged = DecodePlayerRecord(bytes);
      AddVisitChanges(merged, base.record, current, true);
    } else {
      // The month has turned since the record was read: what this visit added since its last
      // save goes into the caller's record of the new month, found by name or added.
      bytes.clear();
      index = -1;
      FileStatus found = PlayerFileExists() ? FindPlayer(upperName, index) : FileStatus{};
      if (!found.Ok() && found.error != ENOENT) {
        ReportUnsaved("I/O error reading " + std::string(kPlayerFile) + ": " + FileErrorText(found.error));
        return;
      }
      if (index >= 0 && ReadRecord(kPlayerFile, index, kPlayerRecordSize, bytes).Ok()) {
        merged = DecodePlayerRecord(bytes);
      } else {
        bool aliasTaken = false;
        if (Config().AliasAllowed && !current.Alias.empty() && !AliasInUse(current.Alias, aliasTaken).Ok())
          aliasTaken = true;
        merged = MakePlayerRecord(current.Name, aliasTaken ? "" : current.Alias, GamesPerDayValue());
        merged.LastPlayed = TodayText().date;
        index = -1;
      }
      AddVisitChanges(merged, base.record, current, false);
    }
    // A record found as it would be written is left alone, file date included: the rollover
    // just checked under this lock found the file to be this month's already.
    const std::string encoded = EncodePlayerRecord(merged);
    webShown = bytes.size() != kPlayerRecordSize || WebShownFieldsDiffer(DecodePlayerRecord(bytes), merged);
    wrote = index < 0 || encoded != bytes;
    if (index < 0)
      written = AppendRecord(kPlayerFile, encoded, index);
    else if (wrote)
      written = WriteRecord(kPlayerFile, index, encoded, DirectorySync::Later);
    if (written.Ok()) PlayerIndex() = static_cast<int>(index);
  }
  if (!written.Ok()) {
    ReportUnsaved(std::string("I/O error writing ") + kPlayerFile + ": " + FileErrorText(written.error));
    return;
  }
  if (wrote) SyncDirectoryOf(kPlayerFile);  // outside the lock: the next node's save need not wait for it
  AdoptSaved(merged);
  // The standings changed (a game, a game left half-way, the save at a hang-up): the web files
  // follow at once, not only at the bulletins' moments.
  if (webShown) WriteWebBulletins();
}

FileStatus FindPlayer(const std::string& upperName, int64_t& index) {
  index = -1;
  std::string bytes;
  FileStatus read = ReadRegularFile(kPlayerFile, bytes);
  if (!read.Ok()) return read;
  ForEachRecord(bytes, [&](int64_t i, const PlayerRecord& r) {
    if (UpperAscii(r.Name) == upperName) index = i;  // no early stop: the last match wins
  });
  return {};
}

FileStatus AddPlayer(const PlayerRecord& record, int64_t& index) {
  SharedFileLock lock(kPlayerFile);
  if (lock.Abandoned()) return FileStatus{EINTR};
  // A new caller whose alias question spanned the turn of the month is the new month's.
  bool rolled = false;
  std::string failedFile;
  const char* action = "";
  FileStatus turned = RollOverIfNewMonth(rolled, failedFile, action);
  if (!turned.Ok()) return turned;
  return AppendRecord(kPlayerFile, EncodePlayerRecord(record), index);
}

FileStatus AliasInUse(const std::string& alias, bool& inUse) {
  inUse = false;
  std::string bytes;
  FileStatus read = ReadRegularFile(kPlayerFile, bytes);
  if (read.error == ENOENT) return {};
  if (!read.Ok()) return read;
  ForEachRecord(bytes, [&](int64_t, const PlayerRecord& r) {
    if (r.Alias == alias) inUse = true;
  });
  return {};
}

void AddToCounter(int16_t& counter, int amount) {
  counter = static_cast<int16_t>(std::clamp(static_cast<int>(counter) + amount, -32768, 32767));
}

void RecordGameResult(int score) {
  PlayerRecord& r = CurrentPlayer();
  r.LastPlayed = TodayText().date;
  AddToCounter(r.TotalPins, score);
  if (score > r.HighGame) r.HighGame = static_cast<int16_t>(std::min(score, 32767));
  UnsavedBestGame() = std::max(UnsavedBestGame(), score);
  r.Average = r.Games > 0 ? static_cast<int16_t>(r.TotalPins / r.Games) : 0;
  SavePlayer();
}

int SalvageInterruptedGame(const InterruptedGame& g) {
  int frame = std::clamp<int>(g.Frame, 1, static_cast<int>(g.Total.size()) - 1);
  int score = 0;
  for (int f = frame; f >= 1; --f) {
    if (g.Total[static_cast<size_t>(f)] != 0) {
      score = g.Total[static_cast<size_t>(f)];
      break;
    }
  }
  if (score < 1) score = 0;
  PlayerRecord& r = CurrentPlayer();
  if (!g.counted && r.Games == 0) r.Games = 1;
  SavePlayer();
  return score;
}

TodayInfo TodayText() {
  static constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
  DateTime now = DoorClock().Now();
  TodayInfo t;
  t.date = TwoDigits(now.month) + "-" + TwoDigits(now.day) + "-" + std::to_string(now.year);
  t.monthName = kMonths[std::clamp(now.month, 1, 12) - 1];
  return t;
}

void TidyPlayerFile() {
  SharedFileLock lock(kPlayerFile);
  if (lock.Abandoned()) EndForDoorEnding();
  RemoveStaleTemporaries(kPlayerFile, kPlayerFile);
  RemoveStaleTemporaries(kWinnersFile, kPlayerFile);  // written by the rollover, under this lock
  if (!PlayerFileExists()) return;
  if (LoadStandingsTable() == 0) {
    FileStatus del = DeleteFile(kPlayerFile);
    // A directory that lets no file go keeps an empty file: it reads as no player yet.
    if (del.error == EACCES || del.error == EPERM) return;
    if (!del.Ok()) StopOnFileError(kPlayerFile, "deleting", del.error);
  }
}


}  // namespace lnr
