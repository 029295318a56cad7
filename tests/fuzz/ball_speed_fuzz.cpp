// BALLSPD.CTL as any text: every connect speed's line reads to a pair of pauses.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_session.h"
#include "players/speed_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lnr;
  const std::string_view text = fuzz::Bytes(data, size);
  for (int line = 1; line <= 16; ++line) (void)ParseBallSpeedLine(NthLine(text, line));
  constexpr uint16_t kSpeeds[] = {0, 300, 2400, 9600, 14400, 19200, 28800, 33600, 38400, 57600, 65535};
  for (uint16_t s : kSpeeds) {
    const int line = BallSpeedLineFor(s);
    fuzz::Require(line >= 1 && line <= 16);
    (void)ConnectSpeedText(s);
  }
  return 0;
}
