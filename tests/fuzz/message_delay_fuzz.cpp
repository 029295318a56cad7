// MSGDELAY.CTL as any text: its first line reads to a pause, 2000 when it holds no number.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_session.h"
#include "players/speed_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lnr;
  const std::string first = NthLine(fuzz::Bytes(data, size), 1);
  (void)ParseMessageDelay(first);
  bool digit = false;
  for (char c : first) digit = digit || (c >= '0' && c <= '9');
  if (!digit) fuzz::Require(ParseMessageDelay(first) == 2000);
  return 0;
}
