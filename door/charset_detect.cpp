#include "door/charset_detect.h"

#include <string>

#include "door/clock.h"
#include "door/control_syntax.h"
#include "door/supervision.h"

namespace lnr {

namespace {
constexpr int kPollMs = 10;
constexpr size_t kLongestReply = 32;
}  // namespace

CallerCharset CharsetFromReply(std::string_view reply) {
  for (size_t esc = reply.find("\x1B["); esc != std::string_view::npos; esc = reply.find("\x1B[", esc + 1)) {
    std::string_view rest = reply.substr(esc + 2);
    size_t semi = rest.find(';');
    size_t end = rest.find('R');
    if (semi == std::string_view::npos || end == std::string_view::npos || end < semi) continue;
    if (ReadDecimal(rest.substr(0, semi)) <= 0) continue;
    long column = ReadDecimal(rest.substr(semi + 1, end - semi - 1));
    if (column <= 0) continue;
    return column == 2 || column == 3 ? CallerCharset::Utf8 : CallerCharset::Cp437;
  }
  return CallerCharset::Cp437;
}

CallerCharset DetectCharset(Line& line, int windowMs) {
  line.Send(kCharsetProbe.data(), kCharsetProbe.size());
  line.Flush();
  std::string reply;
  const int64_t until = DoorClock().MonotonicMs() + windowMs;
  while (DoorClock().MonotonicMs() < until && reply.size() < kLongestReply) {
    if (!line.Carrier()) CarrierLossEnd();
    if (!line.ByteWaiting()) {
      SupervisedSleep(kPollMs);
      continue;
    }
    int b = line.Receive();
    if (b < 0) continue;
    reply.push_back(static_cast<char>(b));
    if (b == 'R' && reply.find("\x1B[") != std::string::npos) break;
  }
  // No flush of its own: the erase goes out in the same write as the first screen.
  line.Send(kCharsetProbeErase.data(), kCharsetProbeErase.size());
  return CharsetFromReply(reply);
}

}  // namespace lnr
