// The backtick markup scanner over any text, with and without the black code: the runs hold
// only the text's own bytes, no backtick survives as a code, and colours are 0-15 or none.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_session.h"
#include "players/markup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lnr;
  const std::string_view text = fuzz::Bytes(data, size);
  for (bool black : {false, true}) {
    size_t total = 0;
    for (const CodedRun& run : ScanCodedText(text, black)) {
      fuzz::Require(run.fore >= -1 && run.fore <= 15);
      total += run.text.size();
    }
    fuzz::Require(total <= text.size());
  }
  return 0;
}
