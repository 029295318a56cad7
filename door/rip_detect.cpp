#include "door/rip_detect.h"

#include <string>

#include "door/charset_detect.h"
#include "door/door_io.h"
#include "door/line/line.h"
#include "door/local/console.h"
#include "door/terminal_replies.h"

namespace lnr {

bool IsRipReply(std::string_view reply) { return reply.substr(0, 3) == "RIP"; }

TerminalAnswers DetectRipAndCharset(bool askCharset) {
  TerminalAnswers answers;
  Line* line = DoorLine();
  if (Session().LocalSession || !line) return answers;
  DoorSendRaw("\033[0;30m\r\n");
  LocalPutText("\r\nChecking for RIP\r\n");
  DoorSendRaw("\033[!");
  if (askCharset) DoorSendRaw(kCharsetProbe);
  DoorFlush();
  ReplyWindow window{.ripMs = kRipWindowMs};
  if (askCharset) window.positionMs = kCharsetWindowMs;
  const std::string reply = ReadTerminalReplies(*line, window);
  answers.Rip = IsRipReply(reply);
  if (answers.Rip) {
    LocalPutText("Rip Detected\r\n");
    // The reply's last byte; with the probe behind it, all that came in the window was taken.
    if (!askCharset && line->ByteWaiting()) line->Receive();
  }
  if (askCharset) {
    DoorSendRaw(kCharsetProbeErase);  // goes out with the first screen
    answers.Charset = CharsetFromReply(reply);
  }
  DoorWriteLine("");
  return answers;
}

bool DetectRip() { return DetectRipAndCharset(false).Rip; }

}  // namespace lnr
