// "Replays" on the standings menu: the month's best games, the caller's own best and last
// month's high game, one picked and bowled again.
#pragma once

#include <string>

#include "players/game_record.h"

namespace lnr {

// The game's replay of a record (`faster` times the pace it was bowled at; false when the
// caller left it early), lent by the game at start-up: the standings cannot call up to it.
using ReplayBowler = bool (*)(const GameRecord& record, int faster);
ReplayBowler& ReplayBowlerHook();

// The list, the pick, the pace and the replay, until X; returns with the screen to be
// redrawn by the caller.  With a league set it offers the league's best games too (O).
void ReplaysMenu();

// What the league's list of games shares with this one: a key of `keys` (upper case), and
// for a picked game the pace asked on row 20, the replay and its "Replay over" box (false
// when the caller went back at the pace).
char WaitForReplayKey(const std::string& keys);
bool ReplayWithPace(const GameRecord& game);

}  // namespace lnr
