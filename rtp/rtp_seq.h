// Receive statistics of one source (RFC 3550 appendices A.1, A.3 and A.8): the sequence check, the
// loss figures of a report block and the interarrival jitter. Pure functions on plain records.
#pragma once

#include <cstdint>

constexpr int RTP_MAX_DROPOUT = 3000;
constexpr int RTP_MAX_MISORDER = 100;
constexpr int RTP_SEQ_MOD = 1 << 16;
// Audio clock of every payload the phone carries: RTP timestamps count 1/8000 s.
constexpr uint32_t RTP_CLOCK_RATE = 8000;

struct RtpSeqState {
    uint16_t highest = 0;       // highest sequence number seen
    uint32_t cycles = 0;        // wraps of the sequence number, times 65536
    uint32_t base = 0;          // base sequence number
    uint32_t bad = 0;           // last "bad" sequence number + 1
    uint32_t probation = 0;     // sequential packets still needed before the source is valid
    uint32_t received = 0;      // packets received
    uint32_t expectedPrior = 0; // expected at the last report
    uint32_t receivedPrior = 0; // received at the last report
    uint32_t transit = 0;       // relative transit time of the last packet
};

// Restarts the statistics at seq: highest = seq, base = seq - 1, bad = 65537, cycles and counts 0.
// Probation is left as it is.
void rtpSeqInit(RtpSeqState* s, uint16_t seq);
// The sequence check of a packet from a known source: 1 valid (counted), 0 refused.
int rtpSeqUpdate(RtpSeqState* s, uint16_t seq);

// Loss figures for the report block about s, taken since the previous call (which they advance).
struct RtpLoss {
    uint8_t fraction = 0;     // lost in the interval, in 1/256
    int32_t cumulative = 0;   // expected - received since the start (negative with duplicates)
    uint32_t extendedMax = 0; // cycles + highest
};
RtpLoss rtpSeqLoss(RtpSeqState* s);

// Jitter update for a packet with RTP timestamp `timestamp` arriving at `arrival` (same units).
void rtpJitterUpdate(uint32_t* jitter, RtpSeqState* s, uint32_t arrival, uint32_t timestamp);
