// REPLAYS.DAT's reader fed any bytes: whatever it keeps is written back to a file that reads
// as the same games.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_session.h"
#include "players/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lnr;
  const auto games = DecodeReplayFile(fuzz::Bytes(data, size));
  fuzz::Require(games.size() <= kReplayFileMaxBytes / (kRecordNamesAt + kReplayEntryExtraBytes));
  fuzz::Require(DecodeReplayFile(EncodeReplayFile(games)) == games);
  (void)KeepReplays(games, games.empty() ? GameRecord{} : games.front(), 2027, 1);
  return 0;
}
