/*
 * Drives the per-source sequence and jitter arithmetic directly, with no sockets. newSource sets a
 * source up the way a session does: probation first, then rtpSeqInit with the first sequence
 * number. Each table row then feeds further numbers to rtpSeqUpdate and checks its verdicts, the
 * highest number, the wrap count and the received count. Further tests check the interval loss
 * figures from rtpSeqLoss and the integer jitter filter of rtpJitterUpdate with traced values.
 */
#include "rtp/rtp_seq.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// A source as a session starts it: initialised from its first packet, one packet of probation.
RtpSeqState newSource(uint16_t first) {
    // rtpSeqInit leaves probation as it finds it, so it has to be set beforehand.
    RtpSeqState s;
    s.probation = 1;
    rtpSeqInit(&s, first);
    return s;
}

struct Step {
    uint16_t seq;
    // Expected return of rtpSeqUpdate: 1 when the packet is accepted, 0 when it is refused.
    int valid;
};

struct SeqCase {
    const char* name;
    uint16_t first;
    std::vector<Step> steps;
    uint16_t highest;
    // Wraps are counted in units of 65536, one per wrap of the 16-bit sequence.
    uint32_t cycles;
    uint32_t received;
};

TEST(RtpSeq, SequenceCheck) {
    // Traced through "jump then unrelated": 11 is accepted, 5011 is refused, and 9000 is refused
    // because it is not 5012. 9001 then follows 9000 by one and restarts the source with a
    // received count of 1. In "probation needs exactly one higher", 102 restarts probation, and
    // 103 then counts both, which gives 3 after 104.
    const std::vector<SeqCase> cases = {
        {"in order after probation", 100, {{101, 1}, {102, 1}, {103, 1}}, 103, 0, 4},
        {"probation needs exactly one higher", 100, {{102, 0}, {103, 1}, {104, 1}}, 104, 0, 3},
        {"probation does not wrap", 65535, {{0, 0}, {1, 1}}, 1, 0, 2},
        {"wrap after probation counts a cycle", 65534, {{65535, 1}, {0, 1}, {1, 1}}, 1, 65536, 4},
        {"small gap is valid", 10, {{11, 1}, {2000, 1}}, 2000, 0, 3},
        {"jump of 5000 lost, next restarts", 10, {{11, 1}, {5011, 0}, {5012, 1}, {5013, 1}}, 5013, 0, 2},
        {"jump then unrelated is refused again", 10, {{11, 1}, {5011, 0}, {9000, 0}, {9001, 1}}, 9001, 0, 1},
        {"late packet valid, highest kept", 500, {{501, 1}, {502, 1}, {450, 1}}, 502, 0, 4},
        {"duplicate of highest counts", 500, {{501, 1}, {501, 1}}, 501, 0, 3},
    };
    for (const SeqCase& c : cases) {
        SCOPED_TRACE(c.name);
        RtpSeqState s = newSource(c.first);
        for (const Step& step : c.steps)
            EXPECT_EQ(rtpSeqUpdate(&s, step.seq), step.valid) << "seq " << step.seq;
        EXPECT_EQ(s.highest, c.highest);
        EXPECT_EQ(s.cycles, c.cycles);
        EXPECT_EQ(s.received, c.received);
    }
}

TEST(RtpSeq, InitSetsBaseOneBelowAndBadOutOfRange) {
    RtpSeqState s;
    s.probation = 1;
    s.received = 9;
    rtpSeqInit(&s, 0);
    EXPECT_EQ(s.highest, 0);
    // The base is one below the first number, here 0 - 1 wrapped to 32 bits. bad is 65537, beyond
    // any 16-bit sequence, so no packet can match it. Init also clears received and leaves
    // probation as set.
    EXPECT_EQ(s.base, 0xffffffffu);
    EXPECT_EQ(s.bad, 65537u);
    EXPECT_EQ(s.received, 0u);
    EXPECT_EQ(s.probation, 1u);
}

TEST(RtpSeq, LossFiguresPerInterval) {
    // The source's first packet, 1000, is counted, so the expected total starts from a base of
    // 999.
    RtpSeqState s = newSource(1000);
    for (uint16_t seq : {1001, 1002, 1004, 1005}) // 1003 lost
        ASSERT_EQ(rtpSeqUpdate(&s, seq), 1);
    RtpLoss loss = rtpSeqLoss(&s);
    EXPECT_EQ(loss.extendedMax, 1005u);
    EXPECT_EQ(loss.cumulative, 1); // expected 6 (1000..1005), received 5
    // The interval expected 6 and received 5, so 1 * 256 / 6 = 42.
    EXPECT_EQ(loss.fraction, 256 / 6);

    // Next interval: 1006..1009 with two lost.
    for (uint16_t seq : {1006, 1009})
        ASSERT_EQ(rtpSeqUpdate(&s, seq), 1);
    loss = rtpSeqLoss(&s);
    // Expected in this interval is 1009 - 1005 = 4, received is 2, so 2 * 256 / 4 = 128. The
    // cumulative count is 10 expected minus 7 received.
    EXPECT_EQ(loss.fraction, 2 * 256 / 4);
    EXPECT_EQ(loss.cumulative, 3);

    // Duplicates: more received than expected gives fraction 0 and a negative cumulative count.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(rtpSeqUpdate(&s, 1009), 1);
    loss = rtpSeqLoss(&s);
    // The interval received 3 with none expected; a negative loss is reported as fraction 0.
    EXPECT_EQ(loss.fraction, 0);
    EXPECT_EQ(loss.cumulative, 0);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(rtpSeqUpdate(&s, 1009), 1);
    loss = rtpSeqLoss(&s);
    EXPECT_EQ(loss.fraction, 0);
    // Received is now 12 against an expected 10, which gives -2.
    EXPECT_EQ(loss.cumulative, -2);
}

TEST(RtpSeq, JitterFollowsA8) {
    struct Arrival {
        uint32_t arrival, timestamp, jitter;
    };
    // Timestamps step 160; arrival times in the same units.
    const std::vector<Arrival> steps = {
        {10000, 0, 0},     // first packet: its transit is only stored
        {10160, 160, 0},   // on time: d = 0
        {10400, 320, 5},   // 80 late: 0 + 80/16
        {10480, 480, 9},   // back on time, d = 80: 5 + 75/16
        {10640, 640, 9},   // d = 0: 9 + (-9)/16, truncated towards zero
        {12000, 800, 83},  // d = 1200: 9 + 1191/16
        {12160, 960, 78},  // d = 0: 83 + (-83)/16 = 83 - 5 (not -6)
        {12200, 1120, 80}, // 120 early counts as |d|: 78 + 42/16
    };
    // Relies on a fresh state having a stored transit of 0, so the first packet only stores 10000
    // - 0 = 10000.
    RtpSeqState s;
    uint32_t jitter = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        rtpJitterUpdate(&jitter, &s, steps[i].arrival, steps[i].timestamp);
        EXPECT_EQ(jitter, steps[i].jitter) << "packet " << i;
    }
}

// A stored transit of 0 means no previous packet, so 500 - 100 = 400 is stored and the jitter
// keeps its 7.
TEST(RtpSeq, JitterWithAPreviousTransitOfZeroOnlyStores) {
    RtpSeqState s;
    uint32_t jitter = 7;
    rtpJitterUpdate(&jitter, &s, 500, 100);
    EXPECT_EQ(jitter, 7u);
    EXPECT_EQ(s.transit, 400u);
}

} // namespace
