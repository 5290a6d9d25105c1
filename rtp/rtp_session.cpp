/*
 * Creates and sets up RTP sessions. rtpOpen binds the RTP socket on a given port or the first free
 * even/odd pair. It picks the SSRC, stores the CNAME, opens the RTCP part on the next port and
 * sets the bandwidth; rtpClose releases what it made. rtpAddDest registers send targets in the
 * member table and arms an RTCP report. rtpTickMs gives the millisecond clock used for jitter
 * arrival times and RTCP scheduling.
 */
#include "rtp/rtp_session.h"

#include "cx/cx_random.h"
#include "rtp/rtcp.h"
#include "rtp/rtp_member.h"

#include <chrono>
#include <new>

namespace {

// The first even port from 9000 whose odd neighbour binds too; the odd socket comes back in rtcp.
CxSock* searchPorts(uint16_t* port, CxSock** rtcp) {
    // The pairs tried are 9000/9001, 9002/9003 up to 9998/9999; an even socket whose odd partner
    // fails to bind is freed before the next pair.
    for (int even = RTP_FIRST_PORT; even + 1 < RTP_PORT_LIMIT; even += 2) {
        CxSock* rtp = rtpBindUdp(static_cast<uint16_t>(even));
        if (!rtp) continue;
        if (CxSock* odd = rtpBindUdp(static_cast<uint16_t>(even + 1))) {
            *port = static_cast<uint16_t>(even);
            *rtcp = odd;
            return rtp;
        }
        cxSockFree(rtp);
    }
    return nullptr;
}

uint32_t randomSsrc() {
    uint32_t ssrc = 0;
    // 0 is drawn again, as rtpWrite treats a zero SSRC field as unset.
    while (ssrc == 0)
        ssrc = cxRandom32();
    return ssrc;
}

} // namespace

uint32_t rtpTickMs() {
    using namespace std::chrono;
    // Truncated to 32 bits, so the tick wraps about every 49.7 days.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int rtpLibInit() {
    return cxSockLibInit();
}

void rtpLibEnd() {
    cxSockLibClean();
}

RtpSession* rtpOpen(uint16_t port, uint32_t ssrc, const char* cname) {
    CxSock* rtcpSock = nullptr;
    // With a given port only that socket is bound and rtcpSock stays null; with 0 the search fills
    // both port and rtcpSock.
    CxSock* sock = port ? rtpBindUdp(port) : searchPorts(&port, &rtcpSock);
    if (!sock) return nullptr;
    auto* session = new (std::nothrow) RtpSession;
    if (!session) {
        cxSockFree(sock);
        cxSockFree(rtcpSock);
        return nullptr;
    }
    session->sock = sock;
    session->localAddr = *sock->laddr;
    session->ssrc = ssrc ? ssrc : randomSsrc();
    rtpSetCname(session, cname);
    // The port search already holds the odd port: the RTCP part takes that socket over rather than
    // letting it go and binding it again.
    session->rtcp = rtcpSock ? rtcpOpenOn(rtcpSock) : rtcpOpen(static_cast<uint16_t>(port + 1));
    if (!session->rtcp) {
        // rtpClose frees the RTP socket and the session on this path.
        rtpClose(session);
        return nullptr;
    }
    session->rtcpEnabled = 1;
    // Called once the RTCP part exists, so its 5% share is stored as well.
    rtpSetBandwidth(session, RTP_DEFAULT_BANDWIDTH);
    return session;
}

int rtpClose(RtpSession* session) {
    if (!session) return -1;
    rtcpClose(session->rtcp);
    cxSockFree(session->sock);
    delete session;
    return 0;
}

const char* rtpSetCname(RtpSession* session, const char* text) {
    if (!session) return "";
    // CNAME sits at index 0, RtpSdesType minus one; a null text keeps the current value.
    if (text) session->sdes[RTP_SDES_CNAME - 1] = text;
    return session->sdes[RTP_SDES_CNAME - 1].c_str();
}

void rtpSetBandwidth(RtpSession* session, double bandwidth) {
    if (!session) return;
    session->bandwidth = bandwidth;
    // Example: 20480 gives an RTCP bandwidth of 1024.
    if (session->rtcp) session->rtcp->bandwidth = bandwidth * 0.05;
}

int rtpAddDest(RtpSession* session, const CxSockAddr* address) {
    if (!session || !address) return -1;
    // Matching uses rtpAddrMatches, so an address with port 0 or host 0 can select an existing
    // member, whose address is then left unchanged.
    int index = rtpMemberFindByAddr(session, address->sockaddr);
    if (index < 0) {
        if (static_cast<int>(session->members.size()) >= RTP_MEMBERS_MAX) return -1;
        session->members.emplace_back();
        index = static_cast<int>(session->members.size()) - 1;
        rtpMemberSetAddr(&session->members[index], address->sockaddr);
    }
    RtpMember& member = session->members[index];
    if (!(member.flags & RTP_MEMBER_DEST)) {
        member.flags |= RTP_MEMBER_DEST;
        // destCount rises only the first time a member becomes a destination.
        ++session->destCount;
    }
    // Drawn again on every call, also for a member that already was a destination.
    member.sequence = static_cast<uint16_t>(cxRandom32());
    rtcpSchedule(session, rtpTickMs(), RTCP_EVENT_REPORT);
    return 0;
}
