// The replay record's reader fed any bytes: a record it accepts encodes back to exactly the
// bytes it was read from, and fits its bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_session.h"
#include "players/game_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lnr;
  const std::string bytes(fuzz::Bytes(data, size));
  const auto record = DecodeGameRecord(bytes);
  if (!record) return 0;
  fuzz::Require(GameRecordFits(*record));
  fuzz::Require(EncodeGameRecord(*record) == bytes);
  return 0;
}
