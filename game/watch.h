// Callers on the same lanes: watching another node's game from the main menu (W), and the
// bowler's side of it (the watchers on the panel, their cheers in the comment box, W at the
// approach to bowl alone for the rest of the visit).
#pragma once

#include <functional>

namespace lnr {

// The main menu's entry on the title box (only where watching is on).
void DrawWatchMenuEntry();

// The main menu's W: the list of the other nodes' lanes, and watching the one picked until the
// watcher leaves; drawMainScreen puts the main screen back up afterwards.
void WatchFromMenu(const std::function<void()>& drawMainScreen);

// The bowler's side, lent to the key wait (every wake without a key): while the ball waits at
// the approach, the watchers' count on the panel and the next cheer in the comment box.
void ServeWatchersAtApproach();
// Marks the placement's key wait (the only wait in which the panel and box are the bowler's).
struct WaitingAtApproach {
  WaitingAtApproach();
  ~WaitingAtApproach();
};
// The ball is released: a cheer on display gives the comment box back.
void ClearShownCheer();
// The last ball is bowled: the panel's note (and its key) go with the approach.
void ClearWatchNote();
// W at the approach: watchers are shut out for the rest of the visit.
void ShutOutWatchers();

}  // namespace lnr
