#include "players/replay_file.h"

#include <algorithm>
#include <map>

#include "door/clock.h"
#include "door/file_lookup.h"
#include "door/local/ascii.h"
#include "door/sysop_log.h"
#include "files/shared_file.h"
#include "players/player_file.h"

namespace lnr {

const char kReplayFile[] = "REPLAYS.DAT";

namespace {

constexpr char kMagic[] = "LNRRPL";

int MonthKey(const GameRecord& r) { return r.year * 12 + (r.month - 1); }
int64_t When(const GameRecord& r) {
  return ((static_cast<int64_t>(MonthKey(r)) * 32 + r.day) * 24 + r.hour) * 60 + r.minute;
}

// Best first; of two equal scores the one bowled first.  Sorts places in `records`.
void SortBest(const std::vector<GameRecord>& records, std::vector<size_t>& places) {
  std::stable_sort(places.begin(), places.end(), [&](size_t x, size_t y) {
    const GameRecord &a = records[x], &b = records[y];
    if (a.score != b.score) return a.score > b.score;
    return When(a) < When(b);
  });
}

// Walks the entries as DecodeReplayFile reads them: each good one's record, decoded, and the
// entry's bytes as the file holds them (length, record, checksum).
template <typename Each>
void ForEachEntry(std::string_view bytes, Each each) {
  if (bytes.size() > kReplayFileMaxBytes) bytes = bytes.substr(0, kReplayFileMaxBytes);
  if (bytes.size() < kReplayFileHeadBytes || bytes.substr(0, 6) != kMagic ||
      static_cast<uint8_t>(bytes[6]) != kReplayFileVersion)
    return;
  size_t at = kReplayFileHeadBytes;
  const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])); };
  while (bytes.size() - at >= kReplayEntryExtraBytes) {
    const size_t length = byte(at) | byte(at + 1) << 8;
    if (length == 0 || length > kGameRecordMaxBytes || bytes.size() - at - kReplayEntryExtraBytes < length) break;
    const std::string_view record = bytes.substr(at + 2, length);
    const size_t sumAt = at + 2 + length;
    const uint32_t sum = byte(sumAt) | byte(sumAt + 1) << 8 | byte(sumAt + 2) << 16 | byte(sumAt + 3) << 24;
    if (sum != ReplayChecksum(record)) break;
    auto decoded = DecodeGameRecord(record);
    if (!decoded) break;
    each(std::move(*decoded), bytes.substr(at, sumAt + 4 - at));
    at = sumAt + 4;
  }
}

std::string FileHead() {
  std::string out(kMagic);
  out.push_back(static_cast<char>(kReplayFileVersion));
  out.push_back('\0');
  return out;
}

void AppendEntry(std::string& out, std::string_view record) {
  if (record.empty()) return;
  const uint32_t sum = ReplayChecksum(record);
  out.push_back(static_cast<char>(record.size() & 0xFF));
  out.push_back(static_cast<char>(record.size() >> 8));
  out += record;
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(sum >> shift & 0xFF));
}

// What the rules below read of a game: all but its balls, which are most of its memory.
GameRecord HeadOf(GameRecord r) {
  std::vector<RecordedBall>().swap(r.Balls);  // `= {}` would keep the capacity
  return r;
}

// A file's games reduced to their heads, with each entry's bytes in the file read.  A full
// file holds some 400 games, and every door that finishes a game reads it.
struct Heads {
  std::vector<GameRecord> games;
  std::vector<std::string_view> entries;
};
Heads ReadHeads(std::string_view bytes) {
  Heads h;
  ForEachEntry(bytes, [&](GameRecord&& r, std::string_view entry) {
    h.games.push_back(HeadOf(std::move(r)));
    h.entries.push_back(entry);
  });
  return h;
}

// KeepReplays' choice as places in `kept`, in the file's order.
std::vector<size_t> KeptPlaces(const std::vector<GameRecord>& kept, int year, int month) {
  std::vector<size_t> current, earlier;
  const int thisMonth = year * 12 + (month - 1);
  for (size_t i = 0; i < kept.size(); ++i) {
    if (InMonth(kept[i], year, month))
      current.push_back(i);
    else if (MonthKey(kept[i]) < thisMonth)
      earlier.push_back(i);  // a game dated after this month (a clock set back) is dropped
  }
  SortBest(kept, current);
  std::vector<size_t> out;
  std::map<std::string, bool> ownerSeen;
  for (size_t i : current) {
    const bool firstOfOwner = !ownerSeen[UpperAscii(kept[i].owner)];
    ownerSeen[UpperAscii(kept[i].owner)] = true;
    if ((out.size() < kReplayBestShown || firstOfOwner) && out.size() < kReplayKeptMax) out.push_back(i);
  }
  if (!earlier.empty()) {
    const int latest = MonthKey(kept[*std::max_element(earlier.begin(), earlier.end(), [&](size_t a, size_t b) {
      return MonthKey(kept[a]) < MonthKey(kept[b]);
    })]);
    std::erase_if(earlier, [&](size_t i) { return MonthKey(kept[i]) != latest; });
    SortBest(kept, earlier);
    out.push_back(earlier.front());
  }
  return out;
}

// ChooseReplays' choice as places in `kept`.
struct ChosenPlaces {
  std::vector<size_t> best, own, lastMonth;
};
ChosenPlaces ChoosePlaces(const std::vector<GameRecord>& kept, std::string_view owner, int year, int month) {
  ChosenPlaces c;
  std::vector<size_t> current, earlier;
  const int thisMonth = year * 12 + (month - 1);
  for (size_t i = 0; i < kept.size(); ++i) {
    if (InMonth(kept[i], year, month))
      current.push_back(i);
    else if (MonthKey(kept[i]) == thisMonth - 1)
      earlier.push_back(i);
  }
  SortBest(kept, current);
  SortBest(kept, earlier);
  const std::string upperOwner = UpperAscii(std::string(owner));
  bool ownShown = false;
  for (size_t i : current) {
    const bool own = !upperOwner.empty() && UpperAscii(kept[i].owner) == upperOwner;
    if (c.best.size() < kReplayBestShown) {
      c.best.push_back(i);
      ownShown = ownShown || own;
    } else if (own && !ownShown) {
      c.own.push_back(i);
      ownShown = true;
    }
  }
  if (!earlier.empty()) c.lastMonth.push_back(earlier.front());
  return c;
}

template <typename Game>
ReplayChoices ChoicesOf(const ChosenPlaces& places, Game game) {
  ReplayChoices c;
  for (size_t i : places.best) c.best.push_back(game(i));
  for (size_t i : places.own) c.own.push_back(game(i));
  for (size_t i : places.lastMonth) c.lastMonth.push_back(game(i));
  return c;
}

}  // namespace

uint32_t ReplayChecksum(std::string_view bytes) {
  uint32_t h = 2166136261u;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

std::vector<GameRecord> DecodeReplayFile(std::string_view bytes) {
  std::vector<GameRecord> out;
  ForEachEntry(bytes, [&](GameRecord&& r, std::string_view) { out.push_back(std::move(r)); });
  return out;
}

std::string EncodeReplayFile(const std::vector<GameRecord>& records) {
  std::string out = FileHead();
  for (const GameRecord& r : records) AppendEntry(out, EncodeGameRecord(r));
  return out;
}

bool InMonth(const GameRecord& r, int year, int month) { return r.year == year && r.month == month; }

std::vector<GameRecord> KeepReplays(std::vector<GameRecord> kept, const GameRecord& added, int year, int month) {
  kept.push_back(added);
  std::vector<GameRecord> out;
  for (size_t i : KeptPlaces(kept, year, month)) out.push_back(std::move(kept[i]));
  return out;
}

ReplayChoices ChooseReplays(const std::vector<GameRecord>& kept, std::string_view owner, int year, int month) {
  return ChoicesOf(ChoosePlaces(kept, owner, year, month), [&](size_t i) { return kept[i]; });
}

std::vector<GameRecord> ReadReplays() {
  std::string bytes;
  if (!ReadRegularFile(kReplayFile, bytes).Ok()) return {};
  return DecodeReplayFile(bytes);
}

ReplayChoices ReadReplayChoices(std::string_view owner, int year, int month) {
  std::string bytes;
  if (!ReadRegularFile(kReplayFile, bytes).Ok()) return {};
  const Heads heads = ReadHeads(bytes);
  return ChoicesOf(ChoosePlaces(heads.games, owner, year, month), [&](size_t i) {
    const std::string_view entry = heads.entries[i];
    return *DecodeGameRecord(entry.substr(2, entry.size() - kReplayEntryExtraBytes));  // read whole above
  });
}

void KeepReplay(const GameRecord& record) {
  SharedFileLock lock(kPlayerFile);
  if (lock.Abandoned()) return;
  const DateTime now = DoorClock().Now();
  std::string before;
  const bool read = ReadRegularFile(kReplayFile, before).Ok();
  // The kept games' entries go back as the file held them (a game's record reads and writes
  // back byte for byte), so only their heads are decoded at once.
  Heads kept = read ? ReadHeads(before) : Heads{};
  std::string added;
  AppendEntry(added, EncodeGameRecord(record));  // none when the game does not fit a record
  kept.games.push_back(HeadOf(record));
  kept.entries.push_back(added);
  const std::vector<size_t> places = KeptPlaces(kept.games, now.year, now.month);
  std::string bytes = FileHead();
  size_t size = bytes.size();
  for (size_t i : places) size += kept.entries[i].size();
  bytes.reserve(size);
  for (size_t i : places) bytes += kept.entries[i];
  // A game that joins none of the kept places leaves the file as it is: no write, no flush.
  if (read && bytes == before) return;
  const FileStatus written = ReplaceFile(kReplayFile, bytes);
  if (!written.Ok())
    LogEvent(LogLevel::Error, "error: the game's replay is not kept: writing " + std::string(kReplayFile) + ": " +
                                  FileErrorText(written.error));
}

}  // namespace lnr
