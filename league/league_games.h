// The league's best games: each board's best game of the month, as its game record
// (players/game_record.h), carried in the board's packet to the hub and in the hub's league
// file on to every board, and kept by each board in LGBEST.DAT for its callers' replays.
//
// In a packet the game is part of the signed body.  In a league file it is a section of its
// own after the signature lines, signed once for every reader like the body: a board of the
// release before reads a league file up to its own signature line and nothing after it, so it
// takes the table and never sees the games.  The same section is the whole of LGBEST.DAT.
// The readers are pure and bounded; docs/LEAGUE.md describes the lines.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/platform/files.h"
#include "league/league_format.h"
#include "players/game_record.h"

namespace lnr {

extern const char kLeagueGamesFile[];  // "LGBEST.DAT"

// A record longer than this is not sent (a board sends its best game that fits); the records
// of one file together stay within kLeagueGamesBytesMax (the hub keeps the best scores).
inline constexpr size_t kLeagueGameBytesMax = 2048;
inline constexpr size_t kLeagueGamesBytesMax = 512 * 1024;
inline constexpr size_t kGameLineBytes = 200;  // bytes of a record on one G line (400 hex digits)

// A record from another board, decoded, when this board takes it: within the size cap, a
// record this version reads, bowled in `month` ("YYYY-MM"), names without control bytes, a
// score and a date a game can have (the score is the record's word: only its replay shows it).
// Otherwise nothing, and why in a few words.
std::optional<GameRecord> TakeLeagueGame(std::string_view record, std::string_view month, std::string* why = nullptr);

// The best game of `games` in `month` whose record fits a packet, as bytes (empty: none).
std::string BestGameToSend(const std::vector<GameRecord>& games, int year, int month);

// Keeps the best scores within kLeagueGamesBytesMax (and one game a board), best first.
void CapLeagueGames(std::vector<LeagueGame>& games);

// The G lines of a record, and one line's hex digits added to a record being read (false
// when they are no whole bytes of hex or the record would pass `max`).
void AppendGameLines(std::string& out, std::string_view record);
bool AppendGameLine(std::string& record, std::string_view hex, size_t max);
size_t GameLineCount(size_t bytes);

// The games section: the games of the table of `month`, `sequence`, signed for every signer.
struct LeagueGames {
  std::string month;
  uint64_t sequence = 0;
  std::vector<LeagueGame> Games;
  friend bool operator==(const LeagueGames&, const LeagueGames&) = default;
};
std::string EncodeLeagueGames(const LeagueGames& games, const std::vector<LeagueSigner>& signers);

// Reads a games section line by line (each line with its end, as it came) for one reader,
// never holding more than the games it takes (none without keep).  Finish checks the line of
// the reader's address with its key: on success the games it takes, with in `notes` a line for
// each game it left out (a bad or oversized record); on failure nothing and why.
class LeagueGamesReader {
 public:
  explicit LeagueGamesReader(const LeagueSigner& reader, bool keep = true);
  ~LeagueGamesReader();
  LeagueGamesReader(const LeagueGamesReader&) = delete;
  LeagueGamesReader& operator=(const LeagueGamesReader&) = delete;
  void Line(std::string_view raw);
  LeagueRead<LeagueGames> Finish(std::vector<std::string>* notes);

 private:
  enum class Stage { Head, Game, Lines, Signatures };
  struct Mac;
  void Fail(const char* why) {
    if (error_.empty()) error_ = why;
  }
  void NextGame() { stage_ = gamesLeft_ > 0 ? Stage::Game : Stage::Signatures; }
  void Signature(std::string_view line);

  LeagueSigner reader_;
  std::unique_ptr<Mac> mac_;
  std::string want_;  // the section's MAC under the reader's key, once its games are read
  Stage stage_ = Stage::Head;
  size_t read_ = 0;  // bytes of the section's lines before its signatures
  std::string error_;
  LeagueGames games_;
  std::vector<std::string> notes_;
  uint64_t gamesLeft_ = 0;
  size_t linesLeft_ = 0, length_ = 0, kept_ = 0, signatures_ = 0;
  LeagueGame current_;
  std::vector<FtnAddress> taken_;
  bool keep_ = true, matched_ = false;
};

// LGBEST.DAT: on the hub its table's section written whole (temporary file and rename),
// signed for the hub; or removed (games: nothing).  The reader gives nothing when there is no
// file or it does not verify for self.
bool WriteLeagueGamesFile(const std::optional<LeagueGames>& games, const LeagueSigner& self);
std::optional<LeagueGames> ReadLeagueGamesFile(const LeagueSigner& self);

// On a member, LGBEST.DAT is the section of the league file it takes, as the hub signed it for
// every member, copied line by line while the file is read (LGBEST.TMP), so the games are never
// held: Keep puts the copy in place once the file is taken, a copy not kept is removed.
class LeagueGamesCopy {
 public:
  LeagueGamesCopy();
  ~LeagueGamesCopy();
  LeagueGamesCopy(const LeagueGamesCopy&) = delete;
  LeagueGamesCopy& operator=(const LeagueGamesCopy&) = delete;
  void Line(std::string_view raw);
  bool Keep();

 private:
  File file_;
  bool failed_ = false;
};

}  // namespace lnr
