// lnrmon's view of a node fed what a door sends, whole and in pieces the input chooses: both
// end in the same screen and state, the cursor stays on the screen, and a broken stream stays
// broken.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_session.h"
#include "lnrmon/monitor_view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lnr;
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 32;
  std::string_view in = fuzz::Bytes(data + 1, size - 1);

  monitor::MonitorView whole, pieces;
  whole.Feed(in);
  for (size_t at = 0; at < in.size(); at += piece) pieces.Feed(in.substr(at, piece));
  fuzz::Require(whole.console().screen == pieces.console().screen, "the same screen whatever the pieces");
  fuzz::Require(whole.Broken() == pieces.Broken());
  fuzz::Require(whole.Ended() == pieces.Ended() && whole.Refused() == pieces.Refused());
  fuzz::Require(whole.Frames() == pieces.Frames());
  const Screen& s = whole.console().screen;
  fuzz::Require(s.cursorRow >= 1 && s.cursorRow <= kScreenRows && s.cursorCol >= 1 && s.cursorCol <= kScreenCols);
  return 0;
}
