// The league's packet and league file as any bytes, once as they come and once signed with
// the key (so the fuzzer gets past the signature into the fields; bytes from a GAMES line on
// also as a league file's games section, signed after the body's signature, and as LGBEST.DAT):
// whatever a reader takes holds no control byte in any text, keeps within its counts and caps,
// and writes back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_session.h"
#include "league/league_format.h"
#include "league/league_games.h"
#include "league/league_table.h"

namespace {

constexpr std::string_view kKey = "fuzz key";
const lnr::LeagueSigner kReader{{2, 250, 17, 0}, std::string(kKey)};

void RequireShowable(const std::string& text, size_t max) {
  lnr::fuzz::Require(text.size() <= max);
  for (char c : text) lnr::fuzz::Require(static_cast<unsigned char>(c) >= 32 && c != 127);
}

void RequirePlayers(const std::vector<lnr::LeaguePlayer>& players) {
  lnr::fuzz::Require(players.size() <= static_cast<size_t>(lnr::kPacketPlayersMax));
  for (const lnr::LeaguePlayer& p : players) RequireShowable(p.Name, lnr::kPlayerNameMax);
}

void RequireGames(const std::vector<lnr::LeagueGame>& games, const std::string& month) {
  using namespace lnr;
  fuzz::Require(games.size() <= static_cast<size_t>(kLeagueBoardsMax));
  size_t bytes = 0;
  for (const LeagueGame& g : games) {
    RequireShowable(g.board, kBoardNameMax);
    fuzz::Require(!g.board.empty());
    fuzz::Require(TakeLeagueGame(g.record, month).has_value());
    bytes += g.record.size();
  }
  fuzz::Require(bytes <= kLeagueGamesBytesMax);
}

// The section alone, as LGBEST.DAT holds it.
void CheckSection(std::string_view bytes) {
  using namespace lnr;
  auto read = [](std::string_view text) {
    LeagueGamesReader in(kReader);
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      end = end == std::string_view::npos ? text.size() : end + 1;
      in.Line(text.substr(at, end - at));
      at = end;
    }
    std::vector<std::string> notes;
    return in.Finish(&notes);
  };
  if (auto g = read(bytes).value) {
    RequireGames(g->Games, g->month);
    fuzz::Require(read(EncodeLeagueGames(*g, {kReader})).value == g);
  }
}

void Check(std::string_view bytes) {
  using namespace lnr;
  if (auto p = DecodeLeaguePacket(bytes, kKey).value) {
    RequireShowable(p->league, kLeagueNameMax);
    RequireShowable(p->board, kBoardNameMax);
    RequirePlayers(p->players);
    fuzz::Require(p->game.size() <= kGameRecordMaxBytes);
    fuzz::Require(DecodeLeaguePacket(EncodeLeaguePacket(*p, kKey), kKey).value == p);
  }
  // Read in pieces, a league file gives what it gives whole.
  {
    std::vector<LeagueBoardEntry> boards;
    LeagueFileStream in(
        kReader, [&](LeagueBoardEntry&& b) { boards.push_back(std::move(b)); }, LeagueGamesUse::Keep);
    for (size_t at = 0; at < bytes.size(); at += 7) in.Feed(bytes.substr(at, 7));
    LeagueRead<LeagueFile> pieces = in.Finish();
    if (pieces.value) pieces.value->boards = std::move(boards);
    LeagueRead<LeagueFile> whole = DecodeLeagueFile(bytes, kReader);
    fuzz::Require(pieces.value == whole.value && pieces.error == whole.error && pieces.notes == whole.notes);
    // Read as the release before reads it: the same table, without its games.
    LeagueFileStream before(kReader, [](LeagueBoardEntry&&) {});
    before.Feed(bytes);
    LeagueRead<LeagueFile> old = before.Finish();
    fuzz::Require(old.value.has_value() == whole.value.has_value());
    if (old.value) fuzz::Require(old.value->sequence == whole.value->sequence && old.value->Games.empty());
  }
  if (auto f = DecodeLeagueFile(bytes, kReader).value) {
    RequireShowable(f->league, kLeagueNameMax);
    RequireShowable(f->lastWinner.Name, kPlayerNameMax);
    fuzz::Require(f->boards.size() <= static_cast<size_t>(kLeagueBoardsMax));
    for (const LeagueBoardEntry& b : f->boards) {
      RequireShowable(b.Name, kBoardNameMax);
      RequirePlayers(b.players);
    }
    RequireGames(f->Games, f->month);
    fuzz::Require(DecodeLeagueFile(EncodeLeagueFile(*f, {kReader}), kReader).value == f);
    for (const LeagueStanding& row : RankLeague(*f)) RequireShowable(row.board, kBoardNameMax);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string body(lnr::fuzz::Bytes(data, size));
  Check(body);
  Check(body + "HMAC " + lnr::LeagueHmac(kKey, body) + "\r\n");
  Check(body + "HMAC 2:250/17 " + lnr::LeagueHmac(kKey, body) + "\r\n");
  const size_t games = body.find("\nGAMES ");
  if (games != std::string::npos) {
    const std::string head = body.substr(0, games + 1), section = body.substr(games + 1);
    const std::string sectionMac = "GAMEMAC 2:250/17 " + lnr::LeagueHmac(kKey, section) + "\r\n";
    Check(head + "HMAC 2:250/17 " + lnr::LeagueHmac(kKey, head) + "\r\n" + section + sectionMac);
    CheckSection(section + sectionMac);
  }
  CheckSection(body + "GAMEMAC 2:250/17 " + lnr::LeagueHmac(kKey, body) + "\r\n");
  return 0;
}
