// The sysop's key decoder fed terminal bytes with arrival times taken from the input: every
// byte it gives back is a key of the PC form, and once time runs on nothing stays pending.
#include <cstddef>
#include <cstdint>

#include "door/local/key_decoder.h"
#include "fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lnr;
  if (size == 0) return 0;
  KeyDecoder decoder(data[0] & 1);
  int64_t now = 0;
  size_t fed = 0;
  // Pairs: a gap in milliseconds (0-255), then a byte.
  for (size_t i = 1; i + 1 < size; i += 2) {
    now += data[i];
    decoder.Tick(now);
    decoder.Feed(data[i + 1], now);
    ++fed;
    while (decoder.KeyWaiting()) {
      const int k = decoder.ReadKey();
      fuzz::Require(k >= 0 && k <= 255);
    }
  }
  now += kEscTimeoutMs + 1;
  decoder.Tick(now);
  while (decoder.KeyWaiting()) fuzz::Require(decoder.ReadKey() >= 0);
  fuzz::Require(decoder.Deadline() < 0);
  fuzz::Require(decoder.ReadKey() == -1);
  (void)fed;
  return 0;
}
