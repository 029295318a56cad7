// The local ANSI interpreter fed whatever the door might echo, in pieces of any size: the
// cursor stays on the screen and a pending sequence stays bounded.
#include <cstddef>
#include <cstdint>

#include "door/local/ansi_screen.h"
#include "door/local/console.h"
#include "fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lnr;
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 16;
  std::string_view text = fuzz::Bytes(data + 1, size - 1);
  AnsiState state;
  Console con;
  while (!text.empty()) {
    const size_t n = std::min(piece, text.size());
    AnsiWrite(state, con, text.substr(0, n));
    text.remove_prefix(n);
    fuzz::Require(con.screen.cursorRow >= 1 && con.screen.cursorRow <= kScreenRows);
    fuzz::Require(con.screen.cursorCol >= 1 && con.screen.cursorCol <= kScreenCols);
    fuzz::Require(state.SequenceText.size() <= kMaxSequence);
  }
  return 0;
}
