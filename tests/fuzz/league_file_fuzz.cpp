// The league's packet and league file as any bytes, once as they come and once signed with
// the key (so the fuzzer gets past the signature into the fields): whatever a reader takes
// holds no control byte in any text, keeps within its counts, and writes back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_session.h"
#include "league/league_format.h"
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

void Check(std::string_view bytes) {
  using namespace lnr;
  if (auto p = DecodeLeaguePacket(bytes, kKey).Value) {
    RequireShowable(p->League, kLeagueNameMax);
    RequireShowable(p->Board, kBoardNameMax);
    RequirePlayers(p->Players);
    fuzz::Require(DecodeLeaguePacket(EncodeLeaguePacket(*p, kKey), kKey).Value == p);
  }
  // Read in pieces, a league file gives what it gives whole.
  {
    std::vector<LeagueBoardEntry> boards;
    LeagueFileStream in(kReader, [&](LeagueBoardEntry&& b) { boards.push_back(std::move(b)); });
    for (size_t at = 0; at < bytes.size(); at += 7) in.Feed(bytes.substr(at, 7));
    LeagueRead<LeagueFile> pieces = in.Finish();
    if (pieces.Value) pieces.Value->Boards = std::move(boards);
    LeagueRead<LeagueFile> whole = DecodeLeagueFile(bytes, kReader);
    fuzz::Require(pieces.Value == whole.Value && pieces.Error == whole.Error);
  }
  if (auto f = DecodeLeagueFile(bytes, kReader).Value) {
    RequireShowable(f->League, kLeagueNameMax);
    RequireShowable(f->LastWinner.Name, kPlayerNameMax);
    fuzz::Require(f->Boards.size() <= static_cast<size_t>(kLeagueBoardsMax));
    for (const LeagueBoardEntry& b : f->Boards) {
      RequireShowable(b.Name, kBoardNameMax);
      RequirePlayers(b.Players);
    }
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
  return 0;
}
