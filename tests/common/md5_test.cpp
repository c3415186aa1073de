/*
 * Checks the MD5 code against known digests, both through md5_hex in one call and through Md5 with
 * update and finish. The published suite is run both ways, so that buffering between updates is
 * tested as well as the result. Longer inputs then cover the padding at the end of a block.
 */
#include "common/md5.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// The test suite of RFC 1321, appendix A.5.
struct DigestCase {
  const char* input;
  const char* digest;
};
const DigestCase rfc1321_suite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5, Rfc1321TestSuite) {
  for (const auto& c : rfc1321_suite)
    EXPECT_EQ(md5_hex(c.input), c.digest) << '"' << c.input << '"';
}

TEST(Md5, FedOneByteAtATimeGivesTheSameDigest) {
  for (const auto& c : rfc1321_suite) {
    Md5 md5;
    // The empty input makes no update call at all, so finish must also work on an object that was
    // fed nothing.
    for (const char* p = c.input; *p; ++p) md5.update(p, 1);
    std::string hex;
    // Two hex digits and the closing zero byte.
    char buf[3];
    for (uint8_t b : md5.finish()) {
      snprintf(buf, sizeof buf, "%02x", b);
      hex += buf;
    }
    EXPECT_EQ(hex, c.digest) << '"' << c.input << '"';
  }
}

TEST(Md5, InputsAroundThePaddingBoundary) {
  // 55, 56 and 64 bytes put the length field in the same or in a second block.
  EXPECT_EQ(md5_hex(std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
  // With 55 bytes, the 0x80 marker and the 8 length bytes fill exactly 64. One byte more leaves no
  // room for the length, so a second block is needed.
  EXPECT_EQ(md5_hex(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
  EXPECT_EQ(md5_hex(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");
}

}  // namespace
}  // namespace orv
