#include "league/league_table.h"

#include <algorithm>
#include <cerrno>

#include "door/door_config.h"
#include "door/file_lookup.h"
#include "files/shared_file.h"

namespace lnr {

const char kLeagueTableFile[] = "LEAGUE.DAT";

namespace {

bool RanksBefore(const LeagueStanding& a, const LeagueStanding& b) {
  if (a.Player.TotalPins != b.Player.TotalPins) return a.Player.TotalPins > b.Player.TotalPins;
  if (a.Player.HighGame != b.Player.HighGame) return a.Player.HighGame > b.Player.HighGame;
  if (a.BoardAddress != b.BoardAddress) return a.BoardAddress < b.BoardAddress;
  return a.Player.Name < b.Player.Name;
}

}  // namespace

std::vector<LeagueStanding> RankLeague(const LeagueFile& file) {
  std::vector<LeagueStanding> rows;
  for (const LeagueBoardEntry& board : file.Boards)
    for (const LeaguePlayer& p : board.Players)
      if (p.TotalPins > 0) rows.push_back({p, board.Name, board.Address});
  std::stable_sort(rows.begin(), rows.end(), RanksBefore);
  return rows;
}

LeagueRead<LeagueFile> StreamLeagueFile(const std::string& path, const LeagueSigner& reader,
                                        const LeagueFileStream::BoardSink& onBoard, const File* copyTo, int* openError,
                                        LeagueGamesUse games, const LeagueFileStream::LineSink& gamesLines) {
  if (openError) *openError = 0;
  int error = 0;
  File f = OpenRegularFile(path, error);
  if (!f.Valid()) {
    if (openError) *openError = error ? error : EIO;
    return {std::nullopt, "cannot be opened"};
  }
  LeagueFileStream in(reader, onBoard, games, gamesLines);
  std::vector<char> buf(64 * 1024);
  size_t total = 0;
  for (;;) {
    const int64_t r = ReadSome(f, buf.data(), buf.size(), error);
    if (r < 0) return {std::nullopt, "cannot be read"};
    if (r == 0) break;
    total += static_cast<size_t>(r);
    if (copyTo && WriteAll(*copyTo, std::string_view(buf.data(), static_cast<size_t>(r))) != 0)
      return {std::nullopt, "cannot be copied"};
    in.Feed(std::string_view(buf.data(), static_cast<size_t>(r)));
    if (total > kTableBytesMax) break;  // the stream says "too large"
  }
  f.Close();
  return in.Finish();
}

std::optional<LeagueTable> ReadShownLeagueTable(const std::string& path, const LeagueSigner& reader, size_t places,
                                                size_t boards) {
  // Places in reading order break the last ties, as RankLeague's stable sort does.
  struct Place {
    LeagueStanding Row;
    size_t Order;
  };
  auto before = [](const Place& a, const Place& b) {
    if (RanksBefore(a.Row, b.Row)) return true;
    if (RanksBefore(b.Row, a.Row)) return false;
    return a.Order < b.Order;
  };
  std::vector<Place> top;
  std::vector<LeagueBoardEntry> kept;
  size_t listed = 0, order = 0;
  auto byAddress = [](const LeagueBoardEntry& a, const LeagueBoardEntry& b) { return a.Address < b.Address; };
  auto trim = [&] {
    if (top.size() > places) {
      std::partial_sort(top.begin(), top.begin() + static_cast<std::ptrdiff_t>(places), top.end(), before);
      top.resize(places);
    }
    if (kept.size() > boards) {
      std::partial_sort(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(boards), kept.end(), byAddress);
      kept.resize(boards);
    }
  };
  LeagueRead<LeagueFile> read = StreamLeagueFile(path, reader, [&](LeagueBoardEntry&& b) {
    ++listed;
    for (const LeaguePlayer& p : b.Players)
      if (p.TotalPins > 0) top.push_back({{p, b.Name, b.Address}, order++});
    kept.push_back(std::move(b));
    if (top.size() >= 2 * places + kPacketPlayersMax || kept.size() >= 2 * boards + 1) trim();
  });
  if (!read.Value) return std::nullopt;
  trim();
  std::sort(top.begin(), top.end(), before);
  LeagueTable table;
  table.File = std::move(*read.Value);
  std::sort(kept.begin(), kept.end(), byAddress);
  table.File.Boards = std::move(kept);
  for (Place& p : top) table.Rows.push_back(std::move(p.Row));
  table.BoardsListed = listed;
  return table;
}

std::optional<LeagueTable> ReadLeagueTable(const std::string& path, const LeagueSigner& reader) {
  std::string bytes;
  if (!ReadRegularFile(path, bytes).Ok()) return std::nullopt;
  LeagueRead<LeagueFile> read = DecodeLeagueFile(bytes, reader);
  if (!read.Value) return std::nullopt;
  LeagueTable table;
  table.File = std::move(*read.Value);
  table.Rows = RankLeague(table.File);
  table.BoardsListed = table.File.Boards.size();
  return table;
}

std::optional<LeagueTable> LoadLeagueTable() {
  const DoorConfig& c = Config();
  if (c.League.empty() || c.LeagueKey.empty()) return std::nullopt;
  std::optional<FtnAddress> self = ParseFtnAddress(c.LeagueAddr);
  if (!self) return std::nullopt;
  std::optional<LeagueTable> table = ReadShownLeagueTable(kLeagueTableFile, {*self, c.LeagueKey});
  if (table && table->File.League != c.League) return std::nullopt;
  return table;
}

}  // namespace lnr
