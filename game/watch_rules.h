// Watching another node's game: the pure rules of its screens (the list of lanes, what a
// bowler is doing in the list's words, a cheer in the comment box) and of a cheer typed.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/monitor/protocol/monitor_protocol.h"
#include "door/monitor/watch_client.h"

namespace lnr {

inline constexpr size_t kLaneRowWidth = 48;
inline constexpr size_t kCheerBoxWidth = 28;

// What a bowler is doing, as the list says it: "menu", "frame 3", "standings".
std::string WatchStatusText(std::string_view activity);

// One row of the list: node, shown name, what they are doing, minutes in the door; or the
// node and why it cannot be watched.  At most kLaneRowWidth characters.
std::string LaneRowText(const LaneEntry& entry);

// A cheer where the commentary appears: who cheers, then the text wrapped in the box's 28
// columns (a word longer than a line is cut), four lines in all.
std::array<std::string, 4> CheerBoxLines(const monitor::Cheer& cheer);

enum class CheerCheck {
  Send,
  Empty,
  Censored,   // a word of the censor list, as the banter finds it
  SameFrame,  // this watcher cheered in the bowler's frame already
};
// A cheer the watcher typed.  `lastSentIn` is what the bowler was doing when this watcher's
// last cheer went out, `activityNow` what they are doing now.
CheerCheck CheckTypedCheer(std::string_view text, const std::vector<std::string>& censor,
                           const std::optional<std::string>& lastSentIn, std::string_view activityNow);

}  // namespace lnr
