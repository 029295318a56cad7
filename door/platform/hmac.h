// HMAC-SHA256 (RFC 2104 over FIPS 180-4): libsodium on POSIX, the system's BCrypt on Windows.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace lnr {

class HmacSha256 {
 public:
  using Mac = std::array<unsigned char, 32>;
  explicit HmacSha256(std::string_view key);
  ~HmacSha256();
  HmacSha256(const HmacSha256&) = delete;
  HmacSha256& operator=(const HmacSha256&) = delete;

  void Update(std::string_view bytes);
  // The MAC of every byte given since the start; the state is spent after it.
  Mac Final();
  // True when the system could not compute it (Windows: no BCrypt provider): Final's bytes
  // then mean nothing and must match no signature.
  bool Failed() const;

  // The MAC as 64 lower-case hex digits, or "" when Failed().
  static std::string Hex(std::string_view key, std::string_view bytes);
  std::string FinalHex();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Whether a and b hold the same bytes, in a time that does not tell where they differ.
bool SameSecretBytes(std::string_view a, std::string_view b);

}  // namespace lnr
