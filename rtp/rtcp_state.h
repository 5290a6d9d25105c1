// The RTCP part of an RTP session: its socket and the report timing of RFC 3550 appendix A.7.
#pragma once

#include "cx/cx_sock.h"

#include <cstdint>

constexpr int RTCP_ERR_SOCKET = 2;    // a poll or receive of RTCP input failed
constexpr int RTCP_ERR_NO_BUFFER = 8; // a report was asked for without a buffer

struct RtcpState {
    CxSock* sock = nullptr;      // UDP socket on the RTP port plus one, all interfaces
    CxSockAddr localAddr{};      // its port is the RTCP port
    uint32_t lastReportTime = 0; // tick of the last report sent (tp); 0 at the start
    double bandwidth = 0.0;      // 0.05 x the session bandwidth
    int weSent = 0;              // always 0: the phone counts itself a receiver in the interval
    double averageSize = 0.0;    // average size of the compound packets sent, in bytes
    int initial = 1;             // 1 until the first report has been sent
    int membersAtLastReport = 0; // pmembers
    int lastError = 0;
};

// A UDP socket bound to port on all interfaces, or null.
CxSock* rtpBindUdp(uint16_t port);

// The RTCP part on port (nonzero), or on the first free odd port from 9001 below 10000 (port 0). Null
// when no port can be bound.
RtcpState* rtcpOpen(uint16_t port);
// The RTCP part around an already bound socket, which it takes over. Null (socket closed) on failure.
RtcpState* rtcpOpenOn(CxSock* sock);
// Closes the socket and frees the state. 0, or -1 for null.
int rtcpClose(RtcpState* rtcp);
