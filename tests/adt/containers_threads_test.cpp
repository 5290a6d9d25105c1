/*
 * Stress tests for the adt containers under threads. Two producers append 2000 distinct integers
 * each to a list while one consumer drains it, checking that no value is lost or seen twice. Two
 * threads append to an array and the final size must equal the total.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include "adt/dx_array.h"
#include "adt/dx_lst.h"

namespace {

constexpr int kPerThread = 2000;

TEST(ContainersThreads, ListTakesEveryElementOnceUnderConcurrentPutAndGet) {
    DxLst* l = dxLstNew(DX_ELEM_INT);
    std::vector<std::thread> producers;
    for (int t = 0; t < 2; ++t)
        producers.emplace_back([l, t] {
            for (int i = 0; i < kPerThread; ++i) {
                int v = t * kPerThread + i;
                // v is a loop local, and the consumer frees each cell it takes, so the list must
                // hold its own copy of the integer.
                ASSERT_EQ(dxLstPutTail(l, &v), 0);
            }
        });
    std::set<int> seen;
    std::thread consumer([&] {
        // The consumer busy-polls; dxLstGetHead gives null while the list is empty, and the loop
        // ends after all 4000 distinct values.
        while (static_cast<int>(seen.size()) < 2 * kPerThread) {
            if (int* cell = static_cast<int*>(dxLstGetHead(l))) {
                // A false second member from insert would mean the same value was taken twice.
                EXPECT_TRUE(seen.insert(*cell).second);
                std::free(cell);
            }
        }
    });
    for (auto& p : producers) p.join();
    consumer.join();
    EXPECT_EQ(dxLstGetSize(l), 0);
    dxLstFree(l, nullptr);
}

TEST(ContainersThreads, ArrayGrowsSafelyUnderConcurrentAppends) {
    DxArray* a = dxArrayNew(1, 1, DX_ELEM_INT);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([a, t] {
            for (int i = 0; i < kPerThread; ++i) {
                int v = t * kPerThread + i;
                ASSERT_EQ(dxArrayAddAt(a, &v, 0), 0);
            }
        });
    for (auto& t : threads) t.join();
    // Every append must be counted: 2 threads times 2000 gives 4000.
    EXPECT_EQ(dxArrayGetSize(a), 2 * kPerThread);
    dxArrayFree(a, nullptr);
}

} // namespace
