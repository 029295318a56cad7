#include "door/rip_detect.h"

#include <string>

#include "door/door_io.h"
#include "door/line/line.h"
#include "door/local/console.h"
#include "door/supervision.h"

namespace lnr {

namespace {
constexpr int kFirstWaitMs = 222;
constexpr int kReplyIterations = 667;
constexpr int kIterationMs = 2;
constexpr size_t kReplyLength = 14;
}  // namespace

bool IsRipReply(std::string_view reply) { return reply.substr(0, 3) == "RIP"; }

bool DetectRip() {
  Line* line = DoorLine();
  if (Session().LocalSession || !line) return false;
  DoorSendRaw("\033[0;30m\r\n");
  LocalPutText("\r\nChecking for RIP\r\n");
  DoorSendRaw("\033[!");
  DoorFlush();
  SupervisedSleep(kFirstWaitMs);
  std::string reply;
  for (int i = 1; i <= kReplyIterations && reply.size() < kReplyLength; ++i) {
    if (!line->Carrier()) CarrierLossEnd();
    if (line->ByteWaiting()) {
      int b = line->Receive();
      if (b >= 0) reply.push_back(static_cast<char>(b));
    } else if (i % 50 == 0) {
      ReleaseTimeSlice();
    }
    SupervisedSleep(kIterationMs);
  }
  bool rip = IsRipReply(reply);
  if (rip) {
    LocalPutText("Rip Detected\r\n");
    if (line->ByteWaiting()) line->Receive();  // the reply's last byte
  }
  DoorWriteLine("");
  return rip;
}

}  // namespace lnr
