// The RIP query's reply window with a caller who sends anything, alone and with the
// character-set probe riding along: the window closes on its own, the verdict matches the
// reply's first bytes, a character set comes back exactly when asked, and the door goes on.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "door/rip_detect.h"
#include "fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lnr;
  const std::string reply(fuzz::Bytes(data, size));
  for (bool askCharset : {false, true}) {
    fuzz::CallerSession session;
    session.line.Type(reply);
    try {
      const TerminalAnswers answers = DetectRipAndCharset(askCharset);
      fuzz::Require(!answers.rip || reply.rfind("RIP", 0) == 0, "RIP only on a reply that begins RIP");
      fuzz::Require((answers.charset != CallerCharset::Unset) == askCharset, "a character set exactly when asked");
    } catch (const fuzz::DoorEnded& e) {
      std::fprintf(stderr, "the door ended (code %d)\n", e.code);
      fuzz::Require(false, "staying in the door");
    } catch (const fuzz::OutOfInput&) {
      fuzz::Require(false, "the reply window closing by itself");
    }
  }
  (void)IsRipReply(reply);
  return 0;
}
