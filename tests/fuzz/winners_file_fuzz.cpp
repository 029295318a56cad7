// LNRWIN.DAT as any bytes: each category's winner and value come out within their cuts.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_session.h"
#include "players/winners.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lnr;
  fuzz::ScratchCwd cwd;
  fuzz::WriteFile(kWinnersFile, fuzz::Bytes(data, size));
  for (int category = 1; category <= 8; ++category) {
    const MonthWinner w = LastMonthWinner(category);
    fuzz::Require(w.Name.size() <= 40 && w.value.size() <= 45);
  }
  return 0;
}
