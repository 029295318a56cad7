/*
 * Reads the kept league file and ranks its players across boards. One way streams the file and
 * holds only the top places and the boards of lowest address; the other decodes it whole and ranks
 * everybody. Both order rows with the same comparison and settle full ties by reading order, so
 * the short table is the beginning of the long one. Boards seen while streaming are provisional:
 * they count only once the stream's final result has a value.
 */
#include "league/league_table.h"

#include <algorithm>
#include <cerrno>

#include "door/door_config.h"
#include "door/file_lookup.h"
#include "files/shared_file.h"

namespace lnr {

const char kLeagueTableFile[] = "LEAGUE.DAT";

namespace {

// More pins come first, then the higher high game, then the lower address, then the name: 5000
// pins with a high game of 210 go before 5000 with 200. Rows alike in all four compare equal,
// which is why the callers need a stable order.
bool RanksBefore(const LeagueStanding& a, const LeagueStanding& b) {
  if (a.player.TotalPins != b.player.TotalPins) return a.player.TotalPins > b.player.TotalPins;
  if (a.player.HighGame != b.player.HighGame) return a.player.HighGame > b.player.HighGame;
  if (a.boardAddress != b.boardAddress) return a.boardAddress < b.boardAddress;
  return a.player.Name < b.player.Name;
}

}  // namespace

// Players without pins get no place, though they stay in the file's boards.
std::vector<LeagueStanding> RankLeague(const LeagueFile& file) {
  std::vector<LeagueStanding> rows;
  for (const LeagueBoardEntry& board : file.boards)
    for (const LeaguePlayer& p : board.players)
      if (p.TotalPins > 0) rows.push_back({p, board.Name, board.address});
  std::stable_sort(rows.begin(), rows.end(), RanksBefore);
  return rows;
}

// Feeds the file to the stream in pieces of up to 64 KB, cut without regard to lines. When this
// fails, onBoard may already have been called and copyTo may hold part of the file, so the caller
// must drop both.
LeagueRead<LeagueFile> StreamLeagueFile(const std::string& path, const LeagueSigner& reader,
                                        const LeagueFileStream::BoardSink& onBoard, const File* copyTo, int* openError,
                                        LeagueGamesUse games, const LeagueFileStream::LineSink& gamesLines) {
  if (openError) *openError = 0;
  int error = 0;
  File f = OpenRegularFile(path, error);
  if (!f.Valid()) {
    // A failed open that left no error code is reported as EIO, because 0 tells the caller that
    // the file was opened.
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
    // Fed before the size test, so that the stream has been given the bytes beyond the limit when
    // Finish gives its verdict.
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
    LeagueStanding row;
    size_t order;
  };
  // Numbering the rows makes this a total order, so the unstable partial_sort and sort below still
  // give one definite result.
  auto before = [](const Place& a, const Place& b) {
    if (RanksBefore(a.row, b.row)) return true;
    if (RanksBefore(b.row, a.row)) return false;
    return a.order < b.order;
  };
  std::vector<Place> top;
  std::vector<LeagueBoardEntry> kept;
  size_t listed = 0, order = 0;
  auto byAddress = [](const LeagueBoardEntry& a, const LeagueBoardEntry& b) { return a.address < b.address; };
  // Drops what can no longer be shown: a row cut here already has `places` rows ahead of it, and
  // later rows can only push it further down. Boards are cut likewise by address. Lists within
  // their limit are left unsorted.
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
    for (const LeaguePlayer& p : b.players)
      if (p.TotalPins > 0) top.push_back({{p, b.Name, b.address}, order++});
    // Moved last, because the rows above copy the board's players, name and address.
    kept.push_back(std::move(b));
    // Trimming waits until a list is about twice its limit, so the sorting is not repeated for
    // each board. With 50 boards to show, the 101st kept board sets it off and 50 remain.
    if (top.size() >= 2 * places + kPacketPlayersMax || kept.size() >= 2 * boards + 1) trim();
  });
  // Everything gathered so far is thrown away if the file as a whole did not pass.
  if (!read.value) return std::nullopt;
  trim();
  // Needed even after trim, which leaves a list that fits in the order it was read.
  std::sort(top.begin(), top.end(), before);
  LeagueTable table;
  table.file = std::move(*read.value);
  std::sort(kept.begin(), kept.end(), byAddress);
  table.file.boards = std::move(kept);
  for (Place& p : top) table.rows.push_back(std::move(p.row));
  // Counts each board handed over, also those trimmed away, so it can exceed file.boards.size().
  table.boardsListed = listed;
  return table;
}

std::optional<LeagueTable> ReadLeagueTable(const std::string& path, const LeagueSigner& reader) {
  std::string bytes;
  if (!ReadRegularFile(path, bytes).Ok()) return std::nullopt;
  LeagueRead<LeagueFile> read = DecodeLeagueFile(bytes, reader);
  if (!read.value) return std::nullopt;
  LeagueTable table;
  table.file = std::move(*read.value);
  table.rows = RankLeague(table.file);
  table.boardsListed = table.file.boards.size();
  return table;
}

std::optional<LeagueTable> LoadLeagueTable() {
  const DoorConfig& c = Config();
  if (c.league.empty() || c.leagueKey.empty()) return std::nullopt;
  std::optional<FtnAddress> self = ParseFtnAddress(c.leagueAddr);
  if (!self) return std::nullopt;
  std::optional<LeagueTable> table = ReadShownLeagueTable(kLeagueTableFile, {*self, c.leagueKey});
  // A table can verify for this address and key and still name another league, for instance after
  // LEAGUE was changed in the control file; it is not shown.
  if (table && table->file.league != c.league) return std::nullopt;
  return table;
}

}  // namespace lnr
