/*
 * Writes and reads the league's two signed text files, a board's packet and the hub's table of
 * boards. An encoder builds the body through its END line, computes an HMAC-SHA256 over exactly
 * those bytes and appends it as text. A packet is decoded from one buffer: CheckSigned settles
 * size, version and signature, then LineReader takes the fields in the encoder's order. A league
 * file goes through LeagueFileStream, which takes pieces of any size, hashes and parses line by
 * line, and judges the signature after the boards were handed out. Field order and limits must
 * stay alike in encoder and reader.
 */
#include "league/league_format.h"

#include <algorithm>
#include <charconv>

#include "door/local/decimal.h"
#include "door/platform/hmac.h"
#include "league/league_games.h"

namespace lnr {

namespace {

constexpr std::string_view kPacketMagic = "LNRLEAGUE PACKET 2";
constexpr std::string_view kTableMagic = "LNRLEAGUE TABLE 2";
// Longest line accepted, in bytes without its end. Code that looks at raw lines adds 2 for CR LF,
// so a whole line may take 514 bytes.
constexpr size_t kLineMax = 512;
constexpr int kFigureMax = 32767;  // the player file's counters are 16-bit

// A decimal of at most maxDigits digits, no sign, within [0, max].
std::optional<uint64_t> Number(std::string_view s, size_t maxDigits, uint64_t max) {
  const std::optional<uint64_t> v = DecimalDigits(s, maxDigits);
  if (!v || *v > max) return std::nullopt;
  return v;
}

std::string Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

bool DatePattern(std::string_view s, std::string_view pattern) {
  // A 9 in the pattern stands for any digit; other characters must match themselves. Only the
  // shape is tested, so the 00-00-0000 that PlayerLine writes for a date of another shape passes
  // when it is read back.
  if (s.size() != pattern.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (pattern[i] == '9') {
      if (s[i] < '0' || s[i] > '9') return false;
    } else if (s[i] != pattern[i]) {
      return false;
    }
  }
  return true;
}

bool ValidMonth(std::string_view m) {
  // The shape comes first because the arithmetic below indexes m[5] and m[6]. "2024-09" gives 0 *
  // 10 + 9 = 9 and passes; "2024-13" and "2024-00" do not.
  if (!DatePattern(m, "9999-99")) return false;
  int month = (m[5] - '0') * 10 + (m[6] - '0');
  return month >= 1 && month <= 12;
}

// Splits a signed file at its END line: the body (through END and its line end) and the
// signature lines after it.
struct Signed {
  std::string_view body;
  std::string_view signatures;
};
std::optional<Signed> SplitSigned(std::string_view bytes) {
  // The newline in front keeps a line that merely ends in END, such as a name, from being taken
  // for the end. A missing variant gives npos, the largest size_t, so min picks the earliest one
  // present.
  size_t crlf = bytes.find("\nEND\r\n"), lf = bytes.find("\nEND\n");
  size_t at = std::min(crlf, lf);
  if (at == std::string_view::npos) return std::nullopt;
  // The END line and its line end belong to the signed body: 6 bytes with CR LF, 5 with a bare LF.
  // The HMAC covers the bytes as they stand, so converting line ends on the way breaks the
  // signature.
  size_t bodyEnd = at + (at == crlf ? 6 : 5);
  return Signed{bytes.substr(0, bodyEnd), bytes.substr(bodyEnd)};
}

// The next line of text without its end, or nothing at the end.
std::optional<std::string_view> NextLine(std::string_view& text) {
  if (text.empty()) return std::nullopt;
  size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

bool MacMatches(std::string_view key, std::string_view body, std::string_view mac) {
  // An HMAC-SHA256 is 32 bytes, or 64 hex digits, so another length fails at once. An empty key
  // matches nothing, which means a board without a key accepts no file.
  if (mac.size() != 64 || key.empty()) return false;
  std::string want = LeagueHmac(key, body);
  return SameSecretBytes(want, mac);
}

// The one signature line of a packet: "HMAC <hex>".
bool PacketSignatureMatches(const Signed& s, std::string_view key) {
  std::string_view rest = s.signatures;
  auto line = NextLine(rest);
  // Exactly one line may follow the body: rest must be empty once that line is taken, so a second
  // line fails the packet.
  if (!line || !rest.empty() || !line->starts_with("HMAC ")) return false;
  return MacMatches(key, s.body, line->substr(5));
}

// The first line of a file names its kind and version; an older or newer version is told
// apart from a file that is no league file at all.
std::optional<std::string> VersionProblem(std::string_view bytes, std::string_view magic) {
  std::string_view rest = bytes.substr(0, kLineMax + 2);
  auto first = NextLine(rest);
  if (first && *first == magic) return std::nullopt;
  // For the table's magic, kind is "LNRLEAGUE TABLE " with its blank. A first line of "LNRLEAGUE
  // TABLE 3" is then reported as version 3. More than 5 characters after the blank count as no
  // league file, which also keeps the quoted text short.
  std::string_view kind = magic.substr(0, magic.rfind(' ') + 1);
  if (first && first->starts_with(kind) && first->size() <= kind.size() + 5)
    return "version " + std::string(first->substr(kind.size())) + " (this board reads version " +
           std::to_string(kLeagueVersion) + ")";
  return "not a league file";
}

// The body's lines, without their ends.  Gives false for an overlong line.
bool SplitLines(std::string_view body, std::vector<std::string_view>& lines) {
  while (!body.empty()) {
    size_t end = body.find('\n');
    std::string_view line = body.substr(0, end);
    body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.size() > kLineMax) return false;
    lines.push_back(line);
  }
  return true;
}

// Reads keyed lines in their fixed order.
class LineReader {
 public:
  // Keeps a reference, so the vector must outlive the reader, and so must the file's bytes that
  // the lines point into.
  explicit LineReader(const std::vector<std::string_view>& lines) : lines_(lines) {}
  bool Done() const { return at_ >= lines_.size(); }
  // The value after "KEY " of the next line, when the next line has that key.
  std::optional<std::string_view> Take(std::string_view key) {
    if (Done()) return std::nullopt;
    std::string_view line = lines_[at_];
    // A line that is just the key gives an empty value. The magic line and END, which carry none,
    // are taken this way.
    if (line == key) {
      ++at_;
      return std::string_view{};
    }
    // A line with another key leaves the position alone, so DecodeLeaguePacket can try for the
    // optional GAME line and still find END. The blank is tested so that "P" does not match
    // "PLAYERS 3".
    if (line.size() <= key.size() || !line.starts_with(key) || line[key.size()] != ' ') return std::nullopt;
    ++at_;
    return line.substr(key.size() + 1);
  }

 private:
  const std::vector<std::string_view>& lines_;
  size_t at_ = 0;
};

// Words split at single blanks; the last piece keeps its blanks (names hold spaces).
std::vector<std::string_view> Fields(std::string_view s, size_t count) {
  std::vector<std::string_view> out;
  // Stops one short of count so that the remainder stays whole: "a b c d" with a count of 3 gives
  // "a", "b" and "c d". With too few blanks fewer pieces come back, which is why callers check the
  // size.
  while (out.size() + 1 < count) {
    size_t sp = s.find(' ');
    if (sp == std::string_view::npos) break;
    out.push_back(s.substr(0, sp));
    s.remove_prefix(sp + 1);
  }
  out.push_back(s);
  return out;
}

std::string PlayerLine(const LeaguePlayer& p) {
  // Every field is forced into a form ReadPlayer accepts: figures are clamped to 0 through 32767,
  // an empty name becomes Unknown and a misshapen date becomes zeros. One odd player record would
  // otherwise make the receiver refuse the whole file.
  auto figure = [](int v) { return std::to_string(std::clamp(v, 0, kFigureMax)); };
  std::string name = LeagueText(p.Name, kPlayerNameMax);
  if (name.empty()) name = "Unknown";
  std::string date = DatePattern(p.LastPlayed, "99-99-9999") ? p.LastPlayed : "00-00-0000";
  return "P " + figure(p.TotalPins) + " " + figure(p.HighGame) + " " + figure(p.Average) + " " + figure(p.Games) + " " +
         figure(p.Strikes) + " " + figure(p.Spares) + " " + figure(p.Gutters) + " " + figure(p.Balls) + " " + date +
         " " + name + "\r\n";
}

std::optional<LeaguePlayer> ReadPlayer(std::string_view value) {
  std::vector<std::string_view> f = Fields(value, 10);
  if (f.size() != 10) return std::nullopt;
  LeaguePlayer p;
  // This must be the order in which PlayerLine writes the figures. Changing one side alone puts
  // values into the wrong counters without any error.
  int* figures[8] = {&p.TotalPins, &p.HighGame, &p.Average, &p.Games, &p.Strikes, &p.Spares, &p.Gutters, &p.Balls};
  for (size_t i = 0; i < 8; ++i) {
    auto v = Number(f[i], 5, kFigureMax);
    if (!v) return std::nullopt;
    *figures[i] = static_cast<int>(*v);
  }
  if (!DatePattern(f[8], "99-99-9999")) return std::nullopt;
  p.LastPlayed = std::string(f[8]);
  p.Name = LeagueText(f[9], kPlayerNameMax);
  if (p.Name.empty()) return std::nullopt;
  return p;
}

// A text field of another board: present, and not empty once made safe.
std::optional<std::string> ReadText(std::optional<std::string_view> value, size_t max) {
  if (!value) return std::nullopt;
  std::string t = LeagueText(*value, max);
  if (t.empty()) return std::nullopt;
  return t;
}

template <typename T>
LeagueRead<T> Fail(std::string why) {
  return {std::nullopt, std::move(why)};
}

// The checks every signed file passes before its fields are read.
template <typename T, typename Verify>
std::optional<LeagueRead<T>> CheckSigned(std::string_view bytes, size_t maxBytes, std::string_view magic, Verify verify,
                                         std::vector<std::string_view>& lines) {
  // The order decides the reason given: a file of another version is reported as that before its
  // signature is looked at, and no field is parsed until the signature holds. Nothing is returned
  // on success; lines then holds views into bytes, which must stay alive while they are used.
  if (bytes.size() > maxBytes) return Fail<T>("too large");
  if (auto problem = VersionProblem(bytes, magic)) return Fail<T>(*problem);
  auto s = SplitSigned(bytes);
  if (!s) return Fail<T>("no signature");
  if (!verify(*s)) return Fail<T>("bad signature");
  if (!SplitLines(s->body, lines)) return Fail<T>("line too long");
  if (lines.empty() || lines.front() != magic) return Fail<T>("not a league file of this version");
  if (lines.back() != "END") return Fail<T>("no END line");
  return std::nullopt;
}

}  // namespace

std::optional<FtnAddress> ParseFtnAddress(std::string_view text) {
  size_t colon = text.find(':');
  size_t slash = text.find('/');
  // The form is zone:net/node with an optional .point: "2:5020/1042.7" gives 2, 5020, 1042 and 7.
  // Without a dot the point is 0. Zone 0 is refused below, while net, node and point may be 0.
  if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon) return std::nullopt;
  size_t dot = text.find('.', slash);
  std::string_view zone = text.substr(0, colon);
  std::string_view net = text.substr(colon + 1, slash - colon - 1);
  std::string_view node = text.substr(slash + 1,
                                      dot == std::string_view::npos ? std::string_view::npos : dot - slash - 1);
  std::string_view point = dot == std::string_view::npos ? "0" : text.substr(dot + 1);
  auto z = Number(zone, 5, 32767), n = Number(net, 5, 32767), f = Number(node, 5, 32767), p = Number(point, 5, 32767);
  if (!z || !n || !f || !p || *z == 0) return std::nullopt;
  return FtnAddress{static_cast<int>(*z), static_cast<int>(*n), static_cast<int>(*f), static_cast<int>(*p)};
}

std::string FtnAddressText(const FtnAddress& a) {
  std::string s = std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
  // A point of 0 is left out; ParseFtnAddress reads that form back as point 0.
  if (a.point != 0) s += "." + std::to_string(a.point);
  return s;
}

std::string LeagueText(std::string_view text, size_t max) {
  std::string s;
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    // Control characters are dropped, line breaks among them, so a name cannot start a line of its
    // own inside a signed file. Bytes from 128 up stay, which keeps letters beyond ASCII.
    if (u >= 32 && u != 127) s += c;
  }
  s = Trimmed(s);
  // Trimmed a second time because the cut can leave a blank at the end: "AB CD" cut at 3 is "AB "
  // and becomes "AB".
  if (s.size() > max) s = Trimmed(s.substr(0, max));
  return s;
}

uint64_t NextLeagueSequence(uint64_t last, int64_t nowSeconds) {
  uint64_t clock = nowSeconds > 0 ? static_cast<uint64_t>(nowSeconds) : 0;
  // Goes above last even when the clock was set back: last 500 with a clock of 400 gives 501, and
  // with a clock of 900 gives 900. If the stored number is lost, the clock still puts the next one
  // above those taken from earlier times.
  return std::max(last + 1, clock);
}

bool SequenceTooFarAhead(uint64_t sequence, int64_t nowSeconds) {
  // A negative time counts as 0; otherwise the sum could be negative and turn into a huge unsigned
  // limit. A sequence exactly at the limit is still accepted.
  return sequence > static_cast<uint64_t>(std::max<int64_t>(nowSeconds, 0) + kSequenceAheadMax);
}

std::optional<FtnAddress> LeaguePacketSender(std::string_view bytes) {
  bytes = bytes.substr(0, std::min(bytes.size(), kPacketBytesMax));
  // No key is involved here, so the address is only what the file claims until DecodeLeaguePacket
  // accepts it. The encoder puts ADDRESS on the fourth line; the search gives up after eight.
  for (int n = 0; n < 8; ++n) {
    auto line = NextLine(bytes);
    if (!line) break;
    if (line->starts_with("ADDRESS ")) return ParseFtnAddress(line->substr(8));
  }
  return std::nullopt;
}

std::string LeagueHmac(std::string_view key, std::string_view bytes) { return HmacSha256::Hex(key, bytes); }

std::string EncodeLeaguePacket(const LeaguePacket& p, std::string_view key) {
  std::string body = std::string(kPacketMagic) + "\r\n";
  body += "LEAGUE " + LeagueText(p.league, kLeagueNameMax) + "\r\n";
  body += "BOARD " + LeagueText(p.board, kBoardNameMax) + "\r\n";
  body += "ADDRESS " + FtnAddressText(p.address) + "\r\n";
  body += "MONTH " + p.month + "\r\n";
  body += "SEQUENCE " + std::to_string(p.sequence) + "\r\n";
  // PLAYERS states the capped number, because the decoder takes exactly that many P lines and then
  // expects GAME or END. Players beyond the cap are left out.
  size_t n = std::min<size_t>(p.players.size(), kPacketPlayersMax);
  body += "PLAYERS " + std::to_string(n) + "\r\n";
  for (size_t i = 0; i < n; ++i) body += PlayerLine(p.players[i]);
  // An empty or oversized game record is left out and the packet still goes. The decoder would
  // refuse the whole packet for a GAME length of 0 or above the limit.
  if (!p.game.empty() && p.game.size() <= kGameRecordMaxBytes) {
    body += "GAME " + std::to_string(p.game.size()) + "\r\n";
    AppendGameLines(body, p.game);
  }
  body += "END\r\n";
  // The hash covers body through the line end of END, the same span SplitSigned cuts out, so body
  // must be complete by now.
  return body + "HMAC " + LeagueHmac(key, body) + "\r\n";
}

std::string EncodeLeagueFile(const LeagueFile& f, const std::vector<LeagueSigner>& signers) {
  std::string body = std::string(kTableMagic) + "\r\n";
  body += "LEAGUE " + LeagueText(f.league, kLeagueNameMax) + "\r\n";
  body += "HUB " + FtnAddressText(f.hub) + "\r\n";
  body += "MONTH " + f.month + "\r\n";
  body += "SEQUENCE " + std::to_string(f.sequence) + "\r\n";
  // The three winner lines are written in every file, since the reader expects each in its turn.
  // Their names may be empty, unlike a board's.
  body += "WINNER " + std::to_string(std::clamp(f.lastWinner.TotalPins, 0, kFigureMax)) + "\r\n";
  body += "WINNERNAME " + LeagueText(f.lastWinner.Name, kPlayerNameMax) + "\r\n";
  body += "WINNERBOARD " + LeagueText(f.lastWinner.board, kBoardNameMax) + "\r\n";
  size_t boards = std::min<size_t>(f.boards.size(), kLeagueBoardsMax);
  body += "BOARDS " + std::to_string(boards) + "\r\n";
  for (size_t b = 0; b < boards; ++b) {
    const LeagueBoardEntry& e = f.boards[b];
    size_t n = std::min<size_t>(e.players.size(), kPacketPlayersMax);
    // The reader refuses the whole file over one misshapen time, so zeros take its place.
    std::string when = DatePattern(e.lastPacket, "9999-99-99 99:99") ? e.lastPacket : "0000-00-00 00:00";
    body += "BOARD " + FtnAddressText(e.address) + " " + std::to_string(e.sequence) + " " + std::to_string(n) + " " +
            when + "\r\n";
    std::string name = LeagueText(e.Name, kBoardNameMax);
    // An empty NAME would also refuse the file, so the board's address stands in for it.
    body += "NAME " + (name.empty() ? FtnAddressText(e.address) : name) + "\r\n";
    for (size_t i = 0; i < n; ++i) body += PlayerLine(e.players[i]);
  }
  body += "END\r\n";
  std::string out = body;
  size_t signed_ = 0;
  for (const LeagueSigner& signer : signers) {
    // Signers without a key are skipped and not counted. The count is compared before it is
    // raised, so 0 through kLeagueBoardsMax pass, which makes kLeagueBoardsMax + 1 lines at most.
    // SignatureLine reads up to the same number, and the two must change together.
    if (signer.key.empty() || signed_++ > static_cast<size_t>(kLeagueBoardsMax)) continue;
    // Every line signs the same body under that signer's key, so a member can check the file with
    // its own key alone.
    out += "HMAC " + FtnAddressText(signer.address) + " " + LeagueHmac(signer.key, body) + "\r\n";
  }
  // After every signature line: a reader of the release before stops at its own.
  if (f.gamesSection) out += EncodeLeagueGames({f.month, f.sequence, f.Games}, signers);
  return out;
}

LeagueRead<LeaguePacket> DecodeLeaguePacket(std::string_view bytes, std::string_view key) {
  std::vector<std::string_view> lines;
  auto verify = [&](const Signed& signed_) { return PacketSignatureMatches(signed_, key); };
  if (auto failed = CheckSigned<LeaguePacket>(bytes, kPacketBytesMax, kPacketMagic, verify, lines)) return *failed;
  LineReader in(lines);
  // Steps over the magic line, which CheckSigned has already compared.
  in.Take(kPacketMagic);
  LeaguePacket p;
  auto league = ReadText(in.Take("LEAGUE"), kLeagueNameMax);
  auto board = ReadText(in.Take("BOARD"), kBoardNameMax);
  if (!league || !board) return Fail<LeaguePacket>("bad league or board name");
  p.league = *league;
  p.board = *board;
  auto address = in.Take("ADDRESS");
  auto parsed = address ? ParseFtnAddress(*address) : std::nullopt;
  if (!parsed) return Fail<LeaguePacket>("bad address");
  p.address = *parsed;
  auto month = in.Take("MONTH");
  if (!month || !ValidMonth(*month)) return Fail<LeaguePacket>("bad month");
  p.month = std::string(*month);
  auto seqText = in.Take("SEQUENCE");
  // Any 18-digit number fits in 64 bits, so the digit count is the real limit here.
  auto seq = seqText ? Number(*seqText, 18, UINT64_MAX) : std::nullopt;
  if (!seq || *seq == 0) return Fail<LeaguePacket>("bad sequence");
  p.sequence = *seq;
  auto countText = in.Take("PLAYERS");
  auto count = countText ? Number(*countText, 3, kPacketPlayersMax) : std::nullopt;
  if (!count) return Fail<LeaguePacket>("bad player count");
  for (uint64_t i = 0; i < *count; ++i) {
    auto line = in.Take("P");
    auto player = line ? ReadPlayer(*line) : std::nullopt;
    if (!player) return Fail<LeaguePacket>("bad player line");
    p.players.push_back(*player);
  }
  if (auto gameText = in.Take("GAME")) {
    auto length = Number(*gameText, 5, kGameRecordMaxBytes);
    if (!length || *length == 0) return Fail<LeaguePacket>("bad game lines");
    // The stated length decides how many G lines must follow, and the bytes gathered from them
    // must then come to exactly that length.
    for (size_t n = GameLineCount(*length); n > 0; --n) {
      auto hex = in.Take("G");
      if (!hex || !AppendGameLine(p.game, *hex, *length)) return Fail<LeaguePacket>("bad game lines");
    }
    if (p.game.size() != *length) return Fail<LeaguePacket>("bad game lines");
  }
  // END must be next and last. This also refuses more P lines than PLAYERS stated, or a second
  // GAME block.
  if (!in.Take("END") || !in.Done()) return Fail<LeaguePacket>("extra lines");
  return {std::move(p), {}};
}

// The line-by-line state machine behind LeagueFileStream. The member at names the line expected
// next; stages follow the order EncodeLeagueFile writes, with Board, Name and Player repeated per
// board. After an error the fields are ignored, but hashing goes on to END so that Finish can
// still judge the signature.
struct LeagueFileStream::State {
  enum class Stage {
    Magic,
    League,
    Hub,
    Month,
    Sequence,
    Winner,
    WinnerName,
    WinnerBoard,
    Boards,
    Board,
    Name,
    Player,
    End,
    Signatures
  };
  LeagueSigner reader;
  // Called while the body is being read, before the signature is known. The receiver must hold the
  // boards back until Finish gives a value.
  BoardSink onBoard;
  std::unique_ptr<HmacSha256> hmac;
  std::string want;  // the body's HMAC under the reader's key, once END is read
  // The start of a line whose end has not arrived yet, kept between calls of Feed.
  std::string partial;
  size_t Total = 0;
  Stage at = Stage::Magic;
  LeagueFile head;
  uint64_t boardsLeft = 0, playersLeft = 0;
  LeagueBoardEntry current;
  std::vector<FtnAddress> seen;
  std::string error, version;
  bool matched = false, overlong = false;
  int signatureLines = 0;
  bool inGames = false;
  std::optional<LeagueGamesReader> Games;  // when games are read
  LineSink gamesLines;

  void Fail(const char* why) {
    // The first reason stays, as later ones may only follow from it.
    if (error.empty()) error = why;
  }
  // The value after "KEY " when the line has that key.
  static std::optional<std::string_view> Value(std::string_view line, std::string_view key) {
    if (line.size() <= key.size() || !line.starts_with(key) || line[key.size()] != ' ') return std::nullopt;
    return line.substr(key.size() + 1);
  }
  void NextBoard() { at = boardsLeft > 0 ? Stage::Board : Stage::End; }
  void BoardDone() {
    onBoard(std::move(current));
    // A moved-from entry has no dependable content, so the next board starts from a fresh one.
    current = {};
    NextBoard();
  }

  void BodyLine(std::string_view line) {
    if (!error.empty()) return;
    switch (at) {
      case Stage::Magic:
        // A wrong first line goes into version and not into error, because Finish reports it ahead
        // of a bad signature.
        if (line != kTableMagic) version = VersionProblem(line, kTableMagic).value_or("not a league file");
        at = Stage::League;
        return;
      case Stage::League: {
        auto v = ReadText(Value(line, "LEAGUE"), kLeagueNameMax);
        if (!v) return Fail("bad league name");
        head.league = *v;
        at = Stage::Hub;
        return;
      }
      case Stage::Hub: {
        auto v = Value(line, "HUB");
        auto a = v ? ParseFtnAddress(*v) : std::nullopt;
        if (!a) return Fail("bad hub address");
        head.hub = *a;
        at = Stage::Month;
        return;
      }
      case Stage::Month: {
        auto v = Value(line, "MONTH");
        if (!v || !ValidMonth(*v)) return Fail("bad month");
        head.month = std::string(*v);
        at = Stage::Sequence;
        return;
      }
      case Stage::Sequence: {
        auto v = Value(line, "SEQUENCE");
        auto seq = v ? Number(*v, 18, UINT64_MAX) : std::nullopt;
        if (!seq || *seq == 0) return Fail("bad sequence");
        head.sequence = *seq;
        at = Stage::Winner;
        return;
      }
      case Stage::Winner: {
        auto v = Value(line, "WINNER");
        auto win = v ? Number(*v, 5, kFigureMax) : std::nullopt;
        if (!win) return Fail("bad winner");
        head.lastWinner.TotalPins = static_cast<int>(*win);
        at = Stage::WinnerName;
        return;
      }
      case Stage::WinnerName:
      case Stage::WinnerBoard: {
        bool name = at == Stage::WinnerName;
        std::string_view key = name ? "WINNERNAME" : "WINNERBOARD";
        // Value gives nothing for a bare key, so a winner line that lost its trailing blank is
        // accepted here as an empty name.
        auto v = line == key ? std::optional<std::string_view>(std::string_view{}) : Value(line, key);
        if (!v) return Fail("bad winner");
        (name ? head.lastWinner.Name : head.lastWinner.board) = LeagueText(*v, name ? kPlayerNameMax : kBoardNameMax);
        at = name ? Stage::WinnerBoard : Stage::Boards;
        return;
      }
      case Stage::Boards: {
        auto v = Value(line, "BOARDS");
        auto n = v ? Number(*v, 4, kLeagueBoardsMax) : std::nullopt;
        if (!n) return Fail("bad board count");
        boardsLeft = *n;
        // With a count of 0 this goes straight to the End stage, and the next line must be END.
        NextBoard();
        return;
      }
      case Stage::Board: {
        auto v = Value(line, "BOARD");
        if (!v) return Fail("bad board line");
        // The five pieces are address, sequence, player count, date and time; the last two are
        // joined again for the shape check. A board's sequence may be 0, while the file's own may
        // not.
        std::vector<std::string_view> w = Fields(*v, 5);
        if (w.size() != 5) return Fail("bad board line");
        auto address = ParseFtnAddress(w[0]);
        auto bseq = Number(w[1], 18, UINT64_MAX);
        auto n = Number(w[2], 3, kPacketPlayersMax);
        std::string when = std::string(w[3]) + " " + std::string(w[4]);
        if (!address || !bseq || !n || !DatePattern(when, "9999-99-99 99:99")) return Fail("bad board line");
        if (std::find(seen.begin(), seen.end(), *address) != seen.end()) return Fail("board listed twice");
        seen.push_back(*address);
        current = {*address, {}, *bseq, when, {}};
        playersLeft = *n;
        --boardsLeft;
        at = Stage::Name;
        return;
      }
      case Stage::Name: {
        auto name = ReadText(Value(line, "NAME"), kBoardNameMax);
        if (!name) return Fail("bad board name");
        current.Name = *name;
        // A board without players has no P line and is complete here. Waiting for one would make
        // the unsigned playersLeft wrap below 0.
        if (playersLeft == 0) return BoardDone();
        at = Stage::Player;
        return;
      }
      case Stage::Player: {
        auto v = Value(line, "P");
        auto player = v ? ReadPlayer(*v) : std::nullopt;
        if (!player) return Fail("bad player line");
        current.players.push_back(std::move(*player));
        if (--playersLeft == 0) BoardDone();
        return;
      }
      // Line handles END before it calls BodyLine, so whatever arrives at this stage is a line too
      // many.
      case Stage::End: return Fail("extra lines");
      case Stage::Signatures: return;
    }
  }

  void SignatureLine(std::string_view raw, std::string_view line) {
    // The games section follows every signature line; the release before reads no further
    // than its own.
    if (inGames || (matched && !line.starts_with("HMAC "))) {
      // Once this is set, all further lines go to the games reader, even those starting with "HMAC
      // ". Without a games reader it stays false and the lines are dropped.
      inGames = Games.has_value();
      if (!Games) return;
      Games->Line(raw);
      if (gamesLines) gamesLines(raw);
      return;
    }
    if (matched) return;
    // The limit matches the most lines EncodeLeagueFile writes. It counts only up to the reader's
    // own line, since a match returns above.
    if (++signatureLines > kLeagueBoardsMax + 1 || !line.starts_with("HMAC ")) {
      Fail("extra lines");
      return;
    }
    std::string_view value = line.substr(5);
    size_t blank = value.find(' ');
    if (blank == std::string_view::npos) return;
    auto address = ParseFtnAddress(value.substr(0, blank));
    std::string_view mac = value.substr(blank + 1);
    // Only a line for the reader's own address is compared; those for other members are passed
    // over. With an empty key nothing can match.
    if (address && *address == reader.address && !want.empty() && mac.size() == want.size() && !reader.key.empty())
      matched = SameSecretBytes(want, mac);
  }

  // One whole line with its end.
  void Line(std::string_view raw) {
    std::string_view line = raw;
    if (line.ends_with('\n')) line.remove_suffix(1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (at == Stage::Signatures) return SignatureLine(raw, line);
    // The raw line is hashed with its end, and before END is recognised, so that the bytes are
    // exactly those the encoder signed.
    hmac->Update(raw);
    if (line == "END" && at != Stage::Magic && raw.ends_with('\n')) {
      // An END that comes before the stated boards and players are complete is an error, yet the
      // hash is still finished so that the signature lines can be checked.
      if (at != Stage::End) Fail(at == Stage::Player ? "bad player line" : "bad board line");
      want = hmac->FinalHex();
      at = Stage::Signatures;
      return;
    }
    if (line.size() > kLineMax) Fail("line too long");
    BodyLine(line);
  }
};

LeagueFileStream::LeagueFileStream(const LeagueSigner& reader, BoardSink onBoard, LeagueGamesUse games,
                                   LineSink gamesLines)
    : s_(std::make_unique<State>()) {
  // The games reader exists only when games are wanted; SignatureLine takes its absence as the
  // order to drop the section.
  if (games != LeagueGamesUse::Skip) s_->Games.emplace(reader, games == LeagueGamesUse::Keep);
  s_->gamesLines = std::move(gamesLines);
  s_->reader = reader;
  s_->onBoard = std::move(onBoard);
  s_->hmac = std::make_unique<HmacSha256>(reader.key);
}

LeagueFileStream::~LeagueFileStream() = default;

void LeagueFileStream::Feed(std::string_view bytes) {
  State& s = *s_;
  s.Total += bytes.size();
  // Past the limit nothing more is parsed, but the bytes are still counted, and Finish then
  // answers "too large".
  if (s.Total > kTableBytesMax) return;
  while (!bytes.empty()) {
    size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
      // A line longer than any a league file holds is cut here; its length is what refuses it.
      if (s.partial.size() < kLineMax + 2) s.partial.append(bytes.substr(0, kLineMax + 2 - s.partial.size()));
      // With 514 bytes held and the line end still to come, the line is already too long.
      if (s.partial.size() >= kLineMax + 2) s.overlong = true;
      return;
    }
    // However the pieces fall, a line longer than any a league file holds refuses it, in
    // the signature lines and the games section after them too.
    if (s.partial.empty()) {
      // A line that lies whole in one piece is passed on as a view, without copying. Only lines
      // that span pieces are gathered in partial.
      const std::string_view raw = bytes.substr(0, end + 1);
      if (raw.size() > kLineMax + 2) s.overlong = true;
      s.Line(raw);
    } else {
      // Copying at most 515 bytes bounds the memory and still takes any overlong line past 514:
      // with 100 bytes held and 600 to come, partial grows to 615 and the file is refused.
      s.partial.append(bytes.substr(0, std::min(end + 1, kLineMax + 3)));
      if (s.partial.size() > kLineMax + 2) s.overlong = true;
      s.Line(s.partial);
      s.partial.clear();
    }
    bytes.remove_prefix(end + 1);
  }
}

LeagueRead<LeagueFile> LeagueFileStream::Finish() {
  State& s = *s_;
  if (!s.partial.empty() && s.at == State::Stage::Signatures) s.Line(s.partial);  // a last line without its end
  if (s.Total > kTableBytesMax) return Fail<LeagueFile>("too large");
  if (!s.version.empty()) return Fail<LeagueFile>(s.version);
  if (s.at != State::Stage::Signatures) return Fail<LeagueFile>("no signature");
  // Before the signature: a line cut where the pieces fell was signed over only in part.
  if (s.overlong) return Fail<LeagueFile>("line too long");
  // Field errors come after this check, so a file that fails both is reported as having a bad
  // signature.
  if (!s.matched) return Fail<LeagueFile>("bad signature");
  if (!s.error.empty()) return Fail<LeagueFile>(s.error);
  // The head is moved out, so Finish is to be called once, after the last Feed. The boards went to
  // onBoard and are not in this value.
  LeagueRead<LeagueFile> out{std::move(s.head), {}, {}};
  if (s.inGames) {
    LeagueFile& f = *out.value;
    f.gamesSection = true;
    LeagueRead<LeagueGames> games = s.Games->Finish(&out.notes);
    // The section carries its own month and sequence, and both must equal the table's; otherwise
    // games belonging to another table would be joined to this one. A section that fails costs
    // only the games: the table is still given, with a note.
    if (games.value && (games.value->month != f.month || games.value->sequence != f.sequence)) {
      out.notes.clear();
      games = {std::nullopt, "not of this table"};
    }
    if (games.value)
      f.Games = std::move(games.value->Games);
    else
      out.notes.push_back("its games left out (" + games.error + ")");
  }
  return out;
}

std::optional<LeagueFileHead> ReadLeagueFileHead(std::string_view bytes, const LeagueSigner& reader) {
  // The boards are thrown away, but the whole file must still be fed, because the signature that
  // vouches for the head comes after the body.
  LeagueFileStream in(reader, [](LeagueBoardEntry&&) {});
  in.Feed(bytes);
  LeagueRead<LeagueFile> f = in.Finish();
  if (!f.value) return std::nullopt;
  return LeagueFileHead{f.value->league, f.value->month, f.value->hub, f.value->sequence};
}

LeagueRead<LeagueFile> DecodeLeagueFile(std::string_view bytes, const LeagueSigner& reader) {
  std::vector<LeagueBoardEntry> boards;
  LeagueFileStream in(
      reader, [&](LeagueBoardEntry&& b) { boards.push_back(std::move(b)); }, LeagueGamesUse::Keep);
  in.Feed(bytes);
  LeagueRead<LeagueFile> f = in.Finish();
  // The boards were collected before the signature was judged, and join the result only when
  // Finish accepted the file.
  if (f.value) f.value->boards = std::move(boards);
  return f;
}

}  // namespace lnr
