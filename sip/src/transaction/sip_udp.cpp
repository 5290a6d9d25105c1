/*
 * Runs a UDP SIP endpoint: one bound datagram socket, registered with the dispatcher for reading
 * through udpReader when the library has both a dispatcher and a UDP callback. udpReader reads one
 * datagram per call. It drops a datagram that is too long or whose Content-Length is longer than
 * its body, parses the rest as a response or a request, and calls the UDP callback on every read,
 * with a null message when nothing was parsed. Each send resolves host and port to a new address
 * and frees it afterwards. sipUDPFree undoes sipUDPNew: it unregisters the socket, then frees the
 * record, the socket and the endpoint.
 */
#include "transaction/sip_udp.h"

#include "cx/cx_log.h"
#include "cx/cx_sock_addr.h"
#include "message/sip_msg_text.h"
#include "transaction/sip_tcp_framing.h"

#include <arpa/inet.h>
#include <cstring>
#include <new>
#include <sys/socket.h>
#include <vector>

namespace {

// The reader's buffer: a datagram that fills it is longer than SIP_UDP_MAX_DATAGRAM.
constexpr int kBufferSize = SIP_UDP_MAX_DATAGRAM + 1;

// Parses a datagram's text: a response by its start, anything else as a request.
void* parse(const char* text, int* kind) {
    // Only text that sipMsgKindOf classes as a response is parsed as one; anything else goes to
    // the request parser, whose result may be null.
    if (sipMsgKindOf(text) == SIP_MSG_RESPONSE) {
        *kind = SIP_MSG_RESPONSE;
        return sipRspNewFromTxt(text);
    }
    *kind = SIP_MSG_REQUEST;
    return sipReqNewFromTxt(text);
}

// True when the datagram's Content-Length is longer than its body: the message is cut, and a
// receiver must not act on it (RFC 3261 18.3).
bool bodyCut(const char* text, int n) {
    SipHdrEnd end;
    for (int i = 0; i < n; ++i) {
        // feed turns true on the byte that ends the header block, so block counts the headers up
        // to and including their final line break.
        if (!end.feed(text[i])) continue;
        const int block = i + 1;
        // For example, a bare "\r\n\r\n" gives a block of 4 and is never treated as cut.
        if (block <= 4) return false; // line breaks only (a keep-alive)
        const long announced = sipTCPExpectedLength(std::string_view(text, static_cast<size_t>(block)));
        // Example: n = 300 and block = 200 leave a 100-byte body, so a Content-Length of 150 marks
        // the message cut; an unknown length never does.
        return announced != SIP_TCP_LENGTH_UNKNOWN && announced > n - block;
    }
    return false;
}

// The endpoint's dispatcher callback: reads one datagram and hands it on, parsed.
int udpReader(CxSock* sock, int, int, void* userData) {
    auto* reg = static_cast<SipTransportReg*>(userData);
    // The extra byte beyond kBufferSize holds the terminating NUL.
    std::vector<char> buffer(kBufferSize + 1);
    // At most kBufferSize (20000) bytes are read, so a read that fills the buffer means the
    // datagram was longer than 19999 bytes.
    int n = cxSockRecvFrom(sock, buffer.data(), kBufferSize);
    int kind = SIP_MSG_UNKNOWN;
    void* msg = nullptr;
    if (n >= kBufferSize) {
        cxLogPrintf(1, "<udpReader>: datagram from %s:%u longer than %d bytes dropped.\n",
                    cxSockAddrGetAddr(cxSockGetRaddr(sock)), cxSockAddrGetPort(cxSockGetRaddr(sock)),
                    SIP_UDP_MAX_DATAGRAM);
    } else if (n > 0 && bodyCut(buffer.data(), n)) {
        cxLogPrintf(1, "<udpReader>: datagram from %s:%u shorter than its Content-Length dropped.\n",
                    cxSockAddrGetAddr(cxSockGetRaddr(sock)), cxSockAddrGetPort(cxSockGetRaddr(sock)));
    } else if (n > 0) {
        // n is below kBufferSize here, so the NUL stays inside the buffer.
        buffer[n] = '\0';
        msg = parse(buffer.data(), &kind);
    }
    // The callback runs even when nothing was parsed: a dropped datagram gives a null msg and
    // SIP_MSG_UNKNOWN.
    if (SipUDPCallback callback = sipLibGetUDPCallback()) callback(reg->udp, SIP_UDP_MESSAGE, kind, msg);
    return 0;
}

CxSockAddr* resolve(const char* host, uint16_t port) {
    // A null host gives no address, so a send fails instead of going to a default.
    return host ? cxSockAddrNew(host, port) : nullptr;
}

template <typename Msg, typename Print>
int sendMessage(SipUDP* endpoint, Msg* msg, const char* host, uint16_t port, Print print) {
    CxSockAddr* addr = resolve(host, port);
    if (!addr) return -1;
    // A null message or a failed print leaves sent at -1; the address is still freed.
    const char* text = msg ? print(msg) : nullptr;
    int sent = -1;
    if (endpoint && endpoint->sock && text)
        sent = cxSockSendTo(endpoint->sock, text, static_cast<int>(std::strlen(text)), addr);
    cxSockAddrFree(addr);
    return sent;
}

} // namespace

SipUDP* sipUDPNew(const char* host, uint16_t port) {
    // An empty host is treated as null, which binds every address.
    if (host && host[0] == '\0') host = nullptr;
    CxSockAddr* addr = cxSockAddrNew(host, port);
    if (!addr) return nullptr;
    CxSock* sock = cxSockNew(CX_SOCK_UDP, addr);
    cxSockAddrFree(addr);
    if (!sock) return nullptr;
    auto* endpoint = new (std::nothrow) SipUDP{sock, nullptr};
    if (!endpoint) {
        cxSockFree(sock);
        return nullptr;
    }
    CxEvent* event = sipLibGetEvent();
    // Without a dispatcher or a UDP callback, the endpoint is returned unregistered and reg stays
    // null.
    if (event && sipLibGetUDPCallback()) {
        endpoint->reg = new (std::nothrow) SipTransportReg{nullptr, endpoint, 0};
        if (!endpoint->reg || cxEventRegister(event, sock, CX_EVENT_READ, udpReader, endpoint->reg) != 0) {
            cxLogPrintf(1, "<sipUDPNew>: the endpoint cannot be registered.\n");
            sipUDPFree(endpoint);
            return nullptr;
        }
    }
    return endpoint;
}

int sipUDPSendTxt(SipUDP* endpoint, const char* text, const char* host, uint16_t port) {
    // Missing input gives 0 here, not the -1 of the request and response senders.
    if (!text || !endpoint || !endpoint->sock) return 0;
    CxSockAddr* addr = resolve(host, port);
    if (!addr) return 0;
    int sent = cxSockSendTo(endpoint->sock, text, static_cast<int>(std::strlen(text)), addr);
    cxSockAddrFree(addr);
    return sent;
}

int sipUDPSendReq(SipUDP* endpoint, SipReq* request, const char* host, uint16_t port) {
    return sendMessage(endpoint, request, host, port, sipReqPrint);
}

int sipUDPSendRsp(SipUDP* endpoint, SipRsp* response, const char* host, uint16_t port) {
    return sendMessage(endpoint, response, host, port, sipRspPrint);
}

const char* sipUDPGetRaddr(SipUDP* endpoint) {
    return endpoint && endpoint->sock ? cxSockAddrGetAddr(cxSockGetRaddr(endpoint->sock)) : nullptr;
}

uint16_t sipUDPGetRport(SipUDP* endpoint) {
    return endpoint && endpoint->sock ? cxSockAddrGetPort(cxSockGetRaddr(endpoint->sock)) : 0;
}

uint16_t sipUDPGetLport(SipUDP* endpoint) {
    // The port comes from the socket itself through getsockname, read as an IPv4 sockaddr_in.
    if (!endpoint || !endpoint->sock || endpoint->sock->fd < 0) return 0;
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (getsockname(endpoint->sock->fd, reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
    return ntohs(local.sin_port);
}

void sipUDPFree(SipUDP* endpoint) {
    if (!endpoint) return;
    // The socket is unregistered before it is freed, so the dispatcher stops calling udpReader
    // with it.
    if (endpoint->reg) sipLibUnregister(endpoint->sock);
    delete endpoint->reg;
    cxSockFree(endpoint->sock);
    delete endpoint;
}
