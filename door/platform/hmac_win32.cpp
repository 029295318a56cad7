#include <windows.h>
// after windows.h
#include <bcrypt.h>

#include "door/platform/hmac.h"

namespace lnr {

namespace {

// The provider is opened once for the process and kept: opening it is the costly part.
BCRYPT_ALG_HANDLE Provider() {
  static BCRYPT_ALG_HANDLE alg = [] {
    BCRYPT_ALG_HANDLE a = nullptr;
    if (::BCryptOpenAlgorithmProvider(&a, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG) < 0)
      a = nullptr;
    return a;
  }();
  return alg;
}

}  // namespace

struct HmacSha256::State {
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool failed = false;
  ~State() {
    if (hash) ::BCryptDestroyHash(hash);
  }
};

HmacSha256::HmacSha256(std::string_view key) : state_(std::make_unique<State>()) {
  // A key shorter than the block is padded with zeros, so the empty key is the same as one
  // zero byte; BCrypt takes no empty secret.
  static const unsigned char kZero = 0;
  const auto* secret = key.empty() ? &kZero : reinterpret_cast<const unsigned char*>(key.data());
  const ULONG length = key.empty() ? 1 : static_cast<ULONG>(key.size());
  if (BCRYPT_ALG_HANDLE alg = Provider())
    if (::BCryptCreateHash(alg, &state_->hash, nullptr, 0, const_cast<PUCHAR>(secret), length, 0) < 0)
      state_->hash = nullptr;
  state_->failed = state_->hash == nullptr;
}

HmacSha256::~HmacSha256() = default;

void HmacSha256::Update(std::string_view bytes) {
  if (!state_->hash) return;
  // BCryptHashData takes a ULONG count: a larger input goes in pieces.
  while (!bytes.empty()) {
    const size_t piece = bytes.size() > 0x40000000u ? 0x40000000u : bytes.size();
    if (::BCryptHashData(state_->hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                         static_cast<ULONG>(piece), 0) < 0)
      state_->failed = true;
    bytes.remove_prefix(piece);
  }
}

HmacSha256::Mac HmacSha256::Final() {
  Mac mac{};
  if (state_->hash) {
    if (::BCryptFinishHash(state_->hash, mac.data(), static_cast<ULONG>(mac.size()), 0) < 0) state_->failed = true;
    ::BCryptDestroyHash(state_->hash);
    state_->hash = nullptr;
  }
  return mac;
}

bool HmacSha256::Failed() const { return state_->failed; }

bool SameSecretBytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  volatile unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff = diff | static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace lnr
