// DoorReadLine on a remote line fed by a hostile caller (any bytes, escape storms, runs of
// ";" for the command stack), line after line until the caller has nothing left: each line
// comes back within its length, carries no control byte but tab, and no read waits or ends
// the door.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "door/door_io.h"
#include "fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lnr;
  if (size < 2) return 0;
  const int maxLen = data[0] % 90;
  const bool highlight = data[1] & 1;
  fuzz::CallerSession session;
  Session().AnsiCaller = data[1] & 2;
  Session().LocalAnsiActive = data[1] & 4;
  session.line.Type(std::string(fuzz::Bytes(data + 2, size - 2)) + "\r");
  // An empty element of the command stack reads from the caller, so with nothing left to
  // read only a stack that starts with an element is still worth a call.
  auto more = [&] {
    const std::string& stack = Session().CommandStack;
    return !session.line.input.empty() || (!stack.empty() && stack.front() != ';');
  };
  size_t reads = 0;
  try {
    while (more()) {
      fuzz::Require(++reads <= size + 2, "each read taking something");
      const std::string got = DoorReadLine(maxLen, highlight);
      fuzz::Require(got.size() <= static_cast<size_t>(maxLen));
      for (unsigned char c : got) fuzz::Require(c == 0 || c == 9 || (c >= 32 && c <= 126));
      (void)session.line.TakeOutput();
    }
  } catch (const fuzz::DoorEnded& e) {
    std::fprintf(stderr, "the door ended (code %d)\n", e.code);
    fuzz::Require(false, "staying in the door");
  } catch (const fuzz::OutOfInput&) {
    fuzz::Require(false, "a line read that needs no more keys than the caller sent");
  }
  const Screen& screen = LocalScreen();
  fuzz::Require(screen.cursorRow >= 1 && screen.cursorRow <= kScreenRows);
  fuzz::Require(screen.cursorCol >= 1 && screen.cursorCol <= kScreenCols);
  return 0;
}
