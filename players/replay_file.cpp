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

// Best first; of two equal scores the one bowled first.
void SortBest(std::vector<GameRecord>& records) {
  std::stable_sort(records.begin(), records.end(), [](const GameRecord& a, const GameRecord& b) {
    if (a.score != b.score) return a.score > b.score;
    return When(a) < When(b);
  });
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
  if (bytes.size() > kReplayFileMaxBytes) bytes = bytes.substr(0, kReplayFileMaxBytes);
  if (bytes.size() < kReplayFileHeadBytes || bytes.substr(0, 6) != kMagic ||
      static_cast<uint8_t>(bytes[6]) != kReplayFileVersion)
    return out;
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
    out.push_back(std::move(*decoded));
    at = sumAt + 4;
  }
  return out;
}

std::string EncodeReplayFile(const std::vector<GameRecord>& records) {
  std::string out(kMagic);
  out.push_back(static_cast<char>(kReplayFileVersion));
  out.push_back('\0');
  for (const GameRecord& r : records) {
    const std::string bytes = EncodeGameRecord(r);
    if (bytes.empty()) continue;
    const uint32_t sum = ReplayChecksum(bytes);
    out.push_back(static_cast<char>(bytes.size() & 0xFF));
    out.push_back(static_cast<char>(bytes.size() >> 8));
    out += bytes;
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(sum >> shift & 0xFF));
  }
  return out;
}

bool InMonth(const GameRecord& r, int year, int month) { return r.year == year && r.month == month; }

std::vector<GameRecord> KeepReplays(std::vector<GameRecord> kept, const GameRecord& added, int year, int month) {
  kept.push_back(added);
  std::vector<GameRecord> current, earlier;
  const int thisMonth = year * 12 + (month - 1);
  for (GameRecord& r : kept) {
    if (InMonth(r, year, month))
      current.push_back(std::move(r));
    else if (MonthKey(r) < thisMonth)
      earlier.push_back(std::move(r));  // a game dated after this month (a clock set back) is dropped
  }
  SortBest(current);
  std::vector<GameRecord> out;
  std::map<std::string, bool> ownerSeen;
  for (GameRecord& r : current) {
    const bool firstOfOwner = !ownerSeen[UpperAscii(r.owner)];
    ownerSeen[UpperAscii(r.owner)] = true;
    if ((out.size() < kReplayBestShown || firstOfOwner) && out.size() < kReplayKeptMax) out.push_back(std::move(r));
  }
  if (!earlier.empty()) {
    const int latest = MonthKey(
        *std::max_element(earlier.begin(), earlier.end(), [](auto& a, auto& b) { return MonthKey(a) < MonthKey(b); }));
    std::erase_if(earlier, [latest](const GameRecord& r) { return MonthKey(r) != latest; });
    SortBest(earlier);
    out.push_back(std::move(earlier.front()));
  }
  return out;
}

ReplayChoices ChooseReplays(const std::vector<GameRecord>& kept, std::string_view owner, int year, int month) {
  ReplayChoices c;
  std::vector<GameRecord> current, earlier;
  const int thisMonth = year * 12 + (month - 1);
  for (const GameRecord& r : kept) {
    if (InMonth(r, year, month))
      current.push_back(r);
    else if (MonthKey(r) == thisMonth - 1)
      earlier.push_back(r);
  }
  SortBest(current);
  SortBest(earlier);
  const std::string upperOwner = UpperAscii(std::string(owner));
  bool ownShown = false;
  for (const GameRecord& r : current) {
    const bool own = !upperOwner.empty() && UpperAscii(r.owner) == upperOwner;
    if (c.Best.size() < kReplayBestShown) {
      c.Best.push_back(r);
      ownShown = ownShown || own;
    } else if (own && !ownShown) {
      c.Own.push_back(r);
      ownShown = true;
    }
  }
  if (!earlier.empty()) c.LastMonth.push_back(earlier.front());
  return c;
}

std::vector<GameRecord> ReadReplays() {
  std::string bytes;
  if (!ReadRegularFile(kReplayFile, bytes).Ok()) return {};
  return DecodeReplayFile(bytes);
}

void KeepReplay(const GameRecord& record) {
  SharedFileLock lock(kPlayerFile);
  if (lock.Abandoned()) return;
  const DateTime now = DoorClock().Now();
  std::string before;
  const bool read = ReadRegularFile(kReplayFile, before).Ok();
  const std::vector<GameRecord> kept = read ? DecodeReplayFile(before) : std::vector<GameRecord>{};
  const std::string bytes = EncodeReplayFile(KeepReplays(kept, record, now.year, now.month));
  // A game that joins none of the kept places leaves the file as it is: no write, no flush.
  if (read && bytes == before) return;
  const FileStatus written = ReplaceFile(kReplayFile, bytes);
  if (!written.Ok())
    LogEvent(LogLevel::Error, "error: the game's replay is not kept: writing " + std::string(kReplayFile) + ": " +
                                  FileErrorText(written.Error));
}

}  // namespace lnr
