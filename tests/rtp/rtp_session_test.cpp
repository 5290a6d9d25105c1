/*
 * Runs two real RTP sessions, a and b, over loopback UDP, together with extra raw sockets that
 * send hand-built datagrams. The fixture opens both sessions with library-chosen ports and SSRCs,
 * plus a 512-byte receive packet, and tears everything down in reverse order. readOne polls before
 * calling rtpRead, so a datagram that never arrives fails the test instead of blocking it. The
 * tests check port pairing, what goes on the wire, the member table kept by each session, and the
 * code that rtpRead leaves in lastError when it refuses a datagram.
 */
#include "rtp/rtcp.h"
#include "rtp/rtp_session.h"
#include "rtp_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using rtp_test::loopbackUdp;
using rtp_test::readable;
using rtp_test::receive;
using rtp_test::rtpDatagram;
using rtp_test::sendTo;

// The caller owns the returned address and frees it with cxSockAddrFree.
CxSockAddr* loopback(uint16_t port) {
    return cxSockAddrNew("127.0.0.1", port);
}

void addDest(RtpSession* from, const RtpSession* to) {
    // The destination is the peer session's RTP port; the RTCP port is derived as that port + 1,
    // as checked later.
    CxSockAddr* a = loopback(to->localAddr.port);
    ASSERT_EQ(rtpAddDest(from, a), 0);
    cxSockAddrFree(a);
}

// Reads one datagram that is already on its way (never blocks for ever).
int readOne(RtpSession* s, RtpPacket* p) {
    // -100 marks a timeout, so it cannot be confused with rtpRead's -1 for a refused datagram.
    if (!readable(s->sock->fd)) return -100;
    return rtpRead(s, p);
}

class RtpSessions : public testing::Test {
  protected:
    void SetUp() override {
        // The library is initialised before any session is opened. Port 0 and SSRC 0 let rtpOpen
        // choose both.
        rtpLibInit();
        a = rtpOpen(0, 0, "alice");
        b = rtpOpen(0, 0, "bob");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(rtpPacketAlloc(&in, 512), 0);
    }
    void TearDown() override {
        rtpPacketFree(&in);
        rtpClose(a);
        rtpClose(b);
        rtpLibEnd();
    }
    // Sends payload from a with the given header values.
    int write(RtpSession* s, const RtpHeader& h, const std::vector<uint8_t>& payload) {
        // The header has to be written before the copy because rtpSetHeader sets where the payload
        // starts. The result is whatever rtpWrite returns: the bytes sent per datagram, 12 + 5 in
        // the exchange test.
        RtpPacket out;
        rtpPacketAlloc(&out, static_cast<int>(payload.size()));
        rtpSetHeader(&out, &h);
        std::copy(payload.begin(), payload.end(), out.payload);
        out.payloadLength = static_cast<int>(payload.size());
        const int n = rtpWrite(s, &out);
        rtpPacketFree(&out);
        return n;
    }
    RtpSession* a = nullptr;
    RtpSession* b = nullptr;
    RtpPacket in;
};

TEST_F(RtpSessions, OpenTakesAnEvenPortAndTheOddOneAbove) {
    for (RtpSession* s : {a, b}) {
        // RTP takes an even port between 9000 and 9999, and RTCP takes the odd one directly above.
        const int port = s->localAddr.port;
        EXPECT_EQ(port % 2, 0);
        EXPECT_GE(port, 9000);
        EXPECT_LT(port, 10000);
        EXPECT_EQ(s->rtcp->localAddr.port, port + 1);
        EXPECT_NE(s->ssrc, 0u);
        EXPECT_EQ(s->bandwidth, 20480.0);
        EXPECT_EQ(s->rtcp->bandwidth, 1024.0);
        EXPECT_EQ(s->rtcpEnabled, 1);
        EXPECT_TRUE(s->members.empty());
    }
    EXPECT_NE(a->localAddr.port, b->localAddr.port);
    EXPECT_NE(a->ssrc, b->ssrc);
    // A null name only reads the current CNAME, a new name replaces it and is returned, and a null
    // session gives an empty string.
    EXPECT_STREQ(rtpSetCname(a, nullptr), "alice");
    EXPECT_STREQ(rtpSetCname(a, "carol"), "carol");
    EXPECT_STREQ(rtpSetCname(nullptr, "x"), "");
}

TEST_F(RtpSessions, OpenSkipsPairsWhoseOddPortIsTaken) {
    std::vector<CxSock*> held;
    // Binds every odd port from 9001 to 9199 that is free. A bind that fails means another process
    // holds the port, which blocks that pair just the same.
    for (int odd = 9001; odd < 9200; odd += 2)
        if (CxSock* s = rtpBindUdp(static_cast<uint16_t>(odd))) held.push_back(s);
    // Every odd port below 9200 is now held, by this test or by someone else.
    RtpSession* s = rtpOpen(0, 0, "c");
    ASSERT_NE(s, nullptr);
    EXPECT_GE(s->localAddr.port, 9200);
    EXPECT_EQ(s->rtcp->localAddr.port, s->localAddr.port + 1);
    rtpClose(s);
    for (CxSock* h : held)
        cxSockFree(h);
}

TEST_F(RtpSessions, OpenOnAGivenPortNeedsBothPorts) {
    // a holds its RTP port, so the pair starting one below cannot get its RTCP port.
    EXPECT_EQ(rtpOpen(static_cast<uint16_t>(a->localAddr.port - 1), 0, "c"), nullptr);
    // a's own RTP port is held, so asking for it fails as well.
    EXPECT_EQ(rtpOpen(a->localAddr.port, 0, "c"), nullptr);
    // A given SSRC is used as is, and the CNAME may be null.
    RtpSession* given = rtpOpen(0, 0x1234, nullptr);
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given->ssrc, 0x1234u);
    const uint16_t port = given->localAddr.port;
    rtpClose(given);
    // Reopening the just-released port shows that an explicit even port gets exactly that pair.
    given = rtpOpen(port, 0, nullptr);
    ASSERT_NE(given, nullptr) << "port " << port << " taken by another process meanwhile";
    EXPECT_EQ(given->localAddr.port, port);
    EXPECT_EQ(given->rtcp->localAddr.port, port + 1);
    rtpClose(given);
}

TEST_F(RtpSessions, TwoSessionsExchangePackets) {
    addDest(a, b);
    // rtpWrite increments the destination's sequence before sending. The first packet therefore
    // carries the drawn value + 1, and after three writes the counter holds firstSeq + 2.
    const uint16_t firstSeq = static_cast<uint16_t>(a->members[0].sequence + 1);
    const std::vector<uint8_t> payload = {0xd5, 0x55, 0xd5, 0x55, 0x01};
    for (int i = 0; i < 3; ++i) {
        RtpHeader h;
        h.timestamp = 1000 + 160 * static_cast<uint32_t>(i);
        h.marker = i == 0;
        h.payloadType = 8;
        ASSERT_EQ(write(a, h, payload), 12 + 5);

        ASSERT_EQ(readOne(b, &in), 12 + 5) << "error " << b->lastError;
        const uint8_t* wire = in.buffer;
        EXPECT_EQ(wire[0], 0x80);
        // Only the first packet carries the marker bit; the payload type 8 is in the low seven
        // bits.
        EXPECT_EQ(wire[1], (i == 0 ? 0x80 : 0) | 8);
        EXPECT_EQ(rtpGet16(wire + 2), static_cast<uint16_t>(firstSeq + i));
        EXPECT_EQ(rtpGet32(wire + 4), 1000u + 160u * static_cast<uint32_t>(i));
        EXPECT_EQ(rtpGet32(wire + 8), a->ssrc);
        EXPECT_EQ(std::vector<uint8_t>(in.payload, in.payload + in.payloadLength), payload);
        EXPECT_EQ(b->lastError, 0);
    }
    EXPECT_EQ(a->members[0].packetsSent, 3u);
    EXPECT_EQ(a->members[0].octetsSent, 15u);
    EXPECT_EQ(a->members[0].sequence, static_cast<uint16_t>(firstSeq + 2));
    // The last timestamp written is 1000 + 160 * 2.
    EXPECT_EQ(a->lastTimestamp, 1320u);

    ASSERT_EQ(b->members.size(), 1u);
    const RtpMember& source = b->members[0];
    EXPECT_EQ(source.ssrc, a->ssrc);
    // The receiver files a as a source and records its address, with the RTCP port derived as RTP
    // port + 1.
    EXPECT_EQ(source.flags, RTP_MEMBER_SOURCE);
    EXPECT_STREQ(source.rtpAddr.text, "127.0.0.1");
    EXPECT_EQ(source.rtpAddr.port, a->localAddr.port);
    EXPECT_EQ(source.rtcpAddr.port, a->localAddr.port + 1);
    EXPECT_EQ(b->sourceCount, 1);
    // The first packet introduces the source: its octets are not counted, and the packet count
    // takes it in when the second one ends the probation.
    EXPECT_EQ(source.octetsReceived, 10u);
    EXPECT_EQ(source.seq.received, 3u);
}

TEST_F(RtpSessions, WriteWithoutDestinationsSendsNothing) {
    RtpHeader h;
    // With no destination added, nothing is sent and the byte count is 0.
    EXPECT_EQ(write(a, h, {1, 2}), 0);
    EXPECT_EQ(rtpWrite(a, nullptr), -1);
    EXPECT_EQ(a->lastError, RTP_ERR_NO_PACKET);
    RtpPacket bad;
    rtpPacketAlloc(&bad, 4);
    // A payload length beyond the 4 allocated bytes is refused with the same error as a null
    // packet.
    bad.payloadLength = 100; // beyond the buffer
    EXPECT_EQ(rtpWrite(a, &bad), -1);
    EXPECT_EQ(a->lastError, RTP_ERR_NO_PACKET);
    rtpPacketFree(&bad);
}

TEST_F(RtpSessions, ReadRefusesMalformedDatagrams) {
    CxSock* peer = loopbackUdp();
    struct Case {
        const char* name;
        std::vector<uint8_t> datagram;
        int error;
    };
    // rtpDatagram builds a valid 16-byte datagram, which each case then breaks in one place. The
    // padded case ends with a count of 9 against a 4-byte payload. The CSRC case claims 15 CSRCs,
    // which would need 60 bytes where only 4 follow.
    std::vector<uint8_t> version1 = rtpDatagram(7, 1, 0);
    version1[0] = 0x40;
    std::vector<uint8_t> padded = rtpDatagram(7, 1, 0, {1, 2, 3, 9});
    padded[0] |= 0x20;
    std::vector<uint8_t> csrcs = rtpDatagram(7, 1, 0);
    csrcs[0] |= 0x0f;
    const std::vector<Case> cases = {
        {"version 1", version1, RTP_ERR_VERSION},
        {"padding beyond payload", padded, RTP_ERR_PADDING},
        {"CSRC list beyond datagram", csrcs, RTP_ERR_SHORT},
        {"three bytes", {0x80, 0, 0}, RTP_ERR_SHORT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sendTo(peer, b->localAddr.port, c.datagram);
        EXPECT_EQ(readOne(b, &in), -1);
        EXPECT_EQ(b->lastError, c.error);
    }
    // No refused datagram creates a member entry.
    EXPECT_TRUE(b->members.empty());
    sendTo(peer, b->localAddr.port, rtpDatagram(7, 1, 0));
    EXPECT_EQ(readOne(b, &in), 16);
    EXPECT_EQ(b->lastError, 0);
    cxSockFree(peer);
}

TEST_F(RtpSessions, ReadDoesNotOverrunASmallBuffer) {
    CxSock* peer = loopbackUdp();
    RtpPacket small;
    rtpPacketAlloc(&small, 0); // 76 bytes
    sendTo(peer, b->localAddr.port, rtpDatagram(9, 1, 0, std::vector<uint8_t>(400, 0x33)));
    // The 412-byte datagram is cut to the 76-byte buffer, leaving 76 - 12 = 64 bytes of payload.
    ASSERT_EQ(readOne(b, &small), small.bufferSize); // cut to the buffer
    EXPECT_EQ(small.payloadLength, small.bufferSize - 12);
    rtpPacketFree(&small);
    cxSockFree(peer);
}

TEST_F(RtpSessions, SequenceCheckOnReceivedPackets) {
    CxSock* peer = loopbackUdp();
    struct Step {
        uint16_t seq;
        bool delivered;
    };
    // New source delivered; then only exactly one higher; a jump of 5000 is lost, the next restarts.
    const std::vector<Step> steps = {{100, true}, {102, false},  {103, true},
                                     {104, true}, {5104, false}, {5105, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.seq);
        sendTo(peer, b->localAddr.port, rtpDatagram(0xabcd, step.seq, 0));
        const int n = readOne(b, &in);
        EXPECT_EQ(n, step.delivered ? 16 : -1);
        EXPECT_EQ(b->lastError, step.delivered ? 0 : RTP_ERR_SEQUENCE);
    }
    ASSERT_EQ(b->members.size(), 1u);
    // The restart at 5105 leaves one received packet, and 5105 becomes the highest.
    EXPECT_EQ(b->members[0].seq.received, 1u); // restarted at 5105
    EXPECT_EQ(b->members[0].seq.highest, 5105);
    cxSockFree(peer);
}

TEST_F(RtpSessions, AddingTheSameDestinationTwiceKeepsOneMember) {
    CxSockAddr* to = loopback(b->localAddr.port);
    ASSERT_EQ(rtpAddDest(a, to), 0);
    const uint16_t first = a->members[0].sequence;
    bool redrawn = false;
    // Each add of an existing destination draws a new starting sequence; the loop retries because
    // a draw can repeat the old value.
    for (int i = 0; i < 4 && !redrawn; ++i) { // a repeat draw has a chance of 1 in 65536
        ASSERT_EQ(rtpAddDest(a, to), 0);
        redrawn = a->members[0].sequence != first;
    }
    EXPECT_TRUE(redrawn);
    EXPECT_EQ(a->members.size(), 1u);
    EXPECT_EQ(a->destCount, 1);
    EXPECT_EQ(a->members[0].flags, RTP_MEMBER_DEST);
    EXPECT_EQ(a->members[0].rtcpAddr.port, b->localAddr.port + 1);
    // Adding a destination also schedules the next RTCP report.
    EXPECT_NE(a->nextReportTime, 0u);
    EXPECT_EQ(rtpAddDest(a, nullptr), -1);
    cxSockAddrFree(to);
}

TEST_F(RtpSessions, NewSourcesFromOneAddressShareItsEntry) {
    CxSock* peer = loopbackUdp();
    // All three SSRCs come from the same peer socket and so from the same address.
    for (uint32_t ssrc = 1; ssrc <= 3; ++ssrc) {
        sendTo(peer, b->localAddr.port, rtpDatagram(ssrc, 1, 0));
        EXPECT_EQ(readOne(b, &in), 16);
    }
    ASSERT_EQ(b->members.size(), 1u);
    // The single entry takes each new SSRC in turn, while sourceCount counts all three.
    EXPECT_EQ(b->members[0].ssrc, 3u);
    EXPECT_EQ(b->sourceCount, 3);
    cxSockFree(peer);
}

TEST_F(RtpSessions, NewSourcesStopAtTheMemberLimit) {
    std::vector<CxSock*> peers;
    // Each SSRC comes from its own socket, so each one needs a new entry, and the one past
    // RTP_MEMBERS_MAX has none left.
    for (uint32_t ssrc = 1; ssrc <= RTP_MEMBERS_MAX + 1; ++ssrc) {
        peers.push_back(loopbackUdp());
        sendTo(peers.back(), b->localAddr.port, rtpDatagram(ssrc, 1, 0));
        const int n = readOne(b, &in);
        if (ssrc <= RTP_MEMBERS_MAX)
            ASSERT_EQ(n, 16) << ssrc;
        else
            EXPECT_EQ(n, -1);
    }
    EXPECT_EQ(b->lastError, RTP_ERR_TABLE_FULL);
    EXPECT_EQ(b->members.size(), static_cast<size_t>(RTP_MEMBERS_MAX));
    for (CxSock* p : peers)
        cxSockFree(p);
}

} // namespace
