/*
 * Finds session members by address or by SSRC and sets a member's paired RTP and RTCP addresses,
 * each kept with its host-order port and dotted text form filled by inet_ntop.
 */
#include "rtp/rtp_member.h"

#include <arpa/inet.h>

namespace {

CxSockAddr addrFrom(const sockaddr_in& sockaddr) {
    CxSockAddr a;
    a.sockaddr = sockaddr;
    a.port = ntohs(sockaddr.sin_port);
    inet_ntop(AF_INET, &sockaddr.sin_addr, a.text, sizeof a.text);
    return a;
}

} // namespace

bool rtpAddrMatches(const sockaddr_in& entry, const sockaddr_in& address) {
    if (entry.sin_family != address.sin_family) return false;
    const bool sameHost = entry.sin_addr.s_addr == address.sin_addr.s_addr;
    const bool samePort = entry.sin_port == address.sin_port;
    return (sameHost && samePort) || (address.sin_port == 0 && sameHost) ||
           (address.sin_addr.s_addr == 0 && samePort);
}

int rtpMemberFindByAddr(const RtpSession* session, const sockaddr_in& address) {
    for (size_t i = 0; i < session->members.size(); ++i)
        if (rtpAddrMatches(session->members[i].rtpAddr.sockaddr, address)) return static_cast<int>(i);
    return -1;
}

int rtpMemberFindBySsrc(const RtpSession* session, uint32_t ssrc) {
    for (size_t i = 0; i < session->members.size(); ++i) {
        const RtpMember& m = session->members[i];
        // Destination-only entries are never matched, whatever their ssrc.
        if ((m.flags & RTP_MEMBER_SOURCE) && m.ssrc == ssrc) return static_cast<int>(i);
    }
    return -1;
}

void rtpMemberSetAddr(RtpMember* member, const sockaddr_in& address) {
    member->rtpAddr = addrFrom(address);
    sockaddr_in rtcp = address;
    // Converted to host order before adding one, so 5004 gives 5005; the cast wraps 65535 to 0.
    rtcp.sin_port = htons(static_cast<uint16_t>(ntohs(address.sin_port) + 1));
    member->rtcpAddr = addrFrom(rtcp);
}
