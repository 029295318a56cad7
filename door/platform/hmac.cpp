/*
 * Finishes a MAC as hex text, either for a running state or in one call.
 */
#include "door/platform/hmac.h"

namespace lnr {

std::string HmacSha256::FinalHex() {
  const Mac mac = Final();
  // Asked only after Final, which can itself fail.
  if (Failed()) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : mac) {
    hex += kHex[c >> 4];
    hex += kHex[c & 15];
  }
  return hex;
}

std::string HmacSha256::Hex(std::string_view key, std::string_view bytes) {
  HmacSha256 h(key);
  h.Update(bytes);
  return h.FinalHex();
}

}  // namespace lnr
