// The league table this board keeps: the last good league file from the hub (on the hub,
// its own merged file), LEAGUE.DAT in the game directory, and its rows ranked across boards.
// Readers of the standings, the bulletins and the web page start here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/platform/files.h"
#include "league/league_format.h"

namespace lnr {

extern const char kLeagueTableFile[];  // "LEAGUE.DAT"

// One place of the league: the player and the board it plays on.
struct LeagueStanding {
  LeaguePlayer player;
  std::string board;  // the board's name as players see it (control bytes already removed)
  FtnAddress boardAddress;
};

struct LeagueTable {
  LeagueFile file;
  std::vector<LeagueStanding> rows;  // ranked: see RankLeague
  size_t boardsListed = 0;           // boards in the league file (file.boards may hold fewer)
};

// What a board shows of the league: five pages of ten places and of ten boards.
inline constexpr size_t kLeaguePlacesShown = 50;
inline constexpr size_t kLeagueBoardsShown = 50;

// Every player of every board with pins, ranked by total pins, then high game, then board
// address and name, so every board of the league shows the same order.
std::vector<LeagueStanding> RankLeague(const LeagueFile& file);

// Reads the league file at path piece by piece through a LeagueFileStream, each piece also
// written to copyTo when that is an open file.  openError: the errno when it cannot be
// opened (ENOENT: there is none), else 0.  games, gamesLines: what becomes of its games
// section (LeagueFileStream).
LeagueRead<LeagueFile> StreamLeagueFile(const std::string& path, const LeagueSigner& reader,
                                        const LeagueFileStream::BoardSink& onBoard, const File* copyTo = nullptr,
                                        int* openError = nullptr, LeagueGamesUse games = LeagueGamesUse::Skip,
                                        const LeagueFileStream::LineSink& gamesLines = {});

// The kept table as a board shows it, never held whole: its first `places` places and the
// `boards` boards of the lowest addresses (with their players), in the order RankLeague gives.
std::optional<LeagueTable> ReadShownLeagueTable(const std::string& path, const LeagueSigner& reader,
                                                size_t places = kLeaguePlacesShown, size_t boards = kLeagueBoardsShown);

// The kept table at path, checked with this board's address and key.  Nothing when it is
// missing or does not verify.
std::optional<LeagueTable> ReadLeagueTable(const std::string& path, const LeagueSigner& reader);

// The kept table of this run's league (LEAGUE, LEAGUEADDR, LEAGUEKEY of the control file), from
// LEAGUE.DAT in the current directory, as shown (ReadShownLeagueTable); nothing when no league
// is set or none is kept.
std::optional<LeagueTable> LoadLeagueTable();

}  // namespace lnr
