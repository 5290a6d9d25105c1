/*
 * Exercises a table of RTP sessions addressed by integer slot: refusals for out-of-range and
 * closed slots, the open, reopen and close lifecycle, destination resolution, the header fields
 * put on the wire, and a read thread that hands received payloads to a callback. Each test starts
 * from a fresh three-slot table and a loopback UDP peer socket. The callback records into a shared
 * vector guarded by a mutex and condition variable, so tests wait for a count of deliveries
 * instead of sleeping. The table must be initialised before slots open, and a slot must be open
 * before destinations are added or data written.
 */
#include "rtp/kiv_rtp.h"
#include "rtp/rtp_session.h"
#include "rtp_test_support.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace {

using rtp_test::receive;

// What the read thread delivered, in order.
struct Delivery {
    int slot;
    std::vector<uint8_t> payload;
};
// g_lock guards g_delivered: record runs on the read thread while the tests read the vector on the
// main thread, so every access holds it.
std::mutex g_lock;
std::condition_variable g_arrived;
std::vector<Delivery> g_delivered;

// Callback for kivRTPSetReadCB: copies length bytes into a new Delivery, then wakes every waiter.
void record(int slot, const uint8_t* payload, int length) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_delivered.push_back(Delivery{slot, std::vector<uint8_t>(payload, payload + length)});
    g_arrived.notify_all();
}

// Returns false if fewer than count deliveries have arrived within rtp_test::kWaitMs; the
// predicate also covers deliveries that arrived before the wait began.
bool waitForDeliveries(size_t count) {
    std::unique_lock<std::mutex> hold(g_lock);
    return g_arrived.wait_for(hold, std::chrono::milliseconds(rtp_test::kWaitMs),
                              [&] { return g_delivered.size() >= count; });
}

class KivSlots : public testing::Test {
  protected:
    // Init(3) makes slots 0 to 2 valid, so 3 is the first index out of range. Clearing under the
    // lock drops deliveries left over from an earlier test.
    void SetUp() override {
        ASSERT_EQ(kivRTPInit(3), 0);
        peer = rtp_test::loopbackUdp();
        peerPort = rtp_test::boundPort(peer);
        std::lock_guard<std::mutex> hold(g_lock);
        g_delivered.clear();
    }
    void TearDown() override {
        kivRTPEnd();
        cxSockFree(peer);
    }
    CxSock* peer = nullptr;
    int peerPort = 0;
};

TEST_F(KivSlots, SlotsOutsideTheTableAreRefused) {
    // A second init while the table exists is refused.
    EXPECT_EQ(kivRTPInit(3), -1);
    const uint8_t data[4] = {};
    for (int slot : {-1, 3}) {
        EXPECT_EQ(kivRTPOpen(slot, 160, 20, 8), -1);
        EXPECT_EQ(kivRTPClose(slot), -1);
        EXPECT_EQ(kivRTPGetPort(slot), -1);
        EXPECT_EQ(kivRTPAddDest(slot, "127.0.0.1", 9), -1);
        EXPECT_EQ(kivRTPWrite(slot, nullptr, data, 4), -1);
        // A bad slot reads as timestamp 0, not -1.
        EXPECT_EQ(kivRTPNextTimestamp(slot), 0);
    }
    // A closed slot: no port, nothing to send from, nothing to close.
    EXPECT_EQ(kivRTPGetPort(0), 0);
    // A closed slot refuses writes, destinations and close, yet reports port 0 rather than -1.
    EXPECT_EQ(kivRTPWrite(0, nullptr, data, 4), -1);
    EXPECT_EQ(kivRTPAddDest(0, "127.0.0.1", 9), -1);
    EXPECT_EQ(kivRTPClose(0), -1);
}

TEST_F(KivSlots, ReopeningKeepsTheSessionClosingDropsIt) {
    ASSERT_EQ(kivRTPOpen(0, 160, 20, 8), 0);
    const int port = kivRTPGetPort(0);
    // Open picks an even port of at least 9000.
    EXPECT_EQ(port % 2, 0);
    EXPECT_GE(port, 9000);
    // Reopening an open slot returns 1 instead of 0 and keeps its port, even with a new size,
    // interval and payload type.
    EXPECT_EQ(kivRTPOpen(0, 80, 10, 0), 1);
    EXPECT_EQ(kivRTPGetPort(0), port);
    ASSERT_EQ(kivRTPOpen(1, 160, 20, 8), 0);
    EXPECT_NE(kivRTPGetPort(1), port);

    ASSERT_EQ(kivRTPAddDest(0, "127.0.0.1", peerPort), 0);
    const uint8_t data[2] = {1, 2};
    ASSERT_EQ(kivRTPWrite(0, nullptr, data, 2), 2);
    // Bytes 8 to 11 of the 12-byte header carry the SSRC.
    const uint32_t firstSsrc = rtpGet32(receive(peer).data() + 8);

    EXPECT_EQ(kivRTPClose(0), 0);
    EXPECT_EQ(kivRTPGetPort(0), 0);
    // A new session: new SSRC, no destinations.
    ASSERT_EQ(kivRTPOpen(0, 160, 20, 8), 0);
    // An open slot with no destinations writes 0 bytes instead of refusing with -1.
    EXPECT_EQ(kivRTPWrite(0, nullptr, data, 2), 0);
    ASSERT_EQ(kivRTPAddDest(0, "localhost", peerPort), 0);
    ASSERT_EQ(kivRTPWrite(0, nullptr, data, 2), 2);
    const std::vector<uint8_t> d = receive(peer);
    ASSERT_GE(d.size(), 12u);
    EXPECT_NE(rtpGet32(d.data() + 8), firstSsrc);
}

TEST_F(KivSlots, AddDestRefusesWhatDoesNotResolve) {
    ASSERT_EQ(kivRTPOpen(0, 160, 20, 8), 0);
    EXPECT_EQ(kivRTPAddDest(0, nullptr, peerPort), -1);
    EXPECT_EQ(kivRTPAddDest(0, "", peerPort), -1);
    // 70000 does not fit a 16-bit port.
    EXPECT_EQ(kivRTPAddDest(0, "127.0.0.1", 70000), -1);
}

TEST_F(KivSlots, PacketsCarryTheSlotClockAndSequenceOnTheWire) {
    struct Case {
        int payloadSize, intervalMs, payloadType;
        uint32_t step;
    };
    // The step is 8 times the interval whatever the payload size: 20 ms gives 160 for both the
    // 160-byte and the 20-byte payload, and 10 ms gives 80.
    for (const Case& c : {Case{160, 20, 8, 160}, Case{80, 10, 0, 80}, Case{20, 20, 18, 160}}) {
        SCOPED_TRACE(c.intervalMs);
        ASSERT_GE(kivRTPOpen(0, c.payloadSize, c.intervalMs, c.payloadType), 0); // restarts the clock
        ASSERT_EQ(kivRTPAddDest(0, "127.0.0.1", peerPort), 0);
        const std::vector<uint8_t> payload(static_cast<size_t>(c.payloadSize), 0x5a);
        const uint32_t before = rtpTickMs();
        std::vector<std::vector<uint8_t>> wire;
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(kivRTPWrite(0, nullptr, payload.data(), c.payloadSize), c.payloadSize);
            wire.push_back(receive(peer));
            ASSERT_EQ(wire.back().size(), 12u + static_cast<size_t>(c.payloadSize));
        }
        const uint32_t after = rtpTickMs();
        const uint32_t first = rtpGet32(wire[0].data() + 4);
        // 8 x the tick count at the first write, in 32 bits.
        EXPECT_LE(first - before * 8u, (after - before) * 8u);
        for (size_t i = 0; i < wire.size(); ++i) {
            const uint8_t* h = wire[i].data();
            EXPECT_EQ(h[0], 0x80);
            EXPECT_EQ(h[1], c.payloadType); // marker 0
            // One more per write, compared as 16 bits so the sequence may wrap.
            EXPECT_EQ(rtpGet16(h + 2), static_cast<uint16_t>(rtpGet16(wire[0].data() + 2) + i));
            EXPECT_EQ(rtpGet32(h + 4), first + c.step * static_cast<uint32_t>(i));
            EXPECT_EQ(rtpGet32(h + 8), rtpGet32(wire[0].data() + 8));
            EXPECT_EQ(std::vector<uint8_t>(h + 12, h + wire[i].size()), payload);
        }
    }
}

TEST_F(KivSlots, GivenHeaderValuesAreSentAsTheyStand) {
    ASSERT_EQ(kivRTPOpen(0, 160, 20, 8), 0);
    ASSERT_EQ(kivRTPAddDest(0, "127.0.0.1", peerPort), 0);
    RtpHeader h;
    h.timestamp = 77;
    h.marker = 1;
    h.payloadType = 101;
    h.sequence = 4242;
    h.ssrc = 0x01020304;
    const uint8_t event[4] = {1, 0x8a, 0, 160};
    // A given header replaces the slot's own timestamp, sequence and SSRC.
    ASSERT_EQ(kivRTPWrite(0, &h, event, 4), 4);
    const std::vector<uint8_t> d = receive(peer);
    ASSERT_EQ(d.size(), 16u);
    // The marker is the top bit of the second byte, so marker 1 with type 101 reads 0x80 | 101.
    EXPECT_EQ(d[1], 0x80 | 101);
    EXPECT_EQ(rtpGet16(d.data() + 2), 4242);
    EXPECT_EQ(rtpGet32(d.data() + 4), 77u);
    EXPECT_EQ(rtpGet32(d.data() + 8), 0x01020304u);
    // A negative length is refused.
    EXPECT_EQ(kivRTPWrite(0, nullptr, event, -1), -1);
}

TEST_F(KivSlots, ReadThreadHandsEveryPayloadToTheCallback) {
    ASSERT_NE(kivRTPSetReadCB(record), nullptr);
    ASSERT_EQ(kivRTPOpen(0, 160, 20, 8), 0);
    ASSERT_EQ(kivRTPOpen(2, 160, 20, 8), 0);
    // Slot 0 sends to slot 2's port, so every delivery must name slot 2.
    ASSERT_EQ(kivRTPAddDest(0, "127.0.0.1", kivRTPGetPort(2)), 0);
    for (uint8_t i = 0; i < 5; ++i) {
        const std::vector<uint8_t> payload(160, i);
        ASSERT_EQ(kivRTPWrite(0, nullptr, payload.data(), 160), 160);
    }
    ASSERT_TRUE(waitForDeliveries(5));
    std::lock_guard<std::mutex> hold(g_lock);
    for (uint8_t i = 0; i < 5; ++i) {
        EXPECT_EQ(g_delivered[i].slot, 2);
        EXPECT_EQ(g_delivered[i].payload, std::vector<uint8_t>(160, i));
    }
}

TEST_F(KivSlots, ReadThreadGrowsItsBufferForLargePayloads) {
    ASSERT_NE(kivRTPSetReadCB(record), nullptr);
    ASSERT_EQ(kivRTPOpen(1, 1000, 20, 8), 0);
    const std::vector<uint8_t> payload(1000, 0x77);
    rtp_test::sendTo(peer, static_cast<uint16_t>(kivRTPGetPort(1)), rtp_test::rtpDatagram(5, 1, 0, payload));
    ASSERT_TRUE(waitForDeliveries(1));
    std::lock_guard<std::mutex> hold(g_lock);
    EXPECT_EQ(g_delivered[0].payload, payload);
}

TEST_F(KivSlots, RestartedReadThreadKeepsDelivering) {
    ASSERT_EQ(kivRTPOpen(1, 160, 20, 8), 0);
    // A second kivRTPSetReadCB call restarts the read thread; deliveries go on to the same
    // callback.
    CxThread* first = kivRTPSetReadCB(record);
    ASSERT_NE(first, nullptr);
    const uint16_t port = static_cast<uint16_t>(kivRTPGetPort(1));
    rtp_test::sendTo(peer, port, rtp_test::rtpDatagram(5, 1, 0));
    ASSERT_TRUE(waitForDeliveries(1));
    ASSERT_NE(kivRTPSetReadCB(record), nullptr);
    rtp_test::sendTo(peer, port, rtp_test::rtpDatagram(5, 2, 160));
    ASSERT_TRUE(waitForDeliveries(2));

    // A slot opened while the thread waits is waited on at once.
    ASSERT_EQ(kivRTPOpen(2, 160, 20, 8), 0);
    rtp_test::sendTo(peer, static_cast<uint16_t>(kivRTPGetPort(2)), rtp_test::rtpDatagram(6, 1, 0));
    ASSERT_TRUE(waitForDeliveries(3));
    std::lock_guard<std::mutex> hold(g_lock);
    EXPECT_EQ(g_delivered[2].slot, 2);
}

TEST_F(KivSlots, SetReadCBNeedsTheTable) {
    // After kivRTPEnd there is no table, so no thread starts; the new one-slot table gives
    // TearDown something to end.
    kivRTPEnd();
    EXPECT_EQ(kivRTPSetReadCB(record), nullptr);
    ASSERT_EQ(kivRTPInit(1), 0);
}

} // namespace
