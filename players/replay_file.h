// REPLAYS.DAT beside PLAYER.DAT: the month's games kept for their replay, and last month's
// high game after the month turns.  Replaced whole under PLAYER.DAT's lock; each entry carries
// its length and a checksum, and a reader keeps the entries before the first that fails them.
//
// The file: "LNRRPL", a version byte (1), a zero byte, then entries: length u16 (of the
// record), the record (game_record.h), FNV-1a u32 of the record; little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "players/game_record.h"

namespace lnr {

extern const char kReplayFile[];  // "REPLAYS.DAT"

inline constexpr size_t kReplayFileHeadBytes = 8;
inline constexpr uint8_t kReplayFileVersion = 1;
inline constexpr size_t kReplayEntryExtraBytes = 6;  // length and checksum
// The month's best games everyone sees, and how many games the file keeps at most: those
// and each player's best, then last month's high game.
inline constexpr size_t kReplayBestShown = 10;
inline constexpr size_t kReplayKeptMax = 400;
inline constexpr size_t kReplayFileMaxBytes = kReplayFileHeadBytes +
                                              (kReplayKeptMax + 1) * (kGameRecordMaxBytes + kReplayEntryExtraBytes);

uint32_t ReplayChecksum(std::string_view bytes);

// The entries in file bytes, in order, up to the first that is cut short or fails its
// checksum or its record's reader (and never past kReplayFileMaxBytes).
std::vector<GameRecord> DecodeReplayFile(std::string_view bytes);
std::string EncodeReplayFile(const std::vector<GameRecord>& records);

// Whether a record was bowled in the month of year/month.
bool InMonth(const GameRecord& record, int year, int month);

// What the file keeps once `added` joins `kept` in the month of year/month: the month's games,
// best first (the earlier of two equal scores first), as many as are among the best
// kReplayBestShown or a player's best, at most kReplayKeptMax; then the high game of the latest
// month before (one game), when there is one.
std::vector<GameRecord> KeepReplays(std::vector<GameRecord> kept, const GameRecord& added, int year, int month);

// The games a caller can pick for year/month: the best kReplayBestShown of the month, then the
// caller's own best (owner as in the player file) when it is not among them, then last month's
// high game.
struct ReplayChoices {
  std::vector<GameRecord> best;
  std::vector<GameRecord> own;        // none or one
  std::vector<GameRecord> lastMonth;  // none or one
};
ReplayChoices ChooseReplays(const std::vector<GameRecord>& kept, std::string_view owner, int year, int month);

// Adds a finished game to the file under the player file's lock (the month as the door's
// clock gives it).  A failure is logged; the game's result is saved either way.
void KeepReplay(const GameRecord& record);
// The file's entries (none when it is missing or unreadable).
std::vector<GameRecord> ReadReplays();
// ChooseReplays over the file, decoding whole only the games chosen.
ReplayChoices ReadReplayChoices(std::string_view owner, int year, int month);

}  // namespace lnr
