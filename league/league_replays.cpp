/*
 * Lets a caller page through the league's kept games and watch one again. The games file is read
 * once on entry, its games are checked and sorted into a list, and a loop then draws a page, waits
 * for a key and turns the page, replays a game or leaves. Drawing and key handling both count
 * letters from the page's first index, so the two must use the same page size and offset.
 */
#include "league/league_replays.h"

#include <algorithm>
#include <optional>

#include "door/door_config.h"
#include "door/door_io.h"
#include "players/player_file.h"
#include "players/replay_menu.h"

namespace lnr {

namespace {

constexpr int kBlack = 0, kDarkGrey = 8, kGrey = 7, kCyan = 11, kYellow = 14, kWhite = 15;
constexpr int kFirstRow = 6;
constexpr size_t kPageGames = 12;

// Cuts as well as pads, so a long text cannot run into the next column: the score at column 10 is
// 7 wide and ends where the bowler starts at 17, and 22 more reach the board at 39.
std::string Padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// `first` is the index of the page's first game and a multiple of kPageGames: 12 gives 12 / 12 +
// 1, page 2. Letters start again at A on each page, so game index 14 is shown there as C.
void DrawPage(const std::vector<LeagueReplay>& games, const std::string& month, size_t first) {
  DoorSetColor(kGrey, kBlack);
  DoorClearScreen();
  DoorWriteAt(kWhite, kBlack, {.row = 2, .col = 22}, "\xC4\xC4\xCD The League's Best Games \xCD\xC4\xC4");
  if (!month.empty())
    DoorWriteAt(kGrey, kBlack, {.row = 3, .col = 22},
                "Each board's best game of " + month +
                    (games.size() > kPageGames ? ", page " + std::to_string(first / kPageGames + 1) : std::string()));
  DoorWriteAt(kGrey, kBlack, {.row = 4, .col = 10}, "Score  Bowler                Board                 Bowled");
  int row = kFirstRow;
  for (size_t i = first; i < games.size() && i < first + kPageGames; ++i, ++row) {
    const LeagueReplay& g = games[i];
    DoorWriteAt(kDarkGrey, kBlack, {.row = row, .col = 5}, "[ ]");
    // Written over the blank of the "[ ]" just drawn at column 5, so it must come after it.
    DoorWriteAt(kYellow, kBlack, {.row = row, .col = 6}, std::string(1, static_cast<char>('A' + i - first)));
    DoorWriteAt(kWhite, kBlack, {.row = row, .col = 10}, Padded(std::to_string(g.score), 7));
    DoorWriteAt(kCyan, kBlack, {.row = row, .col = 17}, Padded(PrintableText(g.shown), 22));
    DoorWriteAt(kYellow, kBlack, {.row = row, .col = 39}, Padded(PrintableText(games[i].board).substr(0, 20), 22));
    DoorWriteAt(kGrey, kBlack, {.row = row, .col = 61},
                TwoDigits(g.month) + "-" + TwoDigits(g.day) + " " + TwoDigits(g.hour) + ":" + TwoDigits(g.minute));
  }
  if (games.empty())
    DoorWriteAt(kWhite, kBlack, {.row = kFirstRow, .col = 10}, "No board's game has come from the league yet.");
  DoorWriteAt(kGrey, kBlack, {.row = 20, .col = 10},
              games.empty()                ? "Press [X] to go back"
              : games.size() <= kPageGames ? "Pick a game, or [X] to go back"
                                           : "Pick a game, [N] for the next page, or [X] to go back");
}

std::optional<LeagueGames> KeptGames() {
  const DoorConfig& c = Config();
  std::optional<FtnAddress> self = ParseFtnAddress(c.leagueAddr);
  // The league, the key and a readable address are all needed, since the file is verified with
  // this board's address and key.
  if (c.league.empty() || c.leagueKey.empty() || !self) return std::nullopt;
  return ReadLeagueGamesFile({*self, c.leagueKey});
}

}  // namespace

std::vector<LeagueReplay> LeagueReplayChoices(LeagueGames kept) {
  std::vector<LeagueReplay> out;
  for (LeagueGame& g : kept.Games) {
    // Checks each record again on this board and leaves out those it refuses, so the list can be
    // shorter than the section. The record's bytes are moved into the list only after this
    // decoding.
    const std::optional<GameRecord> r = TakeLeagueGame(g.record, kept.month);
    if (!r) continue;
    out.push_back(
        {std::move(g.record), r->score, r->shown, r->month, r->day, r->hour, r->minute, std::move(g.board), g.address});
  }
  std::stable_sort(out.begin(), out.end(), [](const LeagueReplay& a, const LeagueReplay& b) {
    return a.score != b.score ? a.score > b.score : a.address < b.address;
  });
  return out;
}

void LeagueReplays() {
  std::optional<LeagueGames> kept = KeptGames();
  // Copied before the next line moves the games away; the month is still needed for the heading.
  const std::string month = kept ? kept->month : std::string();
  const std::vector<LeagueReplay> games = kept ? LeagueReplayChoices(std::move(*kept)) : std::vector<LeagueReplay>{};
  size_t first = 0;
  for (;;) {
    DrawPage(games, month, first);
    std::string keys = "X";
    // Offers just the letters DrawPage shows. With 14 games the first page takes A to L and the
    // second A and B, each with N and X. Twelve letters stop at L; a page of 14 games would reach
    // N and clash with the next-page key.
    for (size_t i = first; i < games.size() && i < first + kPageGames; ++i) keys += static_cast<char>('A' + i - first);
    if (games.size() > kPageGames) keys += 'N';
    const char key = WaitForReplayKey(keys);
    if (key == 'X') return;
    if (key == 'N') {
      // Wraps to the first page after the last: 30 games go 0, 12, 24, 0. With exactly 24 games,
      // 12 + 12 is not below 24, so no empty page appears.
      first = first + kPageGames < games.size() ? first + kPageGames : 0;
      continue;
    }
    // The key is one of the page's letters here, X and N having been dealt with, so C on the
    // second page is index 12 + 2 = 14. A record that does not decode is passed over and the list
    // is drawn again.
    if (const std::optional<GameRecord> game = DecodeGameRecord(games[first + static_cast<size_t>(key - 'A')].record))
      ReplayWithPace(*game);
  }
}

}  // namespace lnr
