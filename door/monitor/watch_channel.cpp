/*
 * Filters what passes between a bowler's node and a watching caller: the screen going out, the
 * cheers coming in. One step cuts a cheer to printable text within a line; another weighs it
 * against its watcher's last frame and everyone's recent cheers.
 */
#include "door/monitor/watch_channel.h"

namespace lnr {

namespace {

std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 32 && b != 127 && b != 255) out.push_back(c);
  }
  return out;
}

}  // namespace

Console CallerView(const Console& con) {
  Console view = con;
  for (int col = 1; col <= kScreenCols; ++col) view.screen.At(kScreenRows, col) = Cell{};
  if (view.screen.cursorRow > kCallerRows) view.screen.cursorVisible = false;
  view.bells = 0;
  return view;
}

size_t CheerRoom(std::string_view name) {
  const size_t n = std::min(name.size(), kCheerNameMax);
  return kCheerLine - n;
}

std::optional<monitor::Cheer> CleanCheer(const monitor::Cheer& cheer) {
  monitor::Cheer clean;
  clean.from = Printable(cheer.from).substr(0, kCheerNameMax);
  // The name must be cleaned first, since its final length sets the room: 5 bytes leave 71, 20
  // leave 56.
  clean.text = Printable(cheer.text).substr(0, CheerRoom(clean.from));
  if (clean.text.find_first_not_of(' ') == std::string::npos) return std::nullopt;
  return clean;
}

std::string CheerFrame(std::string_view frameBefore, std::string_view activity) {
  if (activity.starts_with("game, frame ")) return std::string(activity);
  if (activity == "banter") return std::string(frameBefore);
  return {};
}

CheerVerdict CheerGate::Offer(std::optional<std::string>& watcherLast, std::string_view activity, int64_t nowMs,
                              size_t waitingNow) {
  if (watcherLast && *watcherLast == activity) return CheerVerdict::SameFrame;
  while (!taken_.empty() && nowMs - taken_.front() >= limits_.windowMs) taken_.pop_front();
  // By default, cheers at 0, 1000, 2000 and 3000 ms crowd out a fifth until 10000. A refusal
  // records nothing, so the watcher may try again in the same frame.
  if (taken_.size() >= limits_.perWindow || waitingNow >= limits_.waiting) return CheerVerdict::Crowded;
  taken_.push_back(nowMs);
  watcherLast = std::string(activity);
  return CheerVerdict::Taken;
}

}  // namespace lnr
