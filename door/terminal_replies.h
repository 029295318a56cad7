// The caller's terminal's answers to the start-up queries, taken off the line in one window.
// A terminal answers in the order it was asked, so once the cursor position report (asked
// last) is in, nothing else can still be on its way and the window ends at once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "door/line/line.h"

namespace lnr {

// What a window waits for; a zero time leaves that answer out.
struct ReplyWindow {
  int ripMs = 0;       // the RIP query's reply: complete at 14 bytes, else given up after ripMs
  int positionMs = 0;  // the cursor position report: complete when in, else given up after positionMs
};

inline constexpr int kRipWindowMs = 222 + 667 * 2;
inline constexpr size_t kRipReplyLength = 14;

// True when the bytes end with a whole cursor position report, ESC [ row ; column R.
bool EndsWithPositionReport(std::string_view bytes);

// Reads the answers off the line until every one asked for is complete or given up, and
// returns their bytes in the order they came; the bytes never reach the game as keys.
// Without a position report to wait for, at most the RIP reply's 14 bytes are taken.  A lost
// carrier ends the session.
std::string ReadTerminalReplies(Line& line, ReplyWindow window);

}  // namespace lnr
