/*
 * Tests the fixed-size byte ring. Writes take only what fits, and reads give bytes back in write
 * order even across the end of the storage. Draining the ring or resetting it puts both positions
 * back at the start, and null or negative arguments give -1. Each case gets a fresh 10-byte ring
 * from SetUp, which TearDown frees.
 */
#include "media/byte_ring.h"

#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace {

// Returns n bytes counting up from first, so every byte shows where it came from; values past 255
// wrap because the elements are uint8_t.
std::vector<uint8_t> counting(int n, uint8_t first = 0) {
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

class Ring : public testing::Test {
  protected:
    // An ASSERT inside SetUp ends the case when creation fails, so no test body runs with a null
    // ring.
    void SetUp() override { ASSERT_NE(ring = byteRingNew(10), nullptr); }
    void TearDown() override { byteRingFree(ring); }
    ByteRing* ring = nullptr;
};

TEST_F(Ring, WritesUpToTheFreeSpaceAndRefusesWhenFull) {
    const auto bytes = counting(12);
    EXPECT_EQ(byteRingWrite(ring, bytes.data(), 7), 7);
    // Only 3 of the 7 bytes fit, and those are the first three (0, 1, 2), which is why the read
    // below ends with 0, 1, 2.
    EXPECT_EQ(byteRingWrite(ring, bytes.data(), 7), 3); // the rest does not fit
    EXPECT_EQ(byteRingSpace(ring), 0);
    // A full ring refuses a write with -1, but an empty ring answers a read with 0.
    EXPECT_EQ(byteRingWrite(ring, bytes.data(), 1), -1);
    std::vector<uint8_t> out(12);
    EXPECT_EQ(byteRingRead(ring, out.data(), 12), 10);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 10),
              (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 0, 1, 2}));
    EXPECT_EQ(byteRingRead(ring, out.data(), 12), 0);
}

TEST_F(Ring, BytesComeBackInOrderAcrossTheWrap) {
    std::vector<uint8_t> out(10);
    const auto first = counting(6, 100);
    ASSERT_EQ(byteRingWrite(ring, first.data(), 6), 6);
    ASSERT_EQ(byteRingRead(ring, out.data(), 4), 4); // 2 left at positions 4 and 5
    const auto second = counting(8, 200);
    // The 8 bytes start at position 6: four go into 6 to 9, and the other four wrap to 0 to 3,
    // just short of the unread bytes at 4 and 5.
    ASSERT_EQ(byteRingWrite(ring, second.data(), 8), 8); // runs past the end of the storage
    EXPECT_EQ(byteRingCount(ring), 10);
    ASSERT_EQ(byteRingRead(ring, out.data(), 10), 10);
    EXPECT_EQ(out, (std::vector<uint8_t>{104, 105, 200, 201, 202, 203, 204, 205, 206, 207}));
}

TEST_F(Ring, EmptyingPutsBothPositionsAtTheStart) {
    const auto bytes = counting(7);
    std::vector<uint8_t> out(7);
    ASSERT_EQ(byteRingWrite(ring, bytes.data(), 7), 7);
    ASSERT_EQ(byteRingRead(ring, out.data(), 7), 7);
    // These read the struct's fields directly, so the test depends on the names readPos and
    // writePos.
    EXPECT_EQ(ring->readPos, 0);
    EXPECT_EQ(ring->writePos, 0);
    ASSERT_EQ(byteRingWrite(ring, bytes.data(), 3), 3);
    byteRingReset(ring);
    EXPECT_EQ(byteRingCount(ring), 0);
    EXPECT_EQ(ring->writePos, 0);
    EXPECT_EQ(byteRingSpace(ring), 10);
}

TEST_F(Ring, BadArgumentsAreRefused) {
    uint8_t byte = 0;
    EXPECT_EQ(byteRingNew(0), nullptr);
    EXPECT_EQ(byteRingRead(nullptr, &byte, 1), -1);
    EXPECT_EQ(byteRingRead(ring, nullptr, 1), -1);
    EXPECT_EQ(byteRingRead(ring, &byte, -1), -1);
    EXPECT_EQ(byteRingWrite(nullptr, &byte, 1), -1);
    EXPECT_EQ(byteRingWrite(ring, nullptr, 1), -1);
    EXPECT_EQ(byteRingWrite(ring, &byte, -1), -1);
    EXPECT_EQ(byteRingCount(ring), 0);
    // Null passed to reset and to free must be harmless no-ops.
    byteRingReset(nullptr);
    byteRingFree(nullptr);
}

} // namespace
