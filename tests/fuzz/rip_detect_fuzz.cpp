// The RIP query's reply window with a caller who sends anything: the window closes on its
// own, the verdict matches the reply's first bytes, and the door goes on.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "door/rip_detect.h"
#include "fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lnr;
  const std::string reply(fuzz::Bytes(data, size));
  fuzz::CallerSession session;
  session.line.Type(reply);
  try {
    const bool rip = DetectRip();
    fuzz::Require(!rip || reply.rfind("RIP", 0) == 0, "RIP only on a reply that begins RIP");
  } catch (const fuzz::DoorEnded& e) {
    std::fprintf(stderr, "the door ended (code %d)\n", e.code);
    fuzz::Require(false, "staying in the door");
  } catch (const fuzz::OutOfInput&) {
    fuzz::Require(false, "the reply window closing by itself");
  }
  (void)IsRipReply(reply);
  return 0;
}
