// HMAC-SHA256 against RFC 4231's test vectors, whole and fed in pieces: libsodium on POSIX,
// BCrypt on Windows must both give them.
#include "door/platform/hmac.h"

#include <gtest/gtest.h>

#include <string>

namespace lnr {
namespace {

std::string Bytes(size_t n, unsigned char c) { return std::string(n, static_cast<char>(c)); }

std::string Counting(unsigned char from, unsigned char to) {
  std::string s;
  for (unsigned c = from; c <= to; ++c) s += static_cast<char>(c);
  return s;
}

TEST(HmacSha256, GivesRfc4231sVectorsWholeAndInPieces) {
  struct Case {
    const char* name;
    std::string key, data, mac;  // mac: hex, truncated where the RFC truncates
  };
  const Case cases[] = {
      {"1", Bytes(20, 0x0b), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"2", "Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {"3", Bytes(20, 0xaa), Bytes(50, 0xdd), "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {"4", Counting(0x01, 0x19), Bytes(50, 0xcd), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {"5 (truncated to 128 bits)", Bytes(20, 0x0c), "Test With Truncation", "a3b6167473100ee06e0c796c2955552b"},
      {"6 (key longer than a block)", Bytes(131, 0xaa), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {"7 (key and data longer than a block)", Bytes(131, 0xaa),
       "This is a test using a larger than block-size key and a larger than block-size data. The key needs to "
       "be hashed before being used by the HMAC algorithm.",
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
      // Not in the RFC: the empty key, which BCrypt takes only as the one zero byte it pads to.
      {"empty key and data", "", "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
  };
  for (const Case& c : cases) {
    const std::string whole = HmacSha256::Hex(c.key, c.data);
    EXPECT_EQ(whole.substr(0, c.mac.size()), c.mac) << "test case " << c.name;
    HmacSha256 pieces(c.key);
    for (size_t at = 0; at < c.data.size(); at += 7) pieces.Update(std::string_view(c.data).substr(at, 7));
    EXPECT_EQ(pieces.FinalHex(), whole) << "test case " << c.name << " fed 7 bytes at a time";
    EXPECT_FALSE(pieces.Failed());
  }
}

TEST(HmacSha256, ComparesSecretsByEveryByte) {
  EXPECT_TRUE(SameSecretBytes("5bdcc146", "5bdcc146"));
  EXPECT_TRUE(SameSecretBytes("", ""));
  EXPECT_FALSE(SameSecretBytes("5bdcc146", "5bdcc147"));
  EXPECT_FALSE(SameSecretBytes("5bdcc146", "Xbdcc146"));
  EXPECT_FALSE(SameSecretBytes("5bdcc146", "5bdcc14"));
}

}  // namespace
}  // namespace lnr
