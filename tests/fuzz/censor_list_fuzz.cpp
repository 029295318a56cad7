// CENSOR.DAT as any text, and a remark to check against it: at most twenty words of at most
// eight characters, and a remark that is one of the words is always caught.
#include <cstddef>
#include <cstdint>
#include <string>

#include "door/file_lookup.h"
#include "fuzz/fuzz_session.h"
#include "players/banter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lnr;
  const auto parts = fuzz::Pieces(fuzz::Bytes(data, size), fuzz::kFileBreak, 2);
  const auto words = ParseCensorList(SplitLines(parts[0]));
  fuzz::Require(words.size() <= static_cast<size_t>(kCensorWords));
  for (const std::string& w : words) fuzz::Require(w.size() <= static_cast<size_t>(kCensorWordLength));
  (void)ContainsCensoredWord(parts[1], words);
  for (const std::string& w : words) {
    bool letters = !w.empty();
    for (char c : w) letters = letters && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
    if (letters) fuzz::Require(ContainsCensoredWord("x" + w + "x", words));
  }
  return 0;
}
