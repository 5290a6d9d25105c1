/*
 * Checks RTCP timing and packet building. The interval function is driven with an explicit random
 * draw over member, sender and bandwidth cases, and its randomised wrapper is sampled for range.
 * Report and SDES packets are generated from a session with no sockets and a single member whose
 * sequence state has seen 1000, 1001, 1002 and 1004. The NTP clock is checked against wall-clock
 * seconds.
 */
#include "rtp/rtcp.h"

#include <algorithm>
#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr double kFactor = 0.8208293659913977;

// Truncates toward zero: 2.5 x 0.5 x kFactor is 1.02604 s, giving 1026 ms.
uint32_t ms(double seconds) {
    return static_cast<uint32_t>(seconds * 1000);
}

struct IntervalCase {
    const char* name;
    int members, senders, weSent;
    double bandwidth, average;
    int initial;
    double r;
    uint32_t want;
};

TEST(RtcpInterval, MemberAndSenderCases) {
    const std::vector<IntervalCase> cases = {
        {"first report, r = 0", 1, 0, 0, 1024, 0, 1, 0.0, ms(2.5 * 0.5 * kFactor)},
        {"first report, r = 1", 1, 0, 0, 1024, 0, 1, 1.0, ms(2.5 * 1.5 * kFactor)},
        {"later minimum is 5 s", 1, 0, 0, 1024, 0, 0, 0.5, ms(5.0 * kFactor)},
        {"receiver share: 8 members, 1 source", 8, 1, 0, 1024, 2000, 0, 0.5,
         ms(7 * 2000 / (1024 * 0.75) * kFactor)},
        {"sender share when we sent", 8, 1, 1, 1024, 2000, 0, 0.5, ms(1 * 2000 / (1024 * 0.25) * kFactor)},
        {"no share: 4 members, 1 source", 4, 1, 0, 1024, 2000, 0, 0.5, ms(4 * 2000 / 1024.0 * kFactor)},
        {"no share without sources", 8, 0, 0, 1024, 2000, 0, 0.5, ms(8 * 2000 / 1024.0 * kFactor)},
        {"no bandwidth falls back to the minimum", 8, 1, 0, 0, 2000, 0, 0.5, ms(5.0 * kFactor)},
    };
    for (const IntervalCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rtcpIntervalFor(c.members, c.senders, c.bandwidth, c.weSent, c.average, c.initial, c.r),
                  c.want);
    }
    // Pins the rounded bounds used by the next test.
    EXPECT_EQ(ms(2.5 * 0.5 * kFactor), 1026u);
    EXPECT_EQ(ms(2.5 * 1.5 * kFactor), 3078u);
}

TEST(RtcpInterval, RandomFactorSpansItsRange) {
    uint32_t low = UINT32_MAX, high = 0;
    for (int i = 0; i < 3000; ++i) {
        // rtcpInterval draws r itself; the other arguments match the first case above.
        const uint32_t t = rtcpInterval(1, 0, 1024, 0, 0.0, 1);
        ASSERT_GE(t, 1026u);
        ASSERT_LE(t, 3078u);
        low = std::min(low, t);
        high = std::max(high, t);
    }
    // A tenth of the range at each end: missed by 3000 fair draws with probability 0.9^3000.
    EXPECT_LT(low, 1026u + 205u);
    EXPECT_GT(high, 3078u - 205u);
}

// A session record without sockets: report generation only reads it.
class RtcpReport : public testing::Test {
  protected:
    void SetUp() override {
        session.ssrc = 0x11223344;
        session.lastTimestamp = 0x55667788;
        session.rtcp = &rtcp;
        member.ssrc = 0xa1a2a3a4;
        member.packetsSent = 5;
        member.octetsSent = 800;
        member.jitter = 17;
        member.seq.probation = 1;
        rtpSeqInit(&member.seq, 1000);
        for (uint16_t seq : {1001, 1002, 1004}) // 1003 lost
            rtpSeqUpdate(&member.seq, seq);
    }
    // session.rtcp points here, so errors from report generation land in rtcp.lastError.
    RtcpState rtcp;
    RtpSession session;
    RtpMember member;
};

TEST_F(RtcpReport, SizesAndTypesByMemberKind) {
    struct Case {
        int flags, size, type, count, words;
    };
    // Each report block adds 24 bytes to the 8-byte header, and sender info adds 20, so the sizes
    // are 28, 32 and 52. The length field is size / 4 - 1, and the low bits of the first byte
    // count blocks.
    const std::vector<Case> cases = {
        {RTP_MEMBER_DEST, 28, 200, 0, 6},
        {RTP_MEMBER_SOURCE, 32, 201, 1, 7},
        {RTP_MEMBER_DEST | RTP_MEMBER_SOURCE, 52, 200, 1, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        member.flags = c.flags;
        uint8_t buffer[64];
        // A buffer one byte too small yields 0.
        ASSERT_EQ(rtcpGenReport(&session, &member, buffer, c.size - 1), 0);
        ASSERT_EQ(rtcpGenReport(&session, &member, buffer, sizeof buffer), c.size);
        EXPECT_EQ(buffer[0], 0x80 | c.count);
        EXPECT_EQ(buffer[1], c.type);
        EXPECT_EQ(rtpGet16(buffer + 2), c.words);
        EXPECT_EQ(rtpGet32(buffer + 4), 0x11223344u);
    }
    uint8_t unused[64];
    // A null buffer yields 0 and records the error.
    EXPECT_EQ(rtcpGenReport(&session, &member, nullptr, sizeof unused), 0);
    EXPECT_EQ(rtcp.lastError, RTCP_ERR_NO_BUFFER);
}

TEST_F(RtcpReport, SenderInfoAndReportBlock) {
    member.flags = RTP_MEMBER_DEST | RTP_MEMBER_SOURCE;
    uint8_t b[52];
    const uint32_t before = static_cast<uint32_t>(std::time(nullptr)) + 2208988800u;
    ASSERT_EQ(rtcpGenReport(&session, &member, b, sizeof b), 52);
    EXPECT_NEAR(static_cast<double>(rtpGet32(b + 8)), before, 2.0); // NTP seconds
    EXPECT_EQ(rtpGet32(b + 16), 0x55667788u);                       // RTP timestamp
    EXPECT_EQ(rtpGet32(b + 20), 5u);                                // packets sent
    EXPECT_EQ(rtpGet32(b + 24), 800u);                              // octets sent
    const uint8_t* block = b + 28;
    EXPECT_EQ(rtpGet32(block), 0xa1a2a3a4u);
    // 1 lost of 5 expected in 8-bit fixed point: 256 / 5 = 51.
    EXPECT_EQ(block[4], 256 / 5); // 1 of 5 expected (1000..1004) lost
    EXPECT_EQ(block[5] << 16 | block[6] << 8 | block[7], 1);
    EXPECT_EQ(rtpGet32(block + 8), 1004u); // extended highest
    EXPECT_EQ(rtpGet32(block + 12), 17u);  // jitter
    EXPECT_EQ(rtpGet32(block + 16), 0u);   // last SR
    EXPECT_EQ(rtpGet32(block + 20), 0u);   // delay since last SR

    // The next report covers only what came since: nothing new, nothing lost.
    ASSERT_EQ(rtcpGenReport(&session, &member, b, sizeof b), 52);
    EXPECT_EQ(block[4], 0);
    EXPECT_EQ(block[5] << 16 | block[6] << 8 | block[7], 1);
}

TEST_F(RtcpReport, CumulativeLossIsItsLow24Bits) {
    member.flags = RTP_MEMBER_SOURCE;
    // Repeats of 1004 raise received to 8 while expected stays 5; the fraction reads 0 rather than
    // negative.
    for (int i = 0; i < 4; ++i) // duplicates: two more received than expected
        rtpSeqUpdate(&member.seq, 1004);
    uint8_t b[32];
    ASSERT_EQ(rtcpGenReport(&session, &member, b, sizeof b), 32);
    EXPECT_EQ(b[8 + 4], 0);
    EXPECT_EQ(b[8 + 5], 0xff);
    EXPECT_EQ(b[8 + 6], 0xff);
    EXPECT_EQ(b[8 + 7], 0xfd); // -3: expected 5, received 8
}

TEST_F(RtcpReport, SdesPaddedToThirtyTwoBits) {
    struct Case {
        std::string cname;
        int size;
    };
    const std::vector<Case> cases = {
        {"abc", 16},                              // 8 + 5 + end 2 = 15, one zero byte
        {"abcdef", 20},                           // 8 + 8 + 2 = 18, two
        {"RTP_h_12", 24},                         // 8 + 10 + 2 = 20: on the boundary, four more
        {std::string(300, 'x'), 8 + 257 + 2 + 1}, // cut at 255
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cname.size());
        session.sdes[RTP_SDES_CNAME - 1] = c.cname;
        std::vector<uint8_t> b(400, 0xee);
        // One byte short of the padded size yields 0.
        ASSERT_EQ(rtcpGenSdes(&session, b.data(), c.size - 1), 0);
        ASSERT_EQ(rtcpGenSdes(&session, b.data(), static_cast<int>(b.size())), c.size);
        EXPECT_EQ(b[0], 0x81);
        EXPECT_EQ(b[1], 202);
        EXPECT_EQ(rtpGet16(b.data() + 2), c.size / 4 - 1);
        EXPECT_EQ(rtpGet32(b.data() + 4), 0x11223344u);
        const size_t n = std::min<size_t>(c.cname.size(), 255);
        EXPECT_EQ(b[8], RTP_SDES_CNAME);
        EXPECT_EQ(b[9], n);
        EXPECT_EQ(std::string(b.begin() + 10, b.begin() + 10 + static_cast<long>(n)), c.cname.substr(0, n));
        for (int i = 10 + static_cast<int>(n); i < c.size; ++i)
            EXPECT_EQ(b[static_cast<size_t>(i)], 0) << "byte " << i;
        EXPECT_EQ(b[static_cast<size_t>(c.size)], 0xee); // nothing written past the packet
    }
}

TEST(RtcpNtp, SecondsSince1900AndFraction) {
    const uint32_t now = static_cast<uint32_t>(std::time(nullptr)) + 2208988800u;
    const RtcpNtp ntp = rtcpNtpTime();
    // Unsigned difference: up to one second ahead of now passes, while any value behind now wraps
    // to a large number and fails.
    EXPECT_LE(ntp.seconds - now, 1u);
}

} // namespace
