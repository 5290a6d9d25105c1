/*
 * Tests a growable C-string buffer: dxStrNew starts empty with capacity 200, dxStrCat and
 * dxStrCatN append, dxStrClr empties it, and dxStrAsCStr and dxStrLen read it back. Once the
 * length reaches the capacity, the capacity grows by half, again and again.
 */
#include <gtest/gtest.h>

#include <string>

#include "adt/dx_str.h"

namespace {

struct StrFixture : ::testing::Test {
    // Each test gets a fresh string, and the destructor frees it, so tests share nothing.
    DxStr* s = dxStrNew();
    ~StrFixture() override { dxStrFree(s); }
};

TEST_F(StrFixture, NewIsEmptyWithCapacity200) {
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(dxStrLen(s), 0);
    EXPECT_STREQ(dxStrAsCStr(s), "");
    EXPECT_EQ(s->capacity, 200);
}

TEST_F(StrFixture, CapacityGrowsByHalfOnlyWhenTheTextReachesIt) {
    // 199 characters stay below 200, so nothing grows; the next character brings the length to 200
    // and the capacity to 300.
    EXPECT_EQ(dxStrCat(s, std::string(199, 'a').c_str()), 0);
    EXPECT_EQ(s->capacity, 200);
    EXPECT_EQ(dxStrCat(s, "b"), 0);
    EXPECT_EQ(s->capacity, 300);
    EXPECT_EQ(dxStrCat(s, std::string(200, 'c').c_str()), 0); // 400 >= 300 -> 450
    EXPECT_EQ(s->capacity, 450);
    EXPECT_EQ(dxStrCat(s, std::string(300, 'd').c_str()), 0); // 700 -> 675 -> 1012
    // 675 is still below 700, so growth repeats: 675 times 1.5 is 1012.5, kept as 1012.
    EXPECT_EQ(s->capacity, 1012);
    EXPECT_EQ(dxStrLen(s), 700);
    EXPECT_EQ(std::string(dxStrAsCStr(s)), std::string(199, 'a') + "b" + std::string(200, 'c') + std::string(300, 'd'));
}

TEST_F(StrFixture, TwoHundredAtOnceGrowsTo300) {
    EXPECT_EQ(dxStrCat(s, std::string(200, 'x').c_str()), 0);
    EXPECT_EQ(s->capacity, 300);
    EXPECT_EQ(dxStrLen(s), 200);
}

TEST_F(StrFixture, CatNCopiesAtMostNAndStopsAtTheTerminator) {
    EXPECT_EQ(dxStrCatN(s, "abcdef", 3), 0);
    EXPECT_STREQ(dxStrAsCStr(s), "abc");
    EXPECT_EQ(dxStrCatN(s, "xy", 50), 0);
    EXPECT_STREQ(dxStrAsCStr(s), "abcxy");
    EXPECT_EQ(dxStrLen(s), 5);
    EXPECT_EQ(dxStrCatN(s, "zz", 0), 0);
    EXPECT_EQ(dxStrLen(s), 5);
}

TEST_F(StrFixture, ClearKeepsCapacity) {
    dxStrCat(s, std::string(250, 'q').c_str());
    EXPECT_EQ(dxStrClr(s), 0);
    EXPECT_EQ(dxStrLen(s), 0);
    EXPECT_STREQ(dxStrAsCStr(s), "");
    // The 250 characters had grown the capacity to 300, and clearing leaves it there.
    EXPECT_EQ(s->capacity, 300);
}

TEST_F(StrFixture, NullTextsAreRefused) {
    EXPECT_EQ(dxStrCat(s, nullptr), -1);
    EXPECT_EQ(dxStrCatN(s, nullptr, 4), -1);
    EXPECT_EQ(dxStrCat(nullptr, "a"), -1);
    EXPECT_EQ(dxStrFree(nullptr), -1);
    EXPECT_EQ(dxStrLen(s), 0);
}

} // namespace
