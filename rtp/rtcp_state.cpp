/*
 * Opens and closes the RTCP socket of a session and drains its input. rtcpOpen either binds the
 * given port or scans odd ports from RTP_FIRST_PORT + 1. rtcpOpenOn takes over the bound socket
 * and frees it whenever the state cannot be built.
 */
#include "rtp/rtcp_state.h"

#include "rtp/rtcp.h"
#include "rtp/rtp_session.h"

#include <cerrno>
#include <new>
#include <poll.h>
#include <sys/socket.h>

CxSock* rtpBindUdp(uint16_t port) {
    CxSockAddr* any = cxSockAddrNew(nullptr, port);
    if (!any) return nullptr;
    CxSock* s = cxSockNew(CX_SOCK_UDP, any);
    cxSockAddrFree(any);
    return s;
}

RtcpState* rtcpOpenOn(CxSock* sock) {
    // A socket without a local address is freed here as well, so the caller never owns the socket
    // after this call.
    if (!sock || !sock->laddr) {
        cxSockFree(sock);
        return nullptr;
    }
    auto* rtcp = new (std::nothrow) RtcpState;
    if (!rtcp) {
        cxSockFree(sock);
        return nullptr;
    }
    rtcp->sock = sock;
    rtcp->localAddr = *sock->laddr;
    return rtcp;
}

RtcpState* rtcpOpen(uint16_t port) {
    if (port) return rtcpOpenOn(rtpBindUdp(port));
    for (int odd = RTP_FIRST_PORT + 1; odd < RTP_PORT_LIMIT; odd += 2)
        if (CxSock* s = rtpBindUdp(static_cast<uint16_t>(odd))) return rtcpOpenOn(s);
    return nullptr;
}

int rtcpClose(RtcpState* rtcp) {
    if (!rtcp) return -1;
    cxSockFree(rtcp->sock);
    delete rtcp;
    return 0;
}

void rtcpDrainInput(RtpSession* session) {
    RtcpState* rtcp = session ? session->rtcp : nullptr;
    if (!rtcp || !rtcp->sock) return;
    pollfd p{rtcp->sock->fd, POLLIN, 0};
    const int ready = poll(&p, 1, 0);
    if (ready < 0) {
        rtcp->lastError = RTCP_ERR_SOCKET;
        return;
    }
    if (ready == 0) return;
    uint8_t scratch[RTCP_COMPOUND_MAX];
    // Only one datagram is read per call; EAGAIN, meaning nothing is left to read, is not recorded
    // as an error.
    if (recv(rtcp->sock->fd, scratch, sizeof scratch, MSG_DONTWAIT) < 0 && errno != EAGAIN)
        rtcp->lastError = RTCP_ERR_SOCKET;
}
