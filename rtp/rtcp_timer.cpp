/*
 * Times RTCP reports. rtcpCheckTimer runs at the end of reads and writes and fires rtcpOnExpire
 * once the armed tick is reached. rtcpOnExpire recomputes the randomised interval, then either
 * re-arms for the later time or sends a report to each member and arms the next one. The first
 * report goes out at the first expiry, because there is no last report time yet.
 */
#include "cx/cx_random.h"
#include "rtp/rtcp.h"

namespace {

constexpr double kCompensation = 0.8208293659913977; // 1 / (e - 1.5), RFC 3550 A.7
constexpr double kLongestInterval = 3600.0;          // seconds; keeps the result a 32-bit count

} // namespace

uint32_t rtcpIntervalFor(int members, int senders, double bandwidth, int weSent, double averageSize,
                         int initial, double r) {
    const double minimum = initial ? 2.5 : 5.0;
    double n = members;
    // With 100 members and 10 senders, 25 exceeds 10, so the 90 non-senders share 3/4 of the
    // bandwidth.
    if (senders > 0 && members * 0.25 > senders) {
        if (weSent) {
            bandwidth *= 0.25;
            n = senders;
        } else {
            bandwidth *= 0.75;
            n = members - senders;
        }
    }
    double t = bandwidth > 0.0 ? n * averageSize / bandwidth : minimum;
    // The negated test also turns a NaN result into the minimum.
    if (!(t >= minimum)) t = minimum;
    if (t > kLongestInterval) t = kLongestInterval;
    // r in [0, 1] spreads the interval from half to one and a half times its value; for example, 5
    // s with r = 0.5 gives about 4.104 s, returned as 4104 ms.
    t = t * (r + 0.5) * kCompensation;
    return static_cast<uint32_t>(t * 1000);
}

uint32_t rtcpInterval(int members, int senders, double bandwidth, int weSent, double averageSize,
                      int initial) {
    // Masking to 16 bits and dividing by 65535 gives r from 0 to 1 inclusive.
    const double r = (cxRandom32() & 0xffff) / 65535.0;
    return rtcpIntervalFor(members, senders, bandwidth, weSent, averageSize, initial, r);
}

void rtcpSchedule(RtpSession* session, uint32_t time, int event) {
    if (!session || event != RTCP_EVENT_REPORT) return;
    session->nextReportTime = time ? time : 1;
}

void rtcpCheckTimer(RtpSession* session) {
    if (!session || !session->rtcpEnabled || session->nextReportTime == 0) return;
    // Ticks wrap at 2^32: "reached" is a signed difference.
    if (static_cast<int32_t>(rtpTickMs() - session->nextReportTime) >= 0)
        rtcpOnExpire(session, RTCP_EVENT_REPORT);
}

void rtcpOnExpire(RtpSession* session, int event) {
    RtcpState* rtcp = session ? session->rtcp : nullptr;
    if (!rtcp || event != RTCP_EVENT_REPORT) return;
    const int members = static_cast<int>(session->members.size());
    const int senders = session->sourceCount;
    uint32_t t =
        rtcpInterval(members, senders, rtcp->bandwidth, rtcp->weSent, rtcp->averageSize, rtcp->initial);
    const uint32_t now = rtpTickMs();
    // Until the first report has left there is no last report time to wait from.
    if (!rtcp->initial && static_cast<int32_t>(now - (rtcp->lastReportTime + t)) < 0) {
        rtcpSchedule(session, rtcp->lastReportTime + t, RTCP_EVENT_REPORT);
    } else {
        const int sent = rtcpSendReport(session);
        rtcp->lastReportTime = now;
        // A failed or empty send counts as 0 bytes in the 1/16-weighted running average of packet
        // size.
        rtcp->averageSize = (sent > 0 ? sent : 0) / 16.0 + rtcp->averageSize * 15.0 / 16.0;
        t = rtcpInterval(members, senders, rtcp->bandwidth, rtcp->weSent, rtcp->averageSize, rtcp->initial);
        rtcpSchedule(session, now + t, RTCP_EVENT_REPORT);
        rtcp->initial = 0;
    }
    rtcp->membersAtLastReport = members;
}

int rtcpSendReport(RtpSession* session) {
    if (!session || !session->rtcp) return 0;
    int sent = 0;
    uint8_t compound[RTCP_COMPOUND_MAX];
    for (RtpMember& member : session->members) {
        int length = rtcpGenReport(session, &member, compound, sizeof compound);
        if (length == 0) continue;
        length += rtcpGenSdes(session, compound + length, static_cast<int>(sizeof compound) - length);
        // Only the last member's send result is kept as the return value.
        sent = cxSockSendTo(session->rtcp->sock, compound, length, &member.rtcpAddr);
    }
    return sent;
}
