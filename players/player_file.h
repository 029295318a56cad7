// PLAYER.DAT, the month's player file: 105-byte records, one per caller, shared by all nodes.
// The current caller's record lives in CurrentPlayer() at position PlayerIndex().
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/shared_file.h"
#include "players/player_record.h"

namespace lnr {

inline constexpr size_t kPlayerRecordSize = 105;
inline constexpr int kStandingsSlots = 100;
extern const char kPlayerFile[];  // "PLAYER.DAT" in the game's working directory

// The record codec, field by field at the file's offsets.  Decoding never fails: a length
// byte larger than its field is taken as the field's size, missing bytes read as zero, and
// control characters in the texts read as ".".
std::string EncodePlayerRecord(const PlayerRecord& record);
PlayerRecord DecodePlayerRecord(std::string_view bytes);

// Text from a file or a caller made safe to show: control characters (an escape sequence in a
// garbled record, a hand-edited file or a caller's line) become ".", CP437 glyphs stay.
std::string PrintableText(std::string_view text);

// Slots 1..n (slot 0 unused) for the standings, the bulletins and the month rollover: one
// slot per record of the file, and never fewer than 100 (the ones past the file's records
// empty), so a month of up to 100 players ranks exactly as the 100-slot table always did.
class StandingsTable {
 public:
  StandingsTable() : slots_(kStandingsSlots + 1) {}
  PlayerRecord& operator[](size_t slot) { return slots_[slot]; }
  const PlayerRecord& operator[](size_t slot) const { return slots_[slot]; }
  int Slots() const { return static_cast<int>(slots_.size()) - 1; }
  // Empties the table to hold records slots (at least 100).
  void Clear(size_t records);
  std::vector<PlayerRecord>::iterator SlotsBegin() { return slots_.begin() + 1; }
  std::vector<PlayerRecord>::iterator SlotsEnd() { return slots_.end(); }

 private:
  std::vector<PlayerRecord> slots_;
};
StandingsTable& Standings();

// The eight ranking fields, in standings category order (category 1 = TotalPins).
enum class StandingsField { TotalPins = 1, HighGame, Average, Strikes, Spares, Gutters, Games, Balls };
int16_t FieldValue(const PlayerRecord& record, StandingsField field);
StandingsField CategoryField(int category);  // 1-8

// Largest first.  The 100-slot table of a month of up to 100 players is put in order by the
// quicksort it always was, so equal values land where that exact sort puts them; a larger
// table keeps equal values in file order (a stable sort, which no input can slow down).
void SortStandings(StandingsTable& table, StandingsField field);
void SortStandings(StandingsField field);

// Clears the table and reads every record of the file in file order into slots 1, 2, ...
// Gives the number read; a missing file reads as none; any other failure ends the run.
int LoadStandingsTable();
FileStatus ReadStandingsTable(StandingsTable& table, int& count);

// Number of whole records in the player file (0 when it is missing); ends the run on error.
int PlayerFileRecordCount();

// The name of a record on the standings, bulletins and monthly winners: its alias when
// aliases are allowed and it has one, else the full name; cut to 20 unless told otherwise.
std::string StandingsName(const PlayerRecord& record, bool aliasAllowed, bool cutTo20 = true);
// The whole standings name (up to 30 characters) without trailing blanks, as the web feed and
// the league carry it.
std::string WholeStandingsName(const PlayerRecord& record, bool aliasAllowed);
// The current caller's name in the game: alias (when allowed and set) or the first name.
std::string DisplayName();

// First letter a-z upper, the rest A-Z lower, cut to 16 characters.
std::string CapitalisedName(std::string_view name);
void FormatCallerName();
// "First Last" cut to 30, as the record stores it.
std::string CallerFullName();

// The games-per-day setting as a number (0 when it is not one).
int GamesPerDayValue();
PlayerRecord MakePlayerRecord(const std::string& fullName, const std::string& alias, int gamesPerDay);
void NewPlayerRecord(const std::string& alias);  // fills the current record

bool PlayerFileExists();

// The current record from / to the file at PlayerIndex.  Errors are ignored, and a save
// writes only over the caller's own record: when the record at PlayerIndex holds another
// name (the file was rolled over and started again) or is gone, nothing is written.
void LoadPlayer();
void SavePlayer();

// The file-level steps of identifying the caller.  FindPlayer gives the last record whose
// name matches upperName (-1 for none); AddPlayer appends under the lock, so two new
// callers at once get different positions, and turns the month first when the file is of
// an earlier one.
FileStatus FindPlayer(const std::string& upperName, int64_t& index);
FileStatus AddPlayer(const PlayerRecord& record, int64_t& index);
FileStatus AliasInUse(const std::string& alias, bool& inUse);

// Adds amount to a 16-bit counter, stopping at 32767 (and -32768) instead of wrapping, so a
// busy month never turns a leader's total negative.
void AddToCounter(int16_t& counter, int amount);

void RecordGameResult(int score);

// What the player file needs of a game left half-way; the game hands it down when it is
// quit or idled out.
struct InterruptedGame {
  int Frame = 1;                    // the frame being played
  std::array<int16_t, 13> Total{};  // running totals, frames 1-12 (index 0 unused)
  bool counted = false;             // the game was already counted in the record's games
};
// The game's score so far (the last running total up to its frame); a player with no game
// yet has this one counted.  Saves the record.
int SalvageInterruptedGame(const InterruptedGame& game);

struct TodayInfo {
  std::string date;       // "MM-DD-YYYY"
  std::string monthName;  // "January" ...
};
TodayInfo TodayText();

// Start-up removal of a player file that holds no whole record.
void TidyPlayerFile();

// Set when this run created the player file (a new caller of a new month).
bool& NewPlayerFileCreated();

}  // namespace lnr
