/*
 * Tests the cx random helpers: hex strings of the asked length in lowercase hex digits, values
 * that do not repeat, and -1 for a null buffer.
 */
#include <gtest/gtest.h>

#include <set>

#include "cx/cx_random.h"

namespace {

TEST(CxRandom, HexHasTheAskedLengthAndDigits) {
    for (size_t n : {0u, 1u, 7u, 32u}) {
        std::string h = cxRandomHex(n);
        EXPECT_EQ(h.size(), n);
        EXPECT_EQ(h.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
}

TEST(CxRandom, ValuesDoNotRepeat) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) EXPECT_TRUE(seen.insert(cxRandomHex(16)).second);
    std::set<uint32_t> words;
    for (int i = 0; i < 1000; ++i) words.insert(cxRandom32());
    // Up to ten of the 1000 32-bit words may collide by chance.
    EXPECT_GT(words.size(), 990u);
    EXPECT_EQ(cxRandomBytes(nullptr, 4), -1);
}

} // namespace
