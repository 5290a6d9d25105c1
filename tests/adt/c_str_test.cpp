/*
 * Checks the adt C-string helpers: duplication, in-place trimming, case-insensitive comparison,
 * upper-casing and integer formatting into bounded buffers, and in-place quoting and unquoting
 * near its length limit. Each helper is expected to return null for null input or a buffer too
 * small for the terminator.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "adt/c_str.h"

namespace {

TEST(CStr, DupAndTrim) {
    char* copy = cStrDup("abc");
    EXPECT_STREQ(copy, "abc");
    std::free(copy);
    EXPECT_EQ(cStrDup(nullptr), nullptr);

    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {" \t\r\n\v\fword \t\r\n", "word"}, {"a b", "a b"}, {"   ", ""}, {"", ""}, {"x", "x"},
    };
    for (const auto& c : cases) {
        char buf[64];
        std::strcpy(buf, c.in);
        // Trimming works in place and returns the same buffer, even when the whole text is white
        // space.
        EXPECT_EQ(cStrTrim(buf), buf);
        EXPECT_STREQ(buf, c.out) << "input [" << c.in << "]";
    }
    EXPECT_EQ(cStrTrim(nullptr), nullptr);
}

TEST(CStr, CompareIgnoringCase) {
    EXPECT_EQ(cStrICmp("Via", "VIA"), 0);
    // The comparison yields -1, 0 or 1 rather than a byte difference, and a shorter prefix sorts
    // first.
    EXPECT_EQ(cStrICmp("abc", "abd"), -1);
    EXPECT_EQ(cStrICmp("b", "A"), 1);
    EXPECT_EQ(cStrICmp("ab", "abc"), -1);
    EXPECT_EQ(cStrICmp(nullptr, "a"), -1);
    EXPECT_EQ(cStrICmp("a", nullptr), -1);
    // The first 8 characters, "Content-", match ignoring case; the 9th differs ("L" against "T").
    EXPECT_EQ(cStrNICmp("Content-Length", "CONTENT-TYPE", 8), 0);
    EXPECT_EQ(cStrNICmp("Content-Length", "CONTENT-TYPE", 9), -1);
    EXPECT_EQ(cStrNICmp("ab", "AB", 10), 0);
    EXPECT_EQ(cStrNICmp(nullptr, "a", 1), -1);
}

TEST(CStr, ToUpperNeedsRoomForTheTerminator) {
    char out[4];
    EXPECT_EQ(cStrToUpper("abc", out, 4), out);
    EXPECT_STREQ(out, "ABC");
    EXPECT_EQ(cStrToUpper("abcd", out, 4), nullptr);
    EXPECT_EQ(cStrToUpper(nullptr, out, 4), nullptr);
    EXPECT_EQ(cStrToUpper("a", nullptr, 4), nullptr);
}

TEST(CStr, QuoteAndUnquote) {
    char buf[1100];
    std::strcpy(buf, "realm");
    EXPECT_STREQ(cStrQuote(buf), "\"realm\"");
    EXPECT_STREQ(cStrUnquote(buf), "realm");

    std::strcpy(buf, "  \"word\" ");
    EXPECT_STREQ(cStrUnquote(buf), "word");
    std::strcpy(buf, "\"\"");
    EXPECT_STREQ(cStrUnquote(buf), "");
    std::strcpy(buf, "bare");
    EXPECT_STREQ(cStrUnquote(buf), "bare");

    // 1021 characters plus two quotes make 1023, which with the terminator fill 1024 bytes. One
    // character more makes quoting fail.
    std::string longest(1021, 'q');
    std::strcpy(buf, longest.c_str());
    EXPECT_NE(cStrQuote(buf), nullptr);
    EXPECT_EQ(std::strlen(buf), 1023u);
    std::strcpy(buf, std::string(1022, 'q').c_str());
    EXPECT_EQ(cStrQuote(buf), nullptr);

    // Unquoting accepts at most 1023 characters of input.
    std::strcpy(buf, std::string(1023, 'q').c_str());
    EXPECT_NE(cStrUnquote(buf), nullptr);
    std::strcpy(buf, std::string(1024, 'q').c_str());
    EXPECT_EQ(cStrUnquote(buf), nullptr);
    EXPECT_EQ(cStrQuote(nullptr), nullptr);
    EXPECT_EQ(cStrUnquote(nullptr), nullptr);
}

TEST(CStr, FromIntNeedsRoomForTheTerminator) {
    char out[16];
    // Five digits need a sixth byte for the terminator.
    EXPECT_EQ(cStrFromInt(12345, out, 5), nullptr);
    EXPECT_EQ(cStrFromInt(12345, out, 6), out);
    EXPECT_STREQ(out, "12345");
    // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int
    // literal. Its 11 characters need 12 bytes.
    EXPECT_STREQ(cStrFromInt(-2147483647 - 1, out, 12), "-2147483648");
    EXPECT_STREQ(cStrFromInt(0, out, 2), "0");
    EXPECT_EQ(cStrFromInt(1, out, -1), nullptr);
    EXPECT_EQ(cStrFromInt(1, nullptr, 4), nullptr);
}

} // namespace
