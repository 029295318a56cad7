#include "door/rip_detect.h"

#include <string>

#include "door/charset_detect.h"
#include "door/door_io.h"
#include "door/line/line.h"
#include "door/local/console.h"
#include "door/terminal_replies.h"

namespace lnr {

namespace {
// The SGR first for the same reason as in the character-set probe: its ESC closes whatever the
// RIP query left open in a terminal that does not know it.
constexpr std::string_view kPositionRequest = "\x1B[0;30m\x1B[6n";
}  // namespace

bool IsRipReply(std::string_view reply) { return reply.substr(0, 3) == "RIP"; }

TerminalAnswers DetectRipAndCharset(bool askCharset, bool askPosition) {
  TerminalAnswers answers;
  Line* line = DoorLine();
  if (Session().LocalSession || !line) return answers;
  DoorSendRaw("\033[0;30m\r\n");
  LocalPutText("\r\nChecking for RIP\r\n");
  DoorSendRaw("\033[!");
  if (askCharset)
    DoorSendRaw(kCharsetProbe);
  else if (askPosition)
    DoorSendRaw(kPositionRequest);
  DoorFlush();
  ReplyWindow window{.ripMs = kRipWindowMs};
  if (askCharset)
    window.positionMs = kCharsetWindowMs;
  else if (askPosition)
    window.positionMs = kRipWindowMs;  // asked only to end the wait: no longer than RIP's
  const std::string reply = ReadTerminalReplies(*line, window);
  answers.rip = IsRipReply(reply);
  if (answers.rip) {
    LocalPutText("Rip Detected\r\n");
    // The reply's last byte; with a request behind it, all that came in the window was taken.
    if (!askCharset && !askPosition && line->ByteWaiting()) line->Receive();
  }
  if (askCharset) {
    DoorSendRaw(kCharsetProbeErase);  // goes out with the first screen
    answers.charset = CharsetFromReply(reply);
  }
  DoorWriteLine("");
  return answers;
}

bool DetectRip() { return DetectRipAndCharset(false).rip; }

}  // namespace lnr
