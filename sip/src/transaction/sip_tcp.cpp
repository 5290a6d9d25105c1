/*
 * Makes, connects, registers and frees TCP connection objects. Every object made here is put in a
 * process-wide set under a mutex, so sipTCPFreeAll can close the ones still alive when the library
 * stops. An accepted connection is registered for reading as soon as it is made, with origin 1. An
 * outgoing one is registered only after a successful connect, and only when a TCP callback is set,
 * with origin 0. sipTCPFree takes the object out of the set before it unregisters the socket and
 * frees the record, the socket and the object.
 */
#include "transaction/sip_tcp.h"

#include "cx/cx_log.h"
#include "cx/cx_sock_addr.h"

#include <cstring>
#include <mutex>
#include <new>
#include <set>

namespace {

// Every connection alive, so the library's stop can close the ones nobody else frees (accepted
// connections whose peer never closed them).
std::mutex g_liveLock;
std::set<SipTCP*> g_live;

// Returns conn so each constructor can end with it. Insertion happens only once the object is
// fully made, so a failed creation never leaves a pointer in the set.
SipTCP* track(SipTCP* conn) {
    std::lock_guard<std::mutex> hold(g_liveLock);
    g_live.insert(conn);
    return conn;
}

// Registers conn for reading with its registration record. 0, or -1.
int registerReader(SipTCP* conn, int origin) {
    CxEvent* event = sipLibGetEvent();
    if (!event) return -1;
    // This record is the userData the reader receives. Its origin decides whether a close is
    // reported as SIP_TCP_CLIENT_CLOSED (0) or SIP_TCP_SERVER_CLOSED (1).
    conn->reg = new (std::nothrow) SipTransportReg{conn, nullptr, origin};
    if (!conn->reg) return -1;
    // On failure reg goes back to null, so sipTCPFree later skips unregistering a socket the
    // dispatcher never saw.
    if (cxEventRegister(event, conn->sock, CX_EVENT_READ, sipTCPReader, conn->reg) != 0) {
        delete conn->reg;
        conn->reg = nullptr;
        return -1;
    }
    return 0;
}

template <typename Msg, typename Print>
int sendMessage(SipTCP* conn, Msg* msg, Print print) {
    // A missing connection or socket gives 0 here, unlike sipTCPSendTxt's -1. A null message, or a
    // print that yields no text, gives -1.
    if (!conn || !conn->sock) return 0;
    const char* text = msg ? print(msg) : nullptr;
    if (!text) return -1;
    return cxSockSend(conn->sock, text, static_cast<int>(std::strlen(text)));
}

} // namespace

SipTCP* sipTCPNew() {
    CxSock* sock = cxSockNew(CX_SOCK_CLIENT, nullptr);
    if (!sock) return nullptr;
    auto* conn = new (std::nothrow) SipTCP{sock, nullptr};
    if (!conn) {
        cxSockFree(sock);
        return nullptr;
    }
    return track(conn);
}

SipTCP* sipTCPNewAccepted(CxSock* sock) {
    if (!sock) return nullptr;
    auto* conn = new (std::nothrow) SipTCP{sock, nullptr};
    if (!conn) {
        cxSockFree(sock);
        return nullptr;
    }
    // On failure the accepted socket is freed here, so the caller must not free it again.
    if (registerReader(conn, 1) != 0) {
        cxLogPrintf(1, "<sipTCPNewAccepted>: the connection cannot be registered, closed.\n");
        cxSockFree(sock);
        delete conn;
        return nullptr;
    }
    return track(conn);
}

int sipTCPConnect(SipTCP* conn, const char* host, uint16_t port) {
    if (!conn || !conn->sock || !host || port == 0) return -1;
    CxSockAddr* addr = cxSockAddrNew(host, port);
    if (!addr) return -1;
    int result = cxSockConnect(conn->sock, addr);
    cxSockAddrFree(addr);
    if (result != 0) {
        cxLogPrintf(1, "<sipTCPConnect>: connect to %s:%u failed.\n", host, port);
        return -1;
    }
    // A failed registration is only logged and the result stays 0. reg stays null, so the
    // connection is never read.
    if (sipLibGetTCPCallback() && registerReader(conn, 0) != 0)
        cxLogPrintf(1, "<sipTCPConnect>: the connection cannot be registered.\n");
    return 0;
}

int sipTCPSendTxt(SipTCP* conn, const char* text) {
    // Null text is checked first, so null text on a null connection still gives 0.
    if (!text) return 0;
    if (!conn || !conn->sock) return -1;
    return cxSockSend(conn->sock, text, static_cast<int>(std::strlen(text)));
}

int sipTCPSendReq(SipTCP* conn, SipReq* request) {
    return sendMessage(conn, request, sipReqPrint);
}

int sipTCPSendRsp(SipTCP* conn, SipRsp* response) {
    return sendMessage(conn, response, sipRspPrint);
}

const char* sipTCPGetRaddr(SipTCP* conn) {
    return conn && conn->sock ? cxSockAddrGetAddr(cxSockGetRaddr(conn->sock)) : nullptr;
}

uint16_t sipTCPGetRport(SipTCP* conn) {
    return conn && conn->sock ? cxSockAddrGetPort(cxSockGetRaddr(conn->sock)) : 0;
}

void sipTCPFree(SipTCP* conn) {
    if (!conn) return;
    {
        std::lock_guard<std::mutex> hold(g_liveLock);
        g_live.erase(conn);
    }
    // The socket leaves the dispatcher before its registration record is deleted, because the
    // dispatcher hands that record to the reader as userData.
    if (conn->reg) sipLibUnregister(conn->sock);
    delete conn->reg;
    cxSockFree(conn->sock);
    delete conn;
}

void sipTCPServerFree(SipTCP* conn) {
    sipTCPFree(conn);
}

void sipTCPFreeAll() {
    std::set<SipTCP*> live;
    {
        std::lock_guard<std::mutex> hold(g_liveLock);
        // The set is swapped out under the lock and freed outside it, because sipTCPFree takes the
        // same lock for its own erase.
        live.swap(g_live);
    }
    for (SipTCP* conn : live)
        sipTCPFree(conn);
}
