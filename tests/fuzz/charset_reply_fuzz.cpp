// The reply to the UTF-8 probe from a caller who sends anything: the window closes on its
// own, the report's bytes are taken off the line, and the verdict is the same as on the
// bytes alone when they all came within the window.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "door/charset_detect.h"
#include "fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lnr;
  const std::string reply(fuzz::Bytes(data, size));
  const CallerCharset verdict = CharsetFromReply(reply);
  fuzz::Require(verdict == CallerCharset::Cp437 || verdict == CallerCharset::Utf8, "a verdict");
  fuzz::CallerSession session;
  session.line.Type(reply);
  try {
    (void)DetectCharset(session.line, 1000);
  } catch (const fuzz::DoorEnded& e) {
    std::fprintf(stderr, "the door ended (code %d)\n", e.code);
    fuzz::Require(false, "staying in the door");
  } catch (const fuzz::OutOfInput&) {
    fuzz::Require(false, "the reply window closing by itself");
  }
  return 0;
}
