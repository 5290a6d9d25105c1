/*
 * Exercises the RTP packet buffer routines in the order a sender and a receiver use them:
 * rtpPacketAlloc sizes a buffer, rtpSetHeader writes the fixed header and CSRC list and moves the
 * payload pointer behind them, and rtpPacketParse checks a received datagram. The parse test is
 * driven by a table of datagrams built by header(), which fixes every field except the first byte.
 * Each datagram is copied to a vector of exactly its size, so any length the parser trusts without
 * checking shows up as an out-of-bounds read.
 */
#include "rtp/rtp_packet.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(RtpPacket, AllocGivesVersionTwoAndPayloadAfterFixedHeader) {
    RtpPacket p;
    ASSERT_EQ(rtpPacketAlloc(&p, 160), 0);
    // The buffer is the requested payload plus 76 bytes of header room, so 160 gives 236; the
    // 15-CSRC case below needs 72 of those 76.
    EXPECT_EQ(p.bufferSize, 160 + 76);
    // 0x80 sets version 2 in the top two bits and leaves padding, extension and the CSRC count at
    // zero.
    EXPECT_EQ(p.buffer[0], 0x80);
    // With no CSRCs yet, the payload starts right after the 12-byte fixed header.
    EXPECT_EQ(p.payload, p.buffer + 12);
    EXPECT_EQ(p.payloadLength, 0);
    EXPECT_EQ(rtpPacketFree(&p), 0);
    EXPECT_EQ(p.buffer, nullptr);
    // A null packet and a negative payload size are both refused with -1.
    EXPECT_EQ(rtpPacketAlloc(nullptr, 10), -1);
    EXPECT_EQ(rtpPacketAlloc(&p, -1), -1);
}

TEST(RtpPacket, SetHeaderWritesEveryFieldInNetworkOrder) {
    RtpPacket p;
    ASSERT_EQ(rtpPacketAlloc(&p, 8), 0);
    const uint32_t csrc[2] = {0x01020304, 0xa0b0c0d0};
    RtpHeader h;
    h.timestamp = 0x11223344;
    h.marker = 1;
    h.payloadType = 18;
    h.sequence = 0xbeef;
    h.ssrc = 0xcafebabe;
    h.csrc = csrc;
    h.csrcCount = 2;
    ASSERT_EQ(rtpSetHeader(&p, &h), 0);
    // 0x82 is version 2 with a CSRC count of 2, and the second byte is the marker bit 0x80 ORed
    // with payload type 18. Sequence, timestamp, SSRC and each CSRC then follow big-endian.
    const std::vector<uint8_t> want = {0x82, 0x80 | 18, 0xbe, 0xef, 0x11, 0x22, 0x33, 0x44, 0xca, 0xfe,
                                       0xba, 0xbe,      0x01, 0x02, 0x03, 0x04, 0xa0, 0xb0, 0xc0, 0xd0};
    EXPECT_EQ(std::vector<uint8_t>(p.buffer, p.buffer + want.size()), want);
    // The two CSRCs push the payload to 12 + 2 * 4 = 20.
    EXPECT_EQ(p.payload, p.buffer + 20);
    EXPECT_EQ(rtpSetHeader(&p, nullptr), -1);

    // 15 CSRCs are 72 header bytes: they fit a packet made for no payload, a smaller buffer refuses.
    const uint32_t many[15] = {};
    h.csrc = many;
    h.csrcCount = 15;
    RtpPacket empty;
    ASSERT_EQ(rtpPacketAlloc(&empty, 0), 0);
    EXPECT_EQ(rtpSetHeader(&empty, &h), 0);
    // 71 is one byte short of the 72 that 15 CSRCs need, so the header no longer fits.
    empty.bufferSize = 71;
    EXPECT_EQ(rtpSetHeader(&empty, &h), -1);
    empty.bufferSize = 76;
    rtpPacketFree(&empty);
    rtpPacketFree(&p);
}

// payloadOffset and payloadLength are compared only when error is 0.
struct ParseCase {
    const char* name;
    std::vector<uint8_t> datagram;
    int error;
    int payloadOffset;
    int payloadLength;
};

// Gives payload type 8, sequence 0x1234, timestamp 160 and SSRC 0xdeadbeef, which the loop checks
// for every accepted case. The first byte carries the version, flags and CSRC count under test,
// and rest is appended after the 12 header bytes.
std::vector<uint8_t> header(uint8_t first, std::vector<uint8_t> rest = {}) {
    std::vector<uint8_t> d = {first, 0x08, 0x12, 0x34, 0, 0, 0, 160, 0xde, 0xad, 0xbe, 0xef};
    for (uint8_t byte : rest)
        d.push_back(byte);
    return d;
}

TEST(RtpPacket, ParseChecksEveryLengthItReads) {
    // In "padding 3 of 4", 0xa0 sets the padding bit and the last byte, 3, removes three of the
    // four bytes, leaving 1. In "CSRC, extension and padding", 0xb1 adds one CSRC (offset 16) and
    // an extension of zero words (offset 20), and the trailing count 2 leaves 2 of the last 4
    // bytes.
    const std::vector<ParseCase> cases = {
        {"plain", header(0x80, {1, 2, 3, 4}), 0, 12, 4},
        {"no payload", header(0x80), 0, 12, 0},
        {"empty datagram", {}, RTP_ERR_SHORT, 0, 0},
        {"version 1", header(0x40, {1, 2}), RTP_ERR_VERSION, 0, 0},
        {"version 2 but shorter than 12", {0x80, 0, 0, 1}, RTP_ERR_SHORT, 0, 0},
        {"two CSRCs", header(0x82, {0, 0, 0, 1, 0, 0, 0, 2, 9, 9}), 0, 20, 2},
        {"CSRC list past the end", header(0x8f, {0, 0, 0, 1}), RTP_ERR_SHORT, 0, 0},
        {"padding 3 of 4", header(0xa0, {7, 0, 0, 3}), 0, 12, 1},
        {"padding takes all", header(0xa0, {0, 0, 0, 4}), 0, 12, 0},
        {"padding larger than payload", header(0xa0, {0, 0, 0, 5}), RTP_ERR_PADDING, 0, 0},
        {"padding count only", header(0xa0, {255}), RTP_ERR_PADDING, 0, 0},
        {"extension skipped", header(0x90, {0xbe, 0xde, 0, 1, 1, 2, 3, 4, 5, 6}), 0, 20, 2},
        {"extension header cut", header(0x90, {0xbe, 0xde}), RTP_ERR_SHORT, 0, 0},
        {"extension words past the end", header(0x90, {0xbe, 0xde, 0, 2, 1, 2, 3, 4}), RTP_ERR_SHORT, 0, 0},
        {"CSRC, extension and padding", header(0xb1, {0, 0, 0, 1, 0, 0, 0, 0, 5, 6, 0, 2}), 0, 20, 2},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        RtpPacketInfo info;
        // A copy of exactly the datagram's size, so that a read past it is caught by the sanitizer.
        std::vector<uint8_t> exact(c.datagram);
        exact.reserve(1); // a real pointer even for the empty datagram
        // The return value is the error code itself, 0 on success.
        EXPECT_EQ(rtpPacketParse(exact.data(), static_cast<int>(exact.size()), &info), c.error);
        if (c.error != 0) continue;
        EXPECT_EQ(info.payloadOffset, c.payloadOffset);
        EXPECT_EQ(info.payloadLength, c.payloadLength);
        EXPECT_EQ(info.payloadType, 8);
        EXPECT_EQ(info.sequence, 0x1234);
        EXPECT_EQ(info.timestamp, 160u);
        EXPECT_EQ(info.ssrc, 0xdeadbeefu);
    }
}

} // namespace
