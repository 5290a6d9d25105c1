// RTCP reports (RFC 3550 sections 6.3, 6.4, 6.5 and appendix A.7): the report timer checked from
// rtpWrite and rtpRead, the interval, and the compound packet (SR or RR, then SDES) sent to each member.
// Like the session, these run under the caller's serialisation of the session.
#pragma once

#include "rtp/rtp_session.h"

#include <cstdint>

enum RtcpEvent {
    RTCP_EVENT_REPORT = 1,
};

constexpr int RTCP_TYPE_SR = 200;
constexpr int RTCP_TYPE_RR = 201;
constexpr int RTCP_TYPE_SDES = 202;
constexpr int RTCP_COMPOUND_MAX = 2048;
constexpr int RTCP_SR_SIZE = 28;    // header, sender SSRC and sender info
constexpr int RTCP_RR_SIZE = 8;     // header and sender SSRC
constexpr int RTCP_BLOCK_SIZE = 24; // one report block

// Arms the report event for tick `time` (a time of 0 is taken as 1: 0 means "not armed").
void rtcpSchedule(RtpSession* session, uint32_t time, int event);
// The report event: sends the report when its interval has passed, and re-arms it.
void rtcpOnExpire(RtpSession* session, int event);
// Runs rtcpOnExpire when the armed time has come (end of every rtpWrite and rtpRead).
void rtcpCheckTimer(RtpSession* session);

// The report interval in milliseconds, with a fresh 16-bit random factor.
uint32_t rtcpInterval(int members, int senders, double bandwidth, int weSent, double averageSize,
                      int initial);
// The same for a given random factor r in [0, 1].
uint32_t rtcpIntervalFor(int members, int senders, double bandwidth, int weSent, double averageSize,
                         int initial, double r);

// Sends one compound packet to every member's RTCP address: the bytes of the last send, 0 without
// members.
int rtcpSendReport(RtpSession* session);
// Writes the SR or RR for member into buffer: the bytes written, 0 when they do not fit size.
int rtcpGenReport(RtpSession* session, RtpMember* member, uint8_t* buffer, int size);
// Writes the SDES packet of the session into buffer: the bytes written, 0 when it does not fit size.
int rtcpGenSdes(const RtpSession* session, uint8_t* buffer, int size);

// Wallclock time as an NTP timestamp, host order: seconds since 1 January 1900 and the fraction of
// the second in units of 2^-32 s.
struct RtcpNtp {
    uint32_t seconds = 0;
    uint32_t fraction = 0;
};
RtcpNtp rtcpNtpTime();

// Reads and drops one waiting RTCP datagram, if any (reports from peers are not used).
void rtcpDrainInput(RtpSession* session);
