/*
 * Turns a league file into one ranked table of players from its boards. LoadLeagueTable takes the
 * address and key from the configuration, ReadLeagueTable decodes the bytes with them, and
 * RankLeague orders the players. A step that fails gives nullopt, never a partial table.
 */
#include "players/league_table.h"

#include <algorithm>

#include "door/door_config.h"
#include "door/file_lookup.h"
#include "players/shared_file.h"

namespace lnr {

const char kLeagueTableFile[] = "LEAGUE.DAT";

std::vector<LeagueStanding> RankLeague(const LeagueFile& file) {
  std::vector<LeagueStanding> rows;
  for (const LeagueBoardEntry& board : file.Boards)
    for (const LeaguePlayer& p : board.Players)
      if (p.TotalPins > 0) rows.push_back({p, board.Name, board.Address});
  // Ties on pins go to the higher game, then the lower board address, then the name: 900 pins with
  // a 240 game ranks above 900 with a 210.
  std::stable_sort(rows.begin(), rows.end(), [](const LeagueStanding& a, const LeagueStanding& b) {
    if (a.Player.TotalPins != b.Player.TotalPins) return a.Player.TotalPins > b.Player.TotalPins;
    if (a.Player.HighGame != b.Player.HighGame) return a.Player.HighGame > b.Player.HighGame;
    if (a.BoardAddress != b.BoardAddress) return a.BoardAddress < b.BoardAddress;
    return a.Player.Name < b.Player.Name;
  });
  return rows;
}

std::optional<LeagueTable> ReadLeagueTable(const std::string& path, const LeagueSigner& reader) {
  std::string bytes;
  if (!ReadRegularFile(path, bytes).Ok()) return std::nullopt;
  LeagueRead<LeagueFile> read = DecodeLeagueFile(bytes, reader);
  if (!read.Value) return std::nullopt;
  LeagueTable table;
  table.File = std::move(*read.Value);
  // Ranks table.File, because read.Value has already been moved from.
  table.Rows = RankLeague(table.File);
  return table;
}

std::optional<LeagueTable> LoadLeagueTable() {
  const DoorConfig& c = Config();
  if (c.League.empty() || c.LeagueKey.empty()) return std::nullopt;
  std::optional<FtnAddress> self = ParseFtnAddress(c.LeagueAddr);
  if (!self) return std::nullopt;
  std::optional<LeagueTable> table = ReadLeagueTable(kLeagueTableFile, {*self, c.LeagueKey});
  if (table && table->File.League != c.League) return std::nullopt;
  return table;
}

}  // namespace lnr
