/*
 * Asks the caller's terminal where its cursor stands after a probe character and turns the answer
 * into a charset; the sending and waiting are in DetectCharset, the verdict in CharsetFromReply,
 * which needs no line.
 */
#include "door/charset_detect.h"

#include <string>

#include "door/control_syntax.h"
#include "door/terminal_replies.h"

namespace lnr {

CallerCharset CharsetFromReply(std::string_view reply) {
  for (size_t esc = reply.find("\x1B["); esc != std::string_view::npos; esc = reply.find("\x1B[", esc + 1)) {
    std::string_view rest = reply.substr(esc + 2);
    size_t semi = rest.find(';');
    size_t end = rest.find('R');
    // Not a position report: the search goes on at the next ESC [, as other replies may come
    // first.
    if (semi == std::string_view::npos || end == std::string_view::npos || end < semi) continue;
    if (ReadDecimal(rest.substr(0, semi)) <= 0) continue;
    long column = ReadDecimal(rest.substr(semi + 1, end - semi - 1));
    if (column <= 0) continue;
    // ESC [ 1 ; 2 R gives column 2 and so UTF-8; column 4 gives CP437.
    return column == 2 || column == 3 ? CallerCharset::Utf8 : CallerCharset::Cp437;
  }
  return CallerCharset::Cp437;
}

CallerCharset DetectCharset(Line& line, int windowMs) {
  line.Send(kCharsetProbe.data(), kCharsetProbe.size());
  // The probe has to leave before the wait for its answer starts.
  line.Flush();
  const std::string reply = ReadTerminalReplies(line, {.positionMs = windowMs});
  // No flush of its own: the erase goes out in the same write as the first screen.
  line.Send(kCharsetProbeErase.data(), kCharsetProbeErase.size());
  return CharsetFromReply(reply);
}

}  // namespace lnr
