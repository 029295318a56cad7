/*
 * Turns boards' best games into the signed games section of a league file and back, and keeps that
 * section on disk between runs. On the way out, BestGameToSend picks one record, CapLeagueGames
 * trims a collection, and EncodeLeagueGames writes a head line, hex lines for each game and one
 * signature line per signer. On the way in, LeagueGamesReader takes the section line by line
 * through its stages, and what it gathered counts only once Finish has seen a matching signature.
 * TakeLeagueGame is the shared gate: a sender applies it before sending, a reader before taking.
 */
#include "league/league_games.h"

#include <algorithm>
#include <cerrno>

#include "door/file_lookup.h"
#include "door/local/decimal.h"
#include "door/platform/files.h"
#include "door/platform/hmac.h"
#include "door/sysop_log.h"
#include "files/shared_file.h"
#include "league/league_exchange.h"
#include "players/replay_file.h"

namespace lnr {

const char kLeagueGamesFile[] = "LGBEST.DAT";

namespace {

constexpr size_t kLineMax = 512;
// The most a section's lines before its signatures may be (a hub at its caps writes less).
constexpr size_t kSectionBytesMax = 2 * kLeagueGamesBytesMax + 128 * kLeagueBoardsMax + 64 * 1024;

std::string_view WithoutEnd(std::string_view raw) {
  if (raw.ends_with('\n')) raw.remove_suffix(1);
  if (raw.ends_with('\r')) raw.remove_suffix(1);
  return raw;
}

// The value after "KEY " when the line has that key.
std::optional<std::string_view> Value(std::string_view line, std::string_view key) {
  // The size test comes first because key.size() is used as an index. The blank after the key
  // keeps keys that begin alike apart: "GAMES 2024-05 7 1" does not match "GAME", and a "GAME"
  // line does not match "G".
  if (line.size() <= key.size() || !line.starts_with(key) || line[key.size()] != ' ') return std::nullopt;
  return line.substr(key.size() + 1);
}

// The first word of s, taken off s (a single blank after it).
std::optional<std::string_view> Word(std::string_view& s) {
  const size_t blank = s.find(' ');
  // A word must be followed by a blank, so the last field of a line is never a Word; callers read
  // it from what remains of s. From "2024-05 17 3" two calls give the month and "17" and leave
  // "3".
  if (blank == std::string_view::npos || blank == 0) return std::nullopt;
  std::string_view w = s.substr(0, blank);
  s.remove_prefix(blank + 1);
  return w;
}

bool ValidMonth(std::string_view m) {
  if (m.size() != 7 || m[4] != '-') return false;
  auto year = DecimalDigits(m.substr(0, 4), 4), month = DecimalDigits(m.substr(5, 2), 2);
  return year && month && *month >= 1 && *month <= 12;
}

bool Showable(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u >= 32 && u != 127;
  });
}

// Reads the score straight from the record's bytes, low byte first and signed, so sorting needs no
// full decode: bytes 2c 01 give 300. A record too short to hold both bytes counts as 0.
int Score(const LeagueGame& g) {
  if (g.record.size() <= kRecordScoreAt + 1) return 0;
  auto lo = static_cast<unsigned char>(g.record[kRecordScoreAt]);
  auto hi = static_cast<unsigned char>(g.record[kRecordScoreAt + 1]);
  return static_cast<int16_t>(lo | hi << 8);
}

// Lower case only, as AppendGameLines writes it; -1 marks any other character, capitals included.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// The size is checked before decoding, so an oversized record costs no decoding work. The record's
// own year and month must give exactly the month asked for, which keeps an old game out of a new
// table. The reason goes to why only when the caller passed one.
std::optional<GameRecord> TakeLeagueGame(std::string_view bytes, std::string_view month, std::string* why) {
  auto refuse = [&](const char* reason) -> std::optional<GameRecord> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (bytes.size() > kLeagueGameBytesMax) return refuse("too large");
  std::optional<GameRecord> r = DecodeGameRecord(bytes);
  if (!r) return refuse("not a game record this board reads");
  if (!Showable(r->owner) || !Showable(r->shown)) return refuse("control bytes in a name");
  if (r->score < 0 || r->score > 300 || r->day < 1 || r->day > 31 || r->hour > 23 || r->minute > 59)
    return refuse("a score or date no game has");
  if (!ValidMonth(month) || MonthText(r->year, r->month) != month) return refuse("not of the table's month");
  return r;
}

std::string BestGameToSend(const std::vector<GameRecord>& games, int year, int month) {
  const GameRecord* best = nullptr;
  std::string bytes;
  for (const GameRecord& g : games) {
    // Only a strictly higher score replaces the best, so of equal games the first in the list
    // stays.
    if (!InMonth(g, year, month) || (best && g.score <= best->score)) continue;
    std::string encoded = EncodeGameRecord(g);
    // A game that cannot be encoded, or that a reader would refuse, is passed over before best
    // changes; a lower game that can be sent still gets its chance. With none left the result is
    // empty.
    if (encoded.empty() || !TakeLeagueGame(encoded, MonthText(year, month))) continue;
    best = &g;
    bytes = std::move(encoded);
  }
  return bytes;
}

void CapLeagueGames(std::vector<LeagueGame>& games) {
  // Highest scores first, so the caps below cost the lowest games their place and a board listed
  // twice keeps its better game. The stable sort leaves equal scores in the order given.
  std::stable_sort(games.begin(), games.end(),
                   [](const LeagueGame& a, const LeagueGame& b) { return Score(a) > Score(b); });
  std::vector<LeagueGame> kept;
  size_t bytes = 0;
  for (LeagueGame& g : games) {
    const bool listed = std::any_of(kept.begin(), kept.end(),
                                    [&](const LeagueGame& k) { return k.address == g.address; });
    // A game that does not fit is skipped without ending the loop, so a smaller one further down
    // may still use the remaining bytes.
    if (listed || g.record.empty() || g.record.size() > kLeagueGameBytesMax ||
        bytes + g.record.size() > kLeagueGamesBytesMax || kept.size() >= static_cast<size_t>(kLeagueBoardsMax))
      continue;
    bytes += g.record.size();
    kept.push_back(std::move(g));
  }
  games = std::move(kept);
}

// Rounds up: one byte more than kGameLineBytes needs two lines, and zero bytes need none. The
// reader expects exactly this many "G" lines, so it must agree with how AppendGameLines splits a
// record.
size_t GameLineCount(size_t bytes) { return (bytes + kGameLineBytes - 1) / kGameLineBytes; }

void AppendGameLines(std::string& out, std::string_view record) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (size_t at = 0; at < record.size(); at += kGameLineBytes) {
    out += "G ";
    for (char c : record.substr(at, kGameLineBytes)) {
      auto u = static_cast<unsigned char>(c);
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
    out += "\r\n";
  }
}

bool AppendGameLine(std::string& record, std::string_view hex, size_t max) {
  // The length is tested before anything is added, so record never grows past max. A bad digit
  // further on returns false with the earlier bytes of the line already appended; the record is
  // then of no use to the caller.
  if (hex.empty() || hex.size() % 2 != 0 || hex.size() > 2 * kGameLineBytes || record.size() + hex.size() / 2 > max)
    return false;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    record += static_cast<char>(hi << 4 | lo);
  }
  return true;
}

std::string EncodeLeagueGames(const LeagueGames& section, const std::vector<LeagueSigner>& signers) {
  // Within the caps a reader keeps to, in the order given (a reader takes them in that order).
  std::vector<const LeagueGame*> games;
  size_t bytes = 0;
  for (const LeagueGame& g : section.Games) {
    const bool listed = std::any_of(games.begin(), games.end(),
                                    [&](const LeagueGame* k) { return k->address == g.address; });
    if (listed || g.record.empty() || g.record.size() > kLeagueGameBytesMax ||
        bytes + g.record.size() > kLeagueGamesBytesMax || games.size() >= static_cast<size_t>(kLeagueBoardsMax))
      continue;
    bytes += g.record.size();
    games.push_back(&g);
  }
  std::string body;
  // An estimate to avoid regrowing: two hex digits per byte, and four bytes per "G" line for the
  // "G " and CR LF. Adding kGameLineBytes per game allows for each record's partly filled last
  // line.
  body.reserve(64 + bytes * 2 + games.size() * 96 + GameLineCount(bytes + games.size() * kGameLineBytes) * 4 +
               (signers.size() + 1) * 96);
  // The count comes from the games that passed the caps, not from section.Games, since the reader
  // expects exactly that many "GAME" lines before the signatures.
  body = "GAMES " + (ValidMonth(section.month) ? section.month : std::string("0000-01")) + " " +
         std::to_string(section.sequence) + " " + std::to_string(games.size()) + "\r\n";
  for (const LeagueGame* g : games) {
    std::string name = LeagueText(g->board, kBoardNameMax);
    body += "GAME " + FtnAddressText(g->address) + " " + std::to_string(g->record.size()) + " " +
            (name.empty() ? FtnAddressText(g->address) : name) + "\r\n";
    AppendGameLines(body, g->record);
  }
  // The signature lines, each over the lines above them, go on the same text (no copy of it).
  std::string macs;
  // Signers without a key get no line and are not counted. The post-increment lets
  // kLeagueBoardsMax + 1 signatures through, the same number the reader accepts.
  size_t signed_ = 0;
  for (const LeagueSigner& signer : signers) {
    if (signer.key.empty() || signed_++ > static_cast<size_t>(kLeagueBoardsMax)) continue;
    macs += "GAMEMAC " + FtnAddressText(signer.address) + " " + LeagueHmac(signer.key, body) + "\r\n";
  }
  // Joined only after the loop: every signature covers the head and game lines alone, so a member
  // can check its own without regard to the others.
  body += macs;
  return body;
}

// The section's HMAC-SHA256, fed line by line.
struct LeagueGamesReader::Mac : HmacSha256 {
  using HmacSha256::HmacSha256;
};

LeagueGamesReader::LeagueGamesReader(const LeagueSigner& reader, bool keep)
    : reader_(reader), mac_(std::make_unique<Mac>(reader.key)), keep_(keep) {}

LeagueGamesReader::~LeagueGamesReader() = default;

// Every signature line must be well formed, but only the reader's own address is compared; lines
// for other boards are counted and passed over. An empty key or an empty digest never matches.
void LeagueGamesReader::Signature(std::string_view line) {
  auto v = Value(line, "GAMEMAC");
  std::string_view rest = v ? *v : std::string_view{};
  auto addressText = v ? Word(rest) : std::nullopt;
  auto address = addressText ? ParseFtnAddress(*addressText) : std::nullopt;
  if (!address || ++signatures_ > static_cast<size_t>(kLeagueBoardsMax) + 1) return Fail("bad games signature line");
  if (*address == reader_.address && !reader_.key.empty() && !want_.empty() && SameSecretBytes(rest, want_))
    matched_ = true;
}

void LeagueGamesReader::Line(std::string_view raw) {
  // The first failure is final: later lines are ignored and Finish reports that error.
  if (!error_.empty()) return;
  const std::string_view line = WithoutEnd(raw);
  if (line.size() > kLineMax) return Fail("line too long");
  if (stage_ == Stage::Signatures) return Signature(line);
  read_ += raw.size();
  if (read_ > kSectionBytesMax) return Fail("games section too large");
  // The raw line goes in, line end included, because the signature covers the bytes as written.
  // This comes before the parsing so that the section's last game line is in the digest when it is
  // closed below.
  mac_->Update(raw);
  switch (stage_) {
    case Stage::Head: {
      auto v = Value(line, "GAMES");
      if (!v) return Fail("bad games line");
      std::string_view rest = *v;
      auto month = Word(rest), seq = Word(rest);
      // Eighteen digits always fit in 64 bits, so the sequence cannot overflow.
      auto sequence = seq ? DecimalDigits(*seq, 18) : std::nullopt;
      auto count = DecimalDigits(rest, 4);
      if (!month || !ValidMonth(*month) || !sequence || !count || *count > static_cast<uint64_t>(kLeagueBoardsMax))
        return Fail("bad games line");
      games_.month = std::string(*month);
      games_.sequence = *sequence;
      gamesLeft_ = *count;
      NextGame();
      break;
    }
    case Stage::Game: {
      auto v = Value(line, "GAME");
      if (!v) return Fail("bad game line");
      std::string_view rest = *v;
      auto addressText = Word(rest), lengthText = Word(rest);
      auto address = addressText ? ParseFtnAddress(*addressText) : std::nullopt;
      auto length = lengthText ? DecimalDigits(*lengthText, 5) : std::nullopt;
      if (!address || !length || *length == 0 || *length > kGameRecordMaxBytes) return Fail("bad game line");
      current_ = {*address, LeagueText(rest, kBoardNameMax), {}};
      if (current_.board.empty()) current_.board = FtnAddressText(*address);
      length_ = *length;
      linesLeft_ = GameLineCount(length_);
      --gamesLeft_;
      stage_ = Stage::Lines;
      return;
    }
    case Stage::Lines: {
      auto v = Value(line, "G");
      // Passing length_ as the limit refuses a record that outgrows its declared length at the
      // line where it happens; the test after the last line catches one that is too short.
      if (!v || !AppendGameLine(current_.record, *v, length_)) return Fail("bad game lines");
      if (--linesLeft_ > 0) return;
      if (current_.record.size() != length_) return Fail("bad game lines");
      std::string why;
      const std::string who = "the best game of " + FtnAddressText(current_.address) + " left out (";
      // taken_ holds only accepted games, so a board whose first game was refused may still have a
      // later one taken. Any of these refusals costs that one game and leaves a note, while a
      // malformed line fails the whole section.
      const bool twice = std::find(taken_.begin(), taken_.end(), current_.address) != taken_.end();
      if (twice)
        notes_.push_back(who + "a second game of the board)");
      else if (!TakeLeagueGame(current_.record, games_.month, &why))
        notes_.push_back(who + why + ")");
      else if (kept_ + length_ > kLeagueGamesBytesMax)
        notes_.push_back(who + "the file's games are at their cap)");
      else {
        kept_ += length_;
        taken_.push_back(current_.address);
        // Without keep_ the game passes the same checks and counts toward the same cap, so the
        // notes are the same, but its bytes are dropped.
        if (keep_) games_.Games.push_back(std::move(current_));
      }
      current_ = {};
      NextGame();
      break;
    }
    case Stage::Signatures: break;
  }
  // Reached when the head or a finished game leaves no more games to read. The digest is closed
  // once here, as later lines go to Signature and return early.
  if (stage_ == Stage::Signatures) want_ = mac_->FinalHex();
}

// Call it once, after the last line: the games are moved out. Notes are handed over only when the
// signature matched, so an unverified section leaves just its error.
LeagueRead<LeagueGames> LeagueGamesReader::Finish(std::vector<std::string>* notes) {
  if (!error_.empty()) return {std::nullopt, error_};
  if (stage_ != Stage::Signatures) return {std::nullopt, "games section cut short"};
  if (!matched_) return {std::nullopt, "bad games signature"};
  if (notes) notes->insert(notes->end(), notes_.begin(), notes_.end());
  return {std::move(games_), {}};
}

// No games means the file should be gone, so one that was never there counts as success. Otherwise
// the section is signed for this board alone, and ReadLeagueGamesFile needs the same address and
// key to accept it.
bool WriteLeagueGamesFile(const std::optional<LeagueGames>& games, const LeagueSigner& self) {
  if (!games) {
    const int removed = RemoveFile(kLeagueGamesFile);
    if (removed == 0 || removed == ENOENT) return true;
    LogEvent(LogLevel::Error, "league: cannot remove " + std::string(kLeagueGamesFile) + ": " + FileErrorText(removed));
    return false;
  }
  FileStatus st = ReplaceFile(kLeagueGamesFile, EncodeLeagueGames(*games, {self}));
  if (!st.Ok())
    LogEvent(LogLevel::Error, "league: cannot write " + std::string(kLeagueGamesFile) + ": " + FileErrorText(st.error));
  return st.Ok();
}

std::optional<LeagueGames> ReadLeagueGamesFile(const LeagueSigner& self) {
  // Read in pieces: a board never holds more of it than the games it takes.
  int error = 0;
  File f = OpenRegularFile(kLeagueGamesFile, error);
  if (!f.Valid()) return std::nullopt;
  LeagueGamesReader in(self);
  std::vector<char> buf(64 * 1024);
  std::string partial;
  size_t total = 0;
  for (;;) {
    const int64_t r = ReadSome(f, buf.data(), buf.size(), error);
    if (r < 0) return std::nullopt;
    if (r == 0) break;
    total += static_cast<size_t>(r);
    // The allowance over kSectionBytesMax is for the signature lines, which the reader does not
    // count in that limit.
    if (total > kSectionBytesMax + 128 * kLeagueBoardsMax) return std::nullopt;
    std::string_view piece(buf.data(), static_cast<size_t>(r));
    while (!piece.empty()) {
      const size_t end = piece.find('\n');
      // partial carries a line that is split between two reads; the line end stays on it because
      // the digest needs it.
      partial.append(piece.substr(0, end == std::string_view::npos ? piece.size() : end + 1));
      piece.remove_prefix(end == std::string_view::npos ? piece.size() : end + 1);
      if (partial.size() > kLineMax + 2) return std::nullopt;  // no line of the section is so long
      if (end == std::string_view::npos) break;
      in.Line(partial);
      partial.clear();
    }
  }
  // A last line without a line end is still passed on.
  if (!partial.empty()) in.Line(partial);
  return in.Finish(nullptr).value;
}

namespace {
constexpr char kGamesCopyTemp[] = "LGBEST.TMP";
}  // namespace

LeagueGamesCopy::LeagueGamesCopy() {
  // A copy left by an interrupted run would make the exclusive create fail, so it is removed
  // first.
  RemoveFile(kGamesCopyTemp);
  int error = 0;
  file_ = OpenFile(kGamesCopyTemp, kOpenWrite | kOpenCreate | kOpenExclusive | kOpenNoFollow, 0664, error);
  if (!file_.Valid())
    LogEvent(LogLevel::Error, "league: cannot write " + std::string(kGamesCopyTemp) + ": " + FileErrorText(error));
}

LeagueGamesCopy::~LeagueGamesCopy() {
  // After a successful Keep the file is closed and failed_ is unset, so nothing is removed. An
  // open file or a failed one means the copy was not kept, and the temporary goes.
  if (!file_.Valid() && !failed_) return;
  file_.Close();
  RemoveFile(kGamesCopyTemp);
}

// Lines are copied as they come, with no check here; the signature is verified when
// ReadLeagueGamesFile reads the file back. After one failed write the rest are ignored and Keep
// refuses.
void LeagueGamesCopy::Line(std::string_view raw) {
  if (!file_.Valid() || failed_) return;
  if (const int error = WriteAll(file_, raw); error != 0) {
    LogEvent(LogLevel::Error, "league: cannot write " + std::string(kGamesCopyTemp) + ": " + FileErrorText(error));
    failed_ = true;
  }
}

bool LeagueGamesCopy::Keep() {
  if (!file_.Valid() || failed_) return false;
  // Synced and closed before the rename, so the real name never points to contents that may not
  // have reached the disk. The file is closed even when the sync failed, and the first error is
  // the one reported.
  int error = SyncFile(file_);
  if (const int closed = file_.Close(); error == 0) error = closed;
  if (error == 0) error = RenameFile(kGamesCopyTemp, kLeagueGamesFile);
  if (error != 0) {
    LogEvent(LogLevel::Error, "league: cannot keep " + std::string(kLeagueGamesFile) + ": " + FileErrorText(error));
    failed_ = true;
    return false;
  }
  // The rename itself lives in the directory, which needs its own sync to last through a crash.
  SyncDirectoryOf(kLeagueGamesFile);
  return true;
}

}  // namespace lnr
