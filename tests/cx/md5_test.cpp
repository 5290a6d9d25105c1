/*
 * Checks cxMd5Hex against the standard MD5 test strings in lowercase hex. Checks that cxMd5HexTo
 * hashes exactly the given byte count, NULs included. It returns -1 for a null input or output
 * buffer.
 */
#include <gtest/gtest.h>

#include "cx/cx_md5.h"

namespace {

TEST(CxMd5, Rfc1321TestSuite) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [in, hex] : vectors) EXPECT_EQ(cxMd5Hex(in), hex) << in;
}

TEST(CxMd5, HashesBytesNotText) {
    const char bytes[] = {'a', '\0', 'b'};
    // One byte more than CX_MD5_HEX_LEN for the terminating NUL.
    char out[CX_MD5_HEX_LEN + 1];
    ASSERT_EQ(cxMd5HexTo(bytes, sizeof bytes, out), 0);
    EXPECT_EQ(std::string(out), cxMd5Hex(std::string_view(bytes, sizeof bytes)));
    // Differing from the hash of "a" proves hashing did not stop at the embedded NUL.
    EXPECT_NE(std::string(out), cxMd5Hex("a"));
    EXPECT_EQ(cxMd5HexTo(bytes, 3, nullptr), -1);
    EXPECT_EQ(cxMd5HexTo(nullptr, 3, out), -1);
}

} // namespace
