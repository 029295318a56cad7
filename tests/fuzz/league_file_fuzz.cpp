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
    RequireShowable(g.Board, kBoardNameMax);
    fuzz::Require(!g.Board.empty());
    fuzz::Require(TakeLeagueGame(g.Record, month).has_value());
    bytes += g.Record.size();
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
  if (auto g = read(bytes).Value) {
    RequireGames(g->Games, g->Month);
    fuzz::Require(read(EncodeLeagueGames(*g, {kReader})).Value == g);
  }
}

void Check(std::string_view bytes) {
  using namespace lnr;
  if (auto p = DecodeLeaguePacket(bytes, kKey).Value) {
    RequireShowable(p->League, kLeagueNameMax);
    RequireShowable(p->Board, kBoardNameMax);
    RequirePlayers(p->Players);
    fuzz::Require(p->Game.size() <= kGameRecordMaxBytes);
    fuzz::Require(DecodeLeaguePacket(EncodeLeaguePacket(*p, kKey), kKey).Value == p);
  }
  // Read in pieces, a league file gives what it gives whole.
  {
    std::vector<LeagueBoardEntry> boards;
    LeagueFileStream in(
        kReader, [&](LeagueBoardEntry&& b) { boards.push_back(std::move(b)); }, LeagueGamesUse::Keep);
    for (size_t at = 0; at < bytes.size(); at += 7) in.Feed(bytes.substr(at, 7));
    LeagueRead<LeagueFile> pieces = in.Finish();
    if (pieces.Value) pieces.Value->Boards = std::move(boards);
    LeagueRead<LeagueFile> whole = DecodeLeagueFile(bytes, kReader);
    fuzz::Require(pieces.Value == whole.Value && pieces.Error == whole.Error && pieces.Notes == whole.Notes);
    // Read as the release before reads it: the same table, without its games.
    LeagueFileStream before(kReader, [](LeagueBoardEntry&&) {});
    before.Feed(bytes);
    LeagueRead<LeagueFile> old = before.Finish();
    fuzz::Require(old.Value.has_value() == whole.Value.has_value());
    if (old.Value) fuzz::Require(old.Value->Sequence == whole.Value->Sequence && old.Value->Games.empty());
  }
  if (auto f = DecodeLeagueFile(bytes, kReader).Value) {
    RequireShowable(f->League, kLeagueNameMax);
    RequireShowable(f->LastWinner.Name, kPlayerNameMax);
    fuzz::Require(f->Boards.size() <= static_cast<size_t>(kLeagueBoardsMax));
    for (const LeagueBoardEntry& b : f->Boards) {
      RequireShowable(b.Name, kBoardNameMax);
      RequirePlayers(b.Players);
    }
    RequireGames(f->Games, f->Month);
    fuzz::Require(DecodeLeagueFile(EncodeLeagueFile(*f, {kReader}), kReader).Value == f);
    for (const LeagueStanding& row : RankLeague(*f)) RequireShowable(row.Board, kBoardNameMax);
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
