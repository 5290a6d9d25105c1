#include "rtp/kiv_rtp.h"
#include "rtp_test_support.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::mutex g_lock;
std::condition_variable g_arrived;
int g_count[3] = {}; // deliveries per slot, guarded by g_lock

void count(int slot, const uint8_t*, int length) {
    ASSERT_EQ(length, 160);
    std::lock_guard<std::mutex> hold(g_lock);
    ++g_count[slot];
    g_arrived.notify_all();
}

int delivered(int slot) {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_count[slot];
}

bool waitUntil(int slot, int atLeast) {
    std::unique_lock<std::mutex> hold(g_lock);
    return g_arrived.wait_for(hold, std::chrono::seconds(20), [&] { return g_count[slot] >= atLeast; });
}

// Writes on one thread, the read thread delivering, destinations added, the read thread restarted and
// slots closed and reopened in between: every step overlaps the other two threads.
TEST(KivThreads, WritesReadsDestinationsAndClosesOverlap) {
    ASSERT_EQ(kivRTPInit(3), 0);
    for (int slot = 0; slot < 3; ++slot)
        ASSERT_EQ(kivRTPOpen(slot, 160, 20, 8), 0);
    ASSERT_NE(kivRTPSetReadCB(count), nullptr);
    ASSERT_EQ(kivRTPAddDest(0, "127.0.0.1", kivRTPGetPort(1)), 0);

    std::atomic<bool> stop{false};
    std::atomic<int> refused{0};
    std::thread writer([&] {
        const std::vector<uint8_t> payload(160, 0xd5);
        while (!stop) {
            if (kivRTPWrite(0, nullptr, payload.data(), 160) < 0) ++refused;
            kivRTPGetPort(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // pacing only
        }
    });

    ASSERT_TRUE(waitUntil(1, 20));
    ASSERT_EQ(kivRTPAddDest(0, "127.0.0.1", kivRTPGetPort(2)), 0);
    ASSERT_TRUE(waitUntil(2, 20));

    ASSERT_EQ(kivRTPClose(1), 0);
    const int atClose = delivered(1);
    ASSERT_TRUE(waitUntil(2, delivered(2) + 20));
    EXPECT_LE(delivered(1), atClose + 1); // at most a read finished just before the close

    ASSERT_NE(kivRTPSetReadCB(count), nullptr);
    ASSERT_EQ(kivRTPOpen(1, 160, 20, 8), 0);
    ASSERT_TRUE(waitUntil(2, delivered(2) + 20));

    EXPECT_EQ(refused.load(), 0);
    ASSERT_EQ(kivRTPClose(0), 0); // the writer's own slot
    const int before = refused.load();
    while (refused.load() < before + 5)
        std::this_thread::yield();
    stop = true;
    writer.join();
    kivRTPEnd();
}

} // namespace
