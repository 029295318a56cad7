// The league's two files as text: a board's packet (its month's leaders, sent to the hub)
// and the hub's league file (every board's leaders, sent back to the members).  Both are
// versioned CR LF text signed with HMAC-SHA256: a packet under its board's own key (shared
// with the hub only), a league file once for every member under that member's key, so no
// member can speak for another; docs/LEAGUE.md describes them.  The readers are pure: bytes and the key in, a record or
// a reason out. Every text that comes out of a reader is CP437 without control bytes, so a name from another board can
// never reach a caller as an escape sequence.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "players/league_calls.h"  // LeagueWinner

namespace lnr {

// A FidoNet-technology address, zone:net/node[.point].
struct FtnAddress {
  int zone = 0, net = 0, node = 0, point = 0;
  friend bool operator==(const FtnAddress&, const FtnAddress&) = default;
  friend auto operator<=>(const FtnAddress&, const FtnAddress&) = default;
};
// Digits and separators only, each part within FTN's ranges (zone 1-32767, net and node
// 0-32767, point 0-32767); anything else gives nothing, so an address taken from a file can
// only ever make a path of digits.
std::optional<FtnAddress> ParseFtnAddress(std::string_view text);
std::string FtnAddressText(const FtnAddress& address);  // "1:2/3" or "1:2/3.4"

inline constexpr size_t kLeagueNameMax = 30;   // LEAGUE
inline constexpr size_t kBoardNameMax = 30;    // LEAGUEBOARD
inline constexpr size_t kPlayerNameMax = 30;   // a standings name, whole (the boards show 20)
inline constexpr int kPacketPlayersMax = 100;  // a board sends its first 100
inline constexpr int kLeagueBoardsMax = 1000;
inline constexpr size_t kPacketBytesMax = 64 * 1024;
inline constexpr size_t kTableBytesMax = 16 * 1024 * 1024;
inline constexpr int kLeagueVersion = 2;

// Sequences come from the writer's clock: the next is the clock's seconds since 1970 or one
// above the last, whichever is higher, so a board that lost its count starts above it.  A
// receiver takes none more than kSequenceAheadMax seconds above its own clock: no file can
// put a board's count out of reach.
inline constexpr int64_t kSequenceAheadMax = 2 * 24 * 60 * 60;
uint64_t NextLeagueSequence(uint64_t last, int64_t nowSeconds);
bool SequenceTooFarAhead(uint64_t sequence, int64_t nowSeconds);

// One player's month as the league carries it.
struct LeaguePlayer {
  std::string Name;        // standings name on its board, <= 20
  std::string LastPlayed;  // "MM-DD-YYYY"
  int TotalPins = 0, HighGame = 0, Average = 0, Games = 0;
  int Strikes = 0, Spares = 0, Gutters = 0, Balls = 0;
  friend bool operator==(const LeaguePlayer&, const LeaguePlayer&) = default;
};

// A board's packet for its hub.
struct LeaguePacket {
  std::string league;
  std::string board;  // the board's name as players see it
  FtnAddress address;
  std::string month;  // "YYYY-MM"
  uint64_t sequence = 0;
  std::vector<LeaguePlayer> players;
  // The board's best game of the month, its record's bytes (empty: none); only to a hub that
  // reads games (league_games.h), since a board of the release before refuses the lines.
  std::string game;
  friend bool operator==(const LeaguePacket&, const LeaguePacket&) = default;
};

// A board's best game as a league file carries it (league_games.h).
struct LeagueGame {
  FtnAddress address;
  std::string board;   // the board's name (the hub's, made safe to show)
  std::string record;  // the game record's bytes
  friend bool operator==(const LeagueGame&, const LeagueGame&) = default;
};

// One board in the hub's league file.
struct LeagueBoardEntry {
  FtnAddress address;
  std::string Name;
  uint64_t sequence = 0;   // the packet of the board the hub holds
  std::string lastPacket;  // when the hub took that packet, "YYYY-MM-DD HH:MM"
  std::vector<LeaguePlayer> players;
  friend bool operator==(const LeagueBoardEntry&, const LeagueBoardEntry&) = default;
};

// The hub's league file.
struct LeagueFile {
  std::string league;
  FtnAddress hub;
  std::string month;
  uint64_t sequence = 0;
  LeagueWinner lastWinner;
  std::vector<LeagueBoardEntry> boards;
  // The games section after the signatures: a hub of this release always writes one (a
  // member sends its best game only to such a hub); a reader that keeps games fills Games.
  bool gamesSection = false;
  std::vector<LeagueGame> Games;
  friend bool operator==(const LeagueFile&, const LeagueFile&) = default;
};

// HMAC-SHA256 of bytes under key, as 64 lower-case hex digits ("" when the system cannot).
std::string LeagueHmac(std::string_view key, std::string_view bytes);

// A board that signs or reads a league file: its address and its key.
struct LeagueSigner {
  FtnAddress address;
  std::string key;
};

// Writers: the signed file's whole bytes.  Texts are cut to their lengths and stripped of
// control bytes on the way out as on the way in.  A league file carries one signature line
// per signer (the hub's own and every member's).
std::string EncodeLeaguePacket(const LeaguePacket& packet, std::string_view key);
std::string EncodeLeagueFile(const LeagueFile& file, const std::vector<LeagueSigner>& signers);

// Readers.  On failure the record is empty and Error says why in a few words (for the log).
template <typename T>
struct LeagueRead {
  std::optional<T> value;
  std::string error;
  std::vector<std::string> notes;  // what a file taken left out (its games), for the log
};
LeagueRead<LeaguePacket> DecodeLeaguePacket(std::string_view bytes, std::string_view key);
// The address a packet gives, read before its signature is checked: only to find the key to
// check it with.
std::optional<FtnAddress> LeaguePacketSender(std::string_view bytes);
// A league file as the board `reader` reads it: the signature line of its address, under its key.
LeagueRead<LeagueFile> DecodeLeagueFile(std::string_view bytes, const LeagueSigner& reader);

// What a reader does with a league file's games section (league_games.h): passes over it, as
// the release before reads it; keeps its games; or checks it (its notes, no games held).
enum class LeagueGamesUse { Skip, Keep, Check };

// A league file read piece by piece, so a board never holds all of a large one: the bytes are
// fed in pieces of any size, each board goes to onBoard as soon as it is read, and Finish says
// whether the whole file verified.  Nothing handed out may be trusted before Finish gives a
// value; DecodeLeagueFile is this with every board kept.
class LeagueFileStream {
 public:
  using BoardSink = std::function<void(LeagueBoardEntry&&)>;
  // Every line of the games section, as it came, once read (not yet checked).
  using LineSink = std::function<void(std::string_view)>;
  LeagueFileStream(const LeagueSigner& reader, BoardSink onBoard, LeagueGamesUse games = LeagueGamesUse::Skip,
                   LineSink gamesLines = {});
  ~LeagueFileStream();
  LeagueFileStream(const LeagueFileStream&) = delete;
  LeagueFileStream& operator=(const LeagueFileStream&) = delete;
  void Feed(std::string_view bytes);
  // The file's head (its Boards left empty: they went to the sink), or why it is refused.
  // A games section that does not verify leaves the head good: its games are left out, noted.
  LeagueRead<LeagueFile> Finish();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// The head of a league file (league, hub, month, sequence), its signature checked but its
// boards not read: what an import compares a newer file against.
struct LeagueFileHead {
  std::string league, month;
  FtnAddress hub;
  uint64_t sequence = 0;
};
std::optional<LeagueFileHead> ReadLeagueFileHead(std::string_view bytes, const LeagueSigner& reader);

// Text from another board made safe to show: control bytes (0-31, 127) removed, then cut.
std::string LeagueText(std::string_view text, size_t max);

}  // namespace lnr
