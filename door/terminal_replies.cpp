/*
 * Polls the line and gathers the terminal's answers into one string until they are complete or out
 * of time. When a position report is wanted, the string is tested after every byte by a check that
 * works backwards from its end, so a RIP reply or noise in front does no harm. Both time limits
 * count from the same start, so they overlap rather than add up.
 */
#include "door/terminal_replies.h"

#include <cstdint>

#include "door/clock.h"
#include "door/supervision.h"

namespace lnr {

namespace {
constexpr int kPollMs = 2;
constexpr int kReleaseEvery = 50;             // polls with nothing come between time-slice releases
constexpr size_t kLongestPositionReply = 32;  // a report and whatever noise comes with it

// Cuts a number off the end of the bytes; false when none is there.
bool CutTrailingNumber(std::string_view& bytes) {
  const size_t last = bytes.find_last_not_of("0123456789");
  const size_t keep = last == std::string_view::npos ? 0 : last + 1;
  if (keep == bytes.size()) return false;
  bytes = bytes.substr(0, keep);
  return true;
}
}  // namespace

bool EndsWithPositionReport(std::string_view bytes) {
  if (bytes.empty() || bytes.back() != 'R') return false;
  bytes.remove_suffix(1);
  // ESC[24;80R passes like this: R goes, 80 is cut, the semicolon goes, 24 is cut, and ESC[ must
  // remain.
  if (!CutTrailingNumber(bytes) || bytes.empty() || bytes.back() != ';') return false;
  bytes.remove_suffix(1);
  return CutTrailingNumber(bytes) && bytes.ends_with("\x1B[");
}

std::string ReadTerminalReplies(Line& line, ReplyWindow window) {
  const bool rip = window.ripMs > 0, position = window.positionMs > 0;
  // Both answers give a cap of 14 + 32 = 46 bytes; with neither the cap is 0 and the first pass
  // returns.
  const size_t most = (rip ? kRipReplyLength : 0) + (position ? kLongestPositionReply : 0);
  const int64_t start = DoorClock().MonotonicMs();
  std::string reply;
  for (int polls = 1;; ++polls) {
    if (!line.Carrier()) CarrierLossEnd();
    bool arrived = false;
    while (reply.size() < most && line.ByteWaiting()) {
      const int b = line.Receive();
      if (b < 0) break;
      arrived = true;
      reply.push_back(static_cast<char>(b));
      if (position && EndsWithPositionReport(reply)) return reply;
    }
    const int64_t waited = DoorClock().MonotonicMs() - start;
    const bool ripDone = !rip || reply.size() >= kRipReplyLength || waited >= window.ripMs;
    const bool positionDone = !position || waited >= window.positionMs;
    if ((ripDone && positionDone) || reply.size() >= most) return reply;
    if (!arrived && polls % kReleaseEvery == 0) ReleaseTimeSlice();
    SupervisedSleep(kPollMs);
  }
}

}  // namespace lnr
