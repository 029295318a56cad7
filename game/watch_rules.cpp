/*
 * Puts another node's lane and a received cheer into texts of fixed width, and decides whether a
 * typed cheer may go out. Nothing here draws or keeps state: each result follows from the
 * arguments, and the watching screens write it. A lane's row takes its status words from the
 * activity text the other door reports, and Fit keeps its columns aligned.
 */
#include "game/watch_rules.h"

#include <cstdio>

#include "players/banter.h"

namespace lnr {

namespace {

std::string Fit(std::string text, size_t width) {
  if (text.size() > width) text.resize(width);
  text.resize(width, ' ');
  return text;
}

bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

}  // namespace

std::string WatchStatusText(std::string_view activity) {
  struct Said {
    std::string_view activity, text;
  };
  static constexpr Said kSaid[] = {
      {"main menu", "menu"},        {"standings", "standings"},   {"instructions", "practice"}, {"banter", "banter"},
      {"end of game", "game over"}, {"logging on", "logging on"}, {"starting", "logging on"},
  };
  for (const Said& s : kSaid)
    if (activity == s.activity) return std::string(s.text);
  // The head is 12 characters long, so "game, frame 3" gives "frame 3".
  if (StartsWith(activity, "game, frame ")) return "frame " + std::string(activity.substr(12));
  if (StartsWith(activity, "replay")) return "replay";
  if (StartsWith(activity, "watching")) return "watching";
  // An activity not in the table is cut to 10 characters, the width of the row's status column.
  return std::string(activity.substr(0, 10));
}

std::string LaneRowText(const LaneEntry& entry) {
  std::string row = Fit("Node " + std::to_string(entry.node), 9);
  if (!entry.lane) return Fit(row + entry.problem, kLaneRowWidth);
  const monitor::LaneInfo& lane = *entry.lane;
  row += Fit(lane.name.empty() ? "(logging on)" : lane.name, 20) + " ";
  row += Fit(WatchStatusText(lane.activity), 10) + " ";
  char minutes[16];
  // The cap of 999 keeps this at seven characters, so the row comes to 9 + 20 + 1 + 10 + 1 + 7 =
  // 48, exactly kLaneRowWidth.
  std::snprintf(minutes, sizeof minutes, "%3u min", static_cast<unsigned>(std::min<uint16_t>(lane.minutesInDoor, 999)));
  return Fit(row + minutes, kLaneRowWidth);
}

std::array<std::string, 4> CheerBoxLines(const monitor::Cheer& cheer) {
  std::array<std::string, 4> lines;
  lines[0] = Fit(cheer.from + " cheers:", kCheerBoxWidth);
  size_t line = 1;
  std::string_view rest = cheer.text;
  // Three lines are left for the text; what does not fit in them is dropped.
  while (line < lines.size()) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (rest.empty()) break;
    size_t take = rest.size();
    if (take > kCheerBoxWidth) {
      // Break at the last space that fits; a word longer than the line is cut.
      const size_t space = rest.substr(0, kCheerBoxWidth + 1).rfind(' ');
      take = space == std::string_view::npos || space == 0 ? kCheerBoxWidth : space;
    }
    lines[line++] = std::string(rest.substr(0, take));
    rest.remove_prefix(take);
  }
  for (size_t i = 1; i < lines.size(); ++i) lines[i] = Fit(lines[i], kCheerBoxWidth);
  return lines;
}

CheerCheck CheckTypedCheer(std::string_view text, const std::vector<std::string>& censor,
                           const std::optional<std::string>& lastSentIn, std::string_view activityNow) {
  if (text.find_first_not_of(' ') == std::string_view::npos) return CheerCheck::Empty;
  if (ContainsCensoredWord(text, censor)) return CheerCheck::Censored;
  if (lastSentIn && *lastSentIn == activityNow) return CheerCheck::SameFrame;
  return CheerCheck::Send;
}

}  // namespace lnr
