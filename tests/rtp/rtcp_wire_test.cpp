#include "rtp/rtcp.h"
#include "rtp/rtp_session.h"
#include "rtp_test_support.h"

#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using rtp_test::readable;
using rtp_test::receive;

void addDest(RtpSession* from, uint16_t port) {
    CxSockAddr* a = cxSockAddrNew("127.0.0.1", port);
    ASSERT_EQ(rtpAddDest(from, a), 0);
    cxSockAddrFree(a);
}

void send(RtpSession* s, uint32_t timestamp, int payloadLength) {
    RtpPacket p;
    rtpPacketAlloc(&p, payloadLength);
    RtpHeader h;
    h.timestamp = timestamp;
    rtpSetHeader(&p, &h);
    p.payloadLength = payloadLength;
    ASSERT_GT(rtpWrite(s, &p), 0);
    rtpPacketFree(&p);
}

void receiveRtp(RtpSession* s) {
    RtpPacket p;
    rtpPacketAlloc(&p, 512);
    ASSERT_TRUE(readable(s->sock->fd));
    ASSERT_GT(rtpRead(s, &p), 0) << "error " << s->lastError;
    rtpPacketFree(&p);
}

// Checks the SDES packet at the end of a compound packet: one chunk with the CNAME, padded to 32 bits.
void expectSdes(const std::vector<uint8_t>& d, size_t at, uint32_t ssrc, const std::string& cname) {
    const size_t size = 8 + 2 + cname.size() + 2;
    const size_t padded = size + (4 - size % 4);
    ASSERT_EQ(d.size(), at + padded);
    const uint8_t* p = d.data() + at;
    EXPECT_EQ(p[0], 0x81);
    EXPECT_EQ(p[1], 202);
    EXPECT_EQ(rtpGet16(p + 2), padded / 4 - 1);
    EXPECT_EQ(rtpGet32(p + 4), ssrc);
    EXPECT_EQ(p[8], 1);
    EXPECT_EQ(p[9], cname.size());
    EXPECT_EQ(std::string(p + 10, p + 10 + cname.size()), cname);
    for (size_t i = 10 + cname.size(); i < padded; ++i)
        EXPECT_EQ(p[i], 0) << "byte " << i;
}

uint32_t ntpNow() {
    return static_cast<uint32_t>(std::time(nullptr)) + 2208988800u;
}

class RtcpOnTheWire : public testing::Test {
  protected:
    void SetUp() override {
        rtpLibInit();
        a = rtpOpen(0, 0, "RTP_alice_0");
        b = rtpOpen(0, 0, "RTP_bob_1");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
    }
    void TearDown() override {
        rtpClose(a);
        rtpClose(b);
        rtpLibEnd();
    }
    // The next compound packet arriving on s's RTCP socket.
    static std::vector<uint8_t> compound(const RtpSession* s) { return receive(s->rtcp->sock); }
    RtpSession* a = nullptr;
    RtpSession* b = nullptr;
};

TEST_F(RtcpOnTheWire, DestinationOnlyGetsSenderReportWithoutBlock) {
    addDest(a, b->localAddr.port);
    send(a, 4000, 160); // the first packet after adding a destination carries the first report along
    const std::vector<uint8_t> d = compound(b);
    ASSERT_GE(d.size(), 28u);
    EXPECT_EQ(d[0], 0x80);
    EXPECT_EQ(d[1], 200);
    EXPECT_EQ(rtpGet16(d.data() + 2), 6);
    EXPECT_EQ(rtpGet32(d.data() + 4), a->ssrc);
    EXPECT_LE(ntpNow() - rtpGet32(d.data() + 8), 2u);
    EXPECT_EQ(rtpGet32(d.data() + 16), 4000u);
    EXPECT_EQ(rtpGet32(d.data() + 20), 1u);
    EXPECT_EQ(rtpGet32(d.data() + 24), 160u);
    expectSdes(d, 28, a->ssrc, "RTP_alice_0");

    EXPECT_EQ(a->rtcp->initial, 0);
    EXPECT_EQ(a->rtcp->membersAtLastReport, 1);
    EXPECT_DOUBLE_EQ(a->rtcp->averageSize, static_cast<double>(d.size()) / 16);
    // The next one is due 2.5 s x [0.5, 1.5] x 0.82 after this one, at the earliest.
    const auto wait = static_cast<int32_t>(a->nextReportTime - a->rtcp->lastReportTime);
    EXPECT_GE(wait, 1026);
    EXPECT_LE(wait, 3078);
    send(a, 4160, 160);                           // not due yet: no second report
    EXPECT_FALSE(readable(b->rtcp->sock->fd, 0)); // loopback delivers within the send
}

TEST_F(RtcpOnTheWire, SourceOnlyGetsReceiverReportWithOneBlock) {
    CxSock* elsewhere = rtp_test::loopbackUdp();
    addDest(b, rtp_test::boundPort(elsewhere)); // arms b's report; a is not among its destinations
    addDest(a, b->localAddr.port);
    send(a, 8000, 80);
    receiveRtp(b); // a new source: b reports to every member, a's RTCP port among them

    const std::vector<uint8_t> d = compound(a);
    ASSERT_GE(d.size(), 32u);
    EXPECT_EQ(d[0], 0x81);
    EXPECT_EQ(d[1], 201);
    EXPECT_EQ(rtpGet16(d.data() + 2), 7);
    EXPECT_EQ(rtpGet32(d.data() + 4), b->ssrc);
    const uint8_t* block = d.data() + 8;
    EXPECT_EQ(rtpGet32(block), a->ssrc);
    const uint16_t seq = a->members[0].sequence;
    EXPECT_EQ(rtpGet32(block + 8), seq); // extended highest
    EXPECT_EQ(rtpGet32(block + 12), 0u); // jitter
    EXPECT_EQ(rtpGet32(block + 16), 0u);
    EXPECT_EQ(rtpGet32(block + 20), 0u);
    expectSdes(d, 32, b->ssrc, "RTP_bob_1");
    cxSockFree(elsewhere);
}

TEST_F(RtcpOnTheWire, DestinationThatSendsGetsSenderReportWithBlock) {
    addDest(b, a->localAddr.port);
    addDest(a, b->localAddr.port);
    send(a, 16000, 160);
    receiveRtp(b); // a's entry in b adopts a's SSRC: destination and source

    ASSERT_EQ(b->members.size(), 1u);
    EXPECT_EQ(b->members[0].flags, RTP_MEMBER_DEST | RTP_MEMBER_SOURCE);
    const std::vector<uint8_t> d = compound(a);
    ASSERT_GE(d.size(), 52u);
    EXPECT_EQ(d[0], 0x81);
    EXPECT_EQ(d[1], 200);
    EXPECT_EQ(rtpGet16(d.data() + 2), 12);
    EXPECT_EQ(rtpGet32(d.data() + 4), b->ssrc);
    EXPECT_EQ(rtpGet32(d.data() + 20), 0u); // b has sent nothing yet
    EXPECT_EQ(rtpGet32(d.data() + 28), a->ssrc);
    expectSdes(d, 52, b->ssrc, "RTP_bob_1");
}

TEST_F(RtcpOnTheWire, ReportsFromPeersAreDrainedAfterValidPackets) {
    addDest(a, b->localAddr.port);
    send(a, 0, 10); // first packet, with a's report to b's RTCP port
    ASSERT_TRUE(readable(b->rtcp->sock->fd));
    receiveRtp(b); // new source: nothing drained
    EXPECT_TRUE(readable(b->rtcp->sock->fd, 0));
    send(a, 80, 10);
    receiveRtp(b); // known source, valid packet: the waiting report is read and dropped
    EXPECT_FALSE(readable(b->rtcp->sock->fd, 0));
}

} // namespace
