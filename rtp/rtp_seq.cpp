/*
 * Keeps the receive statistics of one source. rtpSeqInit and rtpSeqUpdate validate and count
 * sequence numbers, extending them across 16-bit wraps. rtpSeqLoss turns the counts into
 * report-block loss figures since its previous call. rtpJitterUpdate smooths transit-time
 * differences. All of them work on one RtpSeqState held by the caller.
 */
#include "rtp/rtp_seq.h"

#include <cstdlib>

void rtpSeqInit(RtpSeqState* s, uint16_t seq) {
    s->highest = seq;
    // A base one below the starting number makes the starting packet count as expected; a start at
    // 0 wraps it to 0xFFFFFFFF.
    s->base = static_cast<uint32_t>(seq) - 1;
    // 65537 lies beyond any 16-bit number, so the first large jump after a restart is always
    // refused.
    s->bad = RTP_SEQ_MOD + 1;
    s->cycles = 0;
    s->received = 0;
    s->expectedPrior = 0;
    s->receivedPrior = 0;
}

int rtpSeqUpdate(RtpSeqState* s, uint16_t seq) {
    if (s->probation) {
        // Sequential means exactly one above, without wrapping: 65535 is never followed here.
        if (seq == static_cast<uint32_t>(s->highest) + 1) {
            s->highest = seq;
            if (--s->probation == 0) {
                rtpSeqInit(s, seq);
                s->received = 2; // the packet that introduced the source and this one
                return 1;
            }
        } else {
            s->probation = 1;
            s->highest = seq;
        }
        return 0;
    }
    // Distance forward modulo 65536: highest 65530 and seq 5 give 11, a small advance across a
    // wrap, which adds a cycle below.
    const uint16_t delta = static_cast<uint16_t>(seq - s->highest);
    if (delta < RTP_MAX_DROPOUT) {
        if (seq < s->highest) s->cycles += RTP_SEQ_MOD;
        s->highest = seq;
    } else if (delta <= RTP_SEQ_MOD - RTP_MAX_MISORDER) {
        // A large jump: two sequential packets after it mean the source restarted.
        if (seq == s->bad) {
            rtpSeqInit(s, seq);
        } else {
            // Example: highest 100 and seq 20000 are refused and bad becomes 20001; if the next
            // packet is 20001 the state restarts there and that packet is counted.
            s->bad = (static_cast<uint32_t>(seq) + 1) & (RTP_SEQ_MOD - 1);
            return 0;
        }
    }
    // else: a duplicate or reordered packet, valid and changing nothing else.
    ++s->received;
    return 1;
}

RtpLoss rtpSeqLoss(RtpSeqState* s) {
    RtpLoss loss;
    loss.extendedMax = s->cycles + s->highest;
    // Example: a source introduced at 99 and validated at 100 has base 99 and received 2; with
    // highest 100 and no cycles, expected is 2.
    const uint32_t expected = loss.extendedMax - s->base + 1;
    const auto expectedInterval = static_cast<int32_t>(expected - s->expectedPrior);
    const auto receivedInterval = static_cast<int32_t>(s->received - s->receivedPrior);
    s->expectedPrior = expected;
    s->receivedPrior = s->received;
    const int32_t lostInterval = expectedInterval - receivedInterval;
    if (expectedInterval > 0 && lostInterval > 0)
        loss.fraction = static_cast<uint8_t>((static_cast<int64_t>(lostInterval) << 8) / expectedInterval);
    loss.cumulative = static_cast<int32_t>(expected - s->received);
    return loss;
}

void rtpJitterUpdate(uint32_t* jitter, RtpSeqState* s, uint32_t arrival, uint32_t timestamp) {
    const uint32_t transit = arrival - timestamp;
    // A transit of 0 is taken as no previous packet, so the first packet only records its transit.
    if (s->transit != 0) {
        // The difference is read as signed 32-bit, so wraps of arrival or timestamp cancel out.
        const int64_t d = std::llabs(static_cast<int64_t>(static_cast<int32_t>(transit - s->transit)));
        // Jitter moves one sixteenth of the way to |D|, truncating: jitter 160 and |D| 320 give
        // 170.
        const int64_t current = *jitter;
        *jitter = static_cast<uint32_t>(current + (d - current) / 16);
    }
    s->transit = transit;
}
