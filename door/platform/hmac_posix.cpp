/*
 * Computes HMAC-SHA256 through libsodium's streaming state: the constructor keys it, Update feeds
 * it and Final reads the MAC out.
 */
#include "door/platform/hmac.h"

#include <sodium.h>

namespace lnr {

struct HmacSha256::State {
  crypto_auth_hmacsha256_state sodium{};
};

HmacSha256::HmacSha256(std::string_view key) : state_(std::make_unique<State>()) {
  // The library asks to be set up once before use; it is idempotent and cheap.
  static const bool ready = sodium_init() >= 0;
  (void)ready;
  // The init call takes a key of any length, where the one-shot crypto_auth_hmacsha256 expects
  // exactly 32 bytes.
  crypto_auth_hmacsha256_init(&state_->sodium, reinterpret_cast<const unsigned char*>(key.data()), key.size());
}

HmacSha256::~HmacSha256() = default;

void HmacSha256::Update(std::string_view bytes) {
  crypto_auth_hmacsha256_update(&state_->sodium, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

HmacSha256::Mac HmacSha256::Final() {
  static_assert(crypto_auth_hmacsha256_BYTES == sizeof(Mac));
  Mac mac{};
  crypto_auth_hmacsha256_final(&state_->sodium, mac.data());
  return mac;
}

bool HmacSha256::Failed() const { return false; }

bool SameSecretBytes(std::string_view a, std::string_view b) {
  // The sizes must match first, since sodium_memcmp reads a.size() bytes of both; a length
  // mismatch therefore returns early.
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace lnr
