/*
 * Checks the adt Base64 encoder and decoder against the RFC 4648 vectors, the line feed after each
 * 76 encoded characters, truncation to the output size, the decoder's skipping and stopping rules,
 * and null arguments. Both helpers fill the output past the given size with '#' and check that
 * none of it was overwritten. The encode helper also checks that the returned count equals the
 * length of the written text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adt/base64.h"

namespace {

std::string encode(const std::string& in, int size = 4096) {
    // The 16 extra bytes of '#' act as a guard zone behind the size the coder is told.
    std::vector<char> out(static_cast<size_t>(size) + 16, '#');
    int n = base64encode(in.c_str(), out.data(), size);
    EXPECT_EQ(n, static_cast<int>(std::strlen(out.data())));
    // Nothing past the given size.
    for (size_t i = static_cast<size_t>(size); i < out.size(); ++i) EXPECT_EQ(out[i], '#') << "at " << i;
    return out.data();
}

std::string decode(const std::string& in, int size = 4096) {
    std::vector<char> out(static_cast<size_t>(size) + 16, '#');
    int n = base64decode(in.c_str(), out.data(), size);
    EXPECT_GE(n, 0);
    for (size_t i = static_cast<size_t>(size); i < out.size(); ++i) EXPECT_EQ(out[i], '#') << "at " << i;
    return std::string(out.data(), static_cast<size_t>(n));
}

TEST(Base64, Rfc4648Vectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},         {"f", "Zg=="},        {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, coded] : vectors) {
        EXPECT_EQ(encode(plain), coded);
        EXPECT_EQ(decode(coded), plain);
    }
}

TEST(Base64, LineFeedAfterEvery76Characters) {
    std::string in57(57, 'a');
    std::string out = encode(in57);
    // 57 input bytes are 19 groups of 4 characters, 76 in all, and the line feed makes 77.
    ASSERT_EQ(out.size(), 77u);
    EXPECT_EQ(out[76], '\n');
    std::string out58 = encode(std::string(58, 'a'));
    EXPECT_EQ(out58.substr(0, 77), out);
    // The 58th byte starts a new line as a padded final group.
    EXPECT_EQ(out58.substr(77), "YQ==");
    EXPECT_EQ(decode(out58), std::string(58, 'a')); // the line feed is skipped
}

TEST(Base64, BytesAbove127AreEncoded) {
    const std::string binary = "\xff\xfe\x80";
    EXPECT_EQ(encode(binary), "//6A");
}

TEST(Base64, EncoderStopsAtWholeGroupsThatFit) {
    // Eight characters plus the terminator need exactly 9 bytes. With 8 only the first group and
    // its terminator fit, and with 4 not even one group does.
    EXPECT_EQ(encode("foobar", 9), "Zm9vYmFy"); // 8 + NUL fits exactly
    EXPECT_EQ(encode("foobar", 8), "Zm9v");
    EXPECT_EQ(encode("foobar", 4), "");
    // With 77 bytes the 76 characters fit but the line feed and terminator do not, so the output
    // equals that of 54 bytes (72 characters).
    EXPECT_EQ(encode(std::string(57, 'a'), 77), std::string(encode(std::string(54, 'a')))); // no room for LF
}

TEST(Base64, DecoderSkipsJunkAndStopsAtPaddingOrHighBytes) {
    EXPECT_EQ(decode("Zm9v\r\n Ym Fy"), "foobar");
    EXPECT_EQ(decode("Zg==Zm9v"), "f"); // "=" ends the input
    EXPECT_EQ(decode("Zm8=trailing"), "fo");
    // The lone trailing "Y" cannot complete a 3-byte group, so only "foo" comes out.
    EXPECT_EQ(decode("Zm9vY"), "foo"); // an unpadded incomplete group writes nothing
    EXPECT_EQ(decode("Zm9v\xc3YmFy"), "foo");
}

TEST(Base64, DecoderWritesAtMostSizeMinusOneBytes) {
    // A size of 4 leaves room for 3 decoded bytes, and a size of 1 for none.
    EXPECT_EQ(decode("Zm9vYmFy", 4), "foo");
    EXPECT_EQ(decode("Zm9vYmFy", 1), "");
}

TEST(Base64, NullArguments) {
    char out[8];
    EXPECT_EQ(base64encode(nullptr, out, 8), -1);
    EXPECT_EQ(base64encode("a", nullptr, 8), -1);
    EXPECT_EQ(base64decode(nullptr, out, 8), -1);
    EXPECT_EQ(base64decode("YQ==", nullptr, 8), -1);
}

} // namespace
