// Loopback helpers shared by the RTP session and slot tests.
#pragma once

#include "cx/cx_sock.h"
#include "rtp/rtp_packet.h"

#include <arpa/inet.h>
#include <cstdint>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace rtp_test {

constexpr int kWaitMs = 5000; // generous: a loaded machine, yet a broken path fails instead of hanging

inline bool readable(int fd, int timeoutMs = kWaitMs) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, timeoutMs) == 1;
}

// A UDP socket on 127.0.0.1 with a port of the system's choice.
inline CxSock* loopbackUdp() {
    CxSockAddr* here = cxSockAddrNew("127.0.0.1", 0);
    CxSock* s = cxSockNew(CX_SOCK_UDP, here);
    cxSockAddrFree(here);
    return s;
}

inline uint16_t boundPort(const CxSock* s) {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    getsockname(s->fd, reinterpret_cast<sockaddr*>(&local), &size);
    return ntohs(local.sin_port);
}

// One datagram waiting on s (within kWaitMs), or an empty vector.
inline std::vector<uint8_t> receive(const CxSock* s) {
    std::vector<uint8_t> data(4096);
    if (!readable(s->fd)) return {};
    const ssize_t n = recv(s->fd, data.data(), data.size(), 0);
    data.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return data;
}

inline void sendTo(CxSock* from, uint16_t port, const std::vector<uint8_t>& data) {
    CxSockAddr* to = cxSockAddrNew("127.0.0.1", port);
    cxSockSendTo(from, data.data(), static_cast<int>(data.size()), to);
    cxSockAddrFree(to);
}

// An RTP datagram: version 2, payload type 0, no CSRC.
inline std::vector<uint8_t> rtpDatagram(uint32_t ssrc, uint16_t seq, uint32_t timestamp,
                                        std::vector<uint8_t> payload = {1, 2, 3, 4}) {
    std::vector<uint8_t> d(RTP_HEADER_SIZE);
    d[0] = 0x80;
    rtpPut16(d.data() + 2, seq);
    rtpPut32(d.data() + 4, timestamp);
    rtpPut32(d.data() + 8, ssrc);
    for (uint8_t byte : payload)
        d.push_back(byte);
    return d;
}

} // namespace rtp_test
