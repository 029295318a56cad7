// The PLAYER.DAT record decoder fed any bytes (short, long, lengths past their fields): the
// record it gives encodes to a whole record that decodes to itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_session.h"
#include "players/player_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lnr;
  const PlayerRecord rec = DecodePlayerRecord(fuzz::Bytes(data, size));
  fuzz::Require(rec.Name.size() <= 30 && rec.Alias.size() <= 15 && rec.LastPlayed.size() <= 10);
  const std::string once = EncodePlayerRecord(rec);
  fuzz::Require(once.size() == kPlayerRecordSize);
  fuzz::Require(EncodePlayerRecord(DecodePlayerRecord(once)) == once);
  (void)StandingsName(rec, true);
  (void)CapitalisedName(rec.Alias);
  return 0;
}
