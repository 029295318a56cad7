/*
 * Shows a lettered list of recorded games and replays the one picked. ReplaysMenu reads the games
 * once, builds the set of keys that count, then loops: draw the list, wait for a key, act on it. A
 * picked game goes to ReplayWithPace, which asks for the speed and calls the function stored in
 * ReplayBowlerHook.
 */
#include "players/replay_menu.h"

#include <string>
#include <vector>

#include "door/clock.h"
#include "door/door_io.h"
#include "door/local/ascii.h"
#include "players/league_calls.h"
#include "players/player_file.h"
#include "players/player_record.h"
#include "players/replay_file.h"

namespace lnr {

namespace {

constexpr int kBlack = 0, kYellow = 14, kWhite = 15, kGrey = 7, kCyan = 11;
constexpr int kFirstRow = 6;

// Points into the ReplayChoices held by ReplaysMenu, which must outlive the list and stay
// unchanged meanwhile.
struct Choice {
  const GameRecord* game;
  const char* note;
};

// Cuts as well as pads, so a long name cannot reach the next column: 22 characters from column 17
// end just before the date at 39.
std::string Padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

void DrawList(const std::vector<Choice>& choices) {
  DoorSetColor(kGrey, kBlack);
  DoorClearScreen();
  DoorWriteAt(kWhite, kBlack, {.row = 2, .col = 28}, "\xC4\xC4\xCD Replays \xCD\xC4\xC4");
  DoorWriteAt(kGrey, kBlack, {.row = 4, .col = 10}, "Score  Bowler                Bowled");
  int row = kFirstRow;
  for (size_t i = 0; i < choices.size(); ++i, ++row) {
    const GameRecord& g = *choices[i].game;
    DoorWriteAt(kBlack + 8, kBlack, {.row = row, .col = 5}, "[ ]");
    // Letters follow the list's order, as the keys in ReplaysMenu do. At most 10 + 1 + 1 games
    // give A to L on rows 6 to 17, clear of the O and X keys and the prompt on row 20.
    DoorWriteAt(kYellow, kBlack, {.row = row, .col = 6}, std::string(1, static_cast<char>('A' + i)));
    DoorWriteAt(kWhite, kBlack, {.row = row, .col = 10}, Padded(std::to_string(g.score), 7));
    DoorWriteAt(kCyan, kBlack, {.row = row, .col = 17}, Padded(PrintableText(g.shown), 22));
    DoorWriteAt(kGrey, kBlack, {.row = row, .col = 39},
                TwoDigits(g.month) + "-" + TwoDigits(g.day) + " " + TwoDigits(g.hour) + ":" + TwoDigits(g.minute));
    DoorWriteAt(kGrey, kBlack, {.row = row, .col = 52}, choices[i].note);
  }
  if (choices.empty())
    DoorWriteAt(kWhite, kBlack, {.row = kFirstRow, .col = 10}, "Nobody has bowled a game this month yet.");
  DoorWriteAt(kGrey, kBlack, {.row = 20, .col = 10},
              choices.empty() ? "Press [X] to go back" : "Pick a game, or [X] to go back");
  if (LeagueIsSet() && LeagueCalls().replays) {
    DoorWriteAt(kBlack + 8, kBlack, {.row = 22, .col = 10}, "[ ]");
    DoorWriteAt(kYellow, kBlack, {.row = 22, .col = 11}, "O");
    DoorWriteAt(kGrey, kBlack, {.row = 22, .col = 14}, "The league's best games: each board's best of the month");
  }
}

}  // namespace

char WaitForReplayKey(const std::string& keys) {
  for (;;) {
    const char key = static_cast<char>(UpperAsciiKey(DoorReadKey()));
    if (keys.find(key) != std::string::npos) return key;
  }
}

bool ReplayWithPace(const GameRecord& game) {
  DoorWriteAt(kGrey, kBlack, {.row = 20, .col = 10}, "Pace: [1] as it was bowled  [2] twice as fast  [4] four times");
  const char pace = WaitForReplayKey("124X");
  if (pace == 'X') return false;
  // A missing hook or a replay left early skips the box but still gives true; false means only
  // that X was pressed at the pace.
  if (ReplayBowlerHook() && ReplayBowlerHook()(game, pace - '0')) {
    DoorWriteAt(kWhite, kGrey, {.row = 9, .col = 50}, "   Replay over.          ");
    DoorWriteAt(8, kGrey, {.row = 10, .col = 50}, "    Press [Enter]    ");
    while (DoorReadKey() != 13) {
    }
  }
  return true;
}

ReplayBowler& ReplayBowlerHook() {
  static ReplayBowler bowler = nullptr;
  return bowler;
}

void ReplaysMenu() {
  const DateTime now = DoorClock().Now();
  const ReplayChoices c = ReadReplayChoices(CurrentPlayer().Name, now.year, now.month);
  std::vector<Choice> choices;
  for (const GameRecord& g : c.best) choices.push_back({&g, ""});
  for (const GameRecord& g : c.own) choices.push_back({&g, "your best"});
  for (const GameRecord& g : c.lastMonth) choices.push_back({&g, "last month's high game"});
  std::string keys = "X";
  for (size_t i = 0; i < choices.size(); ++i) keys += static_cast<char>('A' + i);
  // The same test as in DrawList, so O counts only when its line is shown.
  if (LeagueIsSet() && LeagueCalls().replays) keys += 'O';
  for (;;) {
    DrawList(choices);
    const char key = WaitForReplayKey(keys);
    if (key == 'X') return;
    if (key == 'O') {
      LeagueCalls().replays();
      continue;
    }
    // 'C' - 'A' = 2 picks the third game. Once a pace is chosen with no hook set, nothing can be
    // played and the menu ends; otherwise the list is drawn again.
    if (ReplayWithPace(*choices[static_cast<size_t>(key - 'A')].game) && !ReplayBowlerHook()) return;
  }
}

}  // namespace lnr
