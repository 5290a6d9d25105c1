/*
 * Tests that cxThreadNew runs its function once with the given argument and that cxThreadFree
 * returns 0, while null arguments are refused.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "cx/cx_thread.h"

namespace {

unsigned addOne(void* arg) {
    auto* value = static_cast<std::atomic<int>*>(arg);
    value->fetch_add(1);
    return 42;
}

TEST(CxThread, RunsTheFunctionAndWaitsForIt) {
    std::atomic<int> value{0};
    CxThread* t = cxThreadNew(addOne, &value);
    ASSERT_NE(t, nullptr);
    // The value is read only after cxThreadFree, so the test relies on freeing to wait for the
    // thread.
    EXPECT_EQ(cxThreadFree(t), 0);
    EXPECT_EQ(value.load(), 1);
}

TEST(CxThread, NullArguments) {
    EXPECT_EQ(cxThreadNew(nullptr, nullptr), nullptr);
    EXPECT_EQ(cxThreadFree(nullptr), -1);
}

} // namespace
