// A UTF-8 caller's keys, any bytes: each complete character gives one CP437 byte, never more
// bytes than came in; and every CP437 text the door sends, once turned into UTF-8, reads
// back as itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "door/line/utf8_line.h"
#include "fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lnr;
  const std::string_view in = fuzz::Bytes(data, size);
  Utf8KeyDecoder keys;
  std::string got;
  for (char c : in) keys.Feed(static_cast<uint8_t>(c), got);
  fuzz::Require(got.size() <= in.size(), "no more keys than bytes");

  const std::string wire = Cp437TextToUtf8(in);
  Utf8KeyDecoder back;
  std::string text;
  for (char c : wire) back.Feed(static_cast<uint8_t>(c), text);
  fuzz::Require(!back.Pending() && text == in, "CP437 text through UTF-8 and back");
  return 0;
}
