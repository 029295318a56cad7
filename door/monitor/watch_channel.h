// The caller's channel of the node's socket: what another caller's door may see and say when
// it watches this node.  It sees rows 1-24 only (row 25 is the sysop's status line), never
// sends a key, and its only words are cheers, which the bowler's door takes at most once a
// frame from each watcher and a few at a time from all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "door/local/console.h"
#include "door/monitor/protocol/monitor_protocol.h"

namespace lnr {

inline constexpr int kCallerRows = 24;

// The screen as a watching caller gets it: rows 1-24 as they are, row 25 blank, the cursor
// hidden when it stands there, no bells.
Console CallerView(const Console& con);

// Cheers follow the banter's rules: one line, the watcher's shown name and the text together
// at most 76 characters, printable characters only.
inline constexpr size_t kCheerLine = 76;
inline constexpr size_t kCheerNameMax = 20;
size_t CheerRoom(std::string_view name);
// The cheer as it may be shown: the name cut to 20, control characters dropped from both,
// the text cut to its room; nothing when no text is left.
std::optional<monitor::Cheer> CleanCheer(const monitor::Cheer& cheer);

// The frame of a game a cheer taken now belongs to: the bowler's activity while it is a
// game's frame ("game, frame 3"), the same frame while they look at the banter wall from its
// approach, and none away from the lanes (the menu, the standings, a replay, a game's end).
std::string CheerFrame(std::string_view frameBefore, std::string_view activity);

enum class CheerVerdict {
  Taken,
  SameFrame,  // this watcher has cheered in this frame already
  Crowded,    // too many cheers of all watchers lately, or too many not shown yet
};

struct CheerLimits {
  size_t perWindow = 4;      // cheers of all watchers taken in any window, at most
  int64_t windowMs = 10000;  // the window
  size_t waiting = 4;        // cheers taken and not shown yet, at most
};

// The bowler's door's gate.  `watcherLast` is what the bowler was doing (the activity text:
// "game, frame 3") when this watcher's last cheer was taken; a cheer is taken only once that
// has changed.
class CheerGate {
 public:
  explicit CheerGate(CheerLimits limits = {}) : limits_(limits) {}
  CheerVerdict Offer(std::optional<std::string>& watcherLast, std::string_view activity, int64_t nowMs,
                     size_t waitingNow);

 private:
  CheerLimits limits_;
  std::deque<int64_t> taken_;  // when the cheers of the window were taken
};

}  // namespace lnr
