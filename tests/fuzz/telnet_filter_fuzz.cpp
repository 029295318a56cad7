// The telnet filter fed what a client sends, split at points the input chooses: the data it
// passes on is never longer than what came in, and the door's own output, filtered back,
// comes out as sent, and nothing inside a subnegotiation becomes a key.
#include <cstddef>
#include <cstdint>
#include <string>

#include "door/line/telnet_filter.h"
#include "fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lnr;
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 32;
  std::string_view in = fuzz::Bytes(data + 1, size - 1);

  TelnetFilter filter;
  std::string out;
  for (size_t at = 0; at < in.size(); at += piece) filter.Input(in.substr(at, piece), out);
  fuzz::Require(out.size() <= in.size());

  // IAC doubling round trip: bytes without CR pass through unchanged.
  std::string plain;
  for (char c : in)
    if (c != '\r') plain.push_back(c);
  std::string wire;
  TelnetFilter::Output(plain, wire);
  TelnetFilter back;
  std::string got;
  back.Input(wire, got);
  fuzz::Require(got == plain);

  // The same bytes inside a subnegotiation, however long, never come out as keys; its IAC SE
  // ends it.
  TelnetFilter sub;
  std::string keys;
  sub.Input("\xFF\xFA", keys);
  sub.Input(wire, keys);
  fuzz::Require(keys.empty());
  sub.Input(
      "\xFF\xF0"
      "x",
      keys);
  fuzz::Require(keys == "x");
  return 0;
}
