/*
 * Keeps the one Library record of the process: the dispatcher, the listener, both callbacks, the
 * flags and whether the log was started. A non-null event marks the library as running, and every
 * entry point checks it. sipLibInit builds the record in order: socket layer, dispatcher,
 * callbacks, log, optional listener, timer queue. sipLibClean tears it down and resets the record,
 * so sipLibInit can run again. acceptHandler runs on the dispatcher thread, turns each accepted
 * socket into a connection object and reports it to the TCP callback.
 */
#include "transaction/sip_transport.h"

#include "cx/cx_log.h"
#include "cx/cx_log_udp.h"
#include "cx/cx_sock_addr.h"
#include "cx/cx_timer.h"
#include "transaction/sip_tcp.h"
#include "transaction/tcp_conn_table.h"

#include <arpa/inet.h>
#include <cstring>
#include <thread>

namespace {

// Timers the queue makes room for.
constexpr int kTimerSlots = 100;

struct Library {
    CxEvent* event = nullptr;
    CxSock* listener = nullptr;
    SipTCPCallback tcpCallback = nullptr;
    SipUDPCallback udpCallback = nullptr;
    // Stored as given; in this file only the SIP_LIB_TCP_LISTENER bit is read.
    int flags = 0;
    bool logStarted = false;
};

Library g_lib;

// The listener's dispatcher callback: accepts one connection and reports it.
int acceptHandler(CxSock* sock, int, int, void*) {
    // A failed accept is only logged; the listener stays registered for the next connection.
    CxSock* accepted = cxSockAccept(sock);
    if (!accepted) {
        cxLogPrintf(1, "<acceptHandler>: accept failed.\n");
        return 0;
    }
    SipTCP* conn = sipTCPNewAccepted(accepted);
    // sipTCPNewAccepted has already freed the socket when it returns null.
    if (!conn) return 0;
    cxLogPrintf(100, "<acceptHandler>: connection from %s:%u\n", sipTCPGetRaddr(conn), sipTCPGetRport(conn));
    if (g_lib.tcpCallback) g_lib.tcpCallback(conn, SIP_TCP_ACCEPTED, 0, nullptr);
    return 0;
}

// Copies a fixed-size text field, NUL-terminated whatever the record holds.
template <size_t N>
void copyField(char (&to)[N], const char (&from)[N]) {
    // The whole array is copied and its last byte forced to NUL. A 16-byte localAddr with no NUL
    // therefore yields its first 15 characters.
    std::memcpy(to, from, N);
    to[N - 1] = '\0';
}

void startLog(const SipTransportCfg& cfg) {
    // With no sinks, logStarted stays false, so sipLibClean does not call cxLogClean.
    if (cfg.logSinks == 0) return;
    cxLogInit();
    g_lib.logStarted = true;
    cxLogSetLevel(cfg.logLevel);
    if (cfg.logSinks & CX_LOG_STDOUT) cxLogToStdout();
    if (cfg.logSinks & CX_LOG_FILE) {
        char file[sizeof cfg.logFile];
        copyField(file, cfg.logFile);
        cxLogOpenFile(file);
    }
    if (cfg.logSinks & CX_LOG_UDP) {
        char host[sizeof cfg.logHost];
        copyField(host, cfg.logHost);
        cxLogToUdp(host, cfg.logPort);
    }
}

// The listener on localAddr (when it is dotted IPv4, else every address) and port.
CxSock* makeListener(const SipTransportCfg& cfg, int port) {
    char local[sizeof cfg.localAddr];
    copyField(local, cfg.localAddr);
    in_addr parsed{};
    // An empty field, or one that is not dotted IPv4 (a host name, say), gives a null host, so the
    // listener binds every address.
    const char* host = local[0] != '\0' && inet_pton(AF_INET, local, &parsed) == 1 ? local : nullptr;
    CxSockAddr* addr = cxSockAddrNew(host, static_cast<uint16_t>(port));
    CxSock* listener = addr ? cxSockNew(CX_SOCK_SERVER, addr) : nullptr;
    if (addr) cxSockAddrFree(addr);
    if (!listener) {
        cxLogPrintf(1, "<sipLibInit>:TCP listener on port %d cannot be made.\n", port);
        return nullptr;
    }
    if (cxEventRegister(g_lib.event, listener, CX_EVENT_READ, acceptHandler, nullptr) != 0) {
        cxLogPrintf(1, "<sipLibInit>:TCP listener cannot be registered.\n");
        cxSockFree(listener);
        return nullptr;
    }
    return listener;
}

} // namespace

int sipLibInit(int flags, SipTCPCallback tcpCallback, SipUDPCallback udpCallback, SipTransportCfg cfg) {
    // The 5060 fallback applies only to the listener; cfg itself is left unchanged.
    const int port = cfg.port != 0 ? cfg.port : SIP_DEFAULT_PORT;
    cxLogPrintf(2, "<sipLibInit>:TCP port=%d\n", port);
    if (!tcpCallback || !udpCallback) {
        cxLogPrintf(1, "<sipLibInit>:TCP or UDP Callback function NULL! \n");
        return -1;
    }
    // A second start is refused before anything is created, so the running library is left
    // untouched.
    if (g_lib.event) {
        cxLogPrintf(1, "<sipLibInit>:library already running.\n");
        return -1;
    }
    cxSockLibInit();
    g_lib.event = cxEventNew();
    if (!g_lib.event) {
        // Undoes cxSockLibInit when no dispatcher can be made, leaving the record unchanged.
        cxSockLibClean();
        return -1;
    }
    g_lib.tcpCallback = tcpCallback;
    g_lib.udpCallback = udpCallback;
    g_lib.flags = flags;
    // The log first, so a listener that cannot be made is reported.
    startLog(cfg);
    // A failed listener leaves g_lib.listener null and the start still returns 0.
    if (flags & SIP_LIB_TCP_LISTENER) g_lib.listener = makeListener(cfg, port);
    cxTimerInit(kTimerSlots);
    cxEventServeTimers(g_lib.event, 1);
    return 0;
}

int sipLibClean() {
    if (!g_lib.event) return 0;
    if (g_lib.listener) {
        sipLibUnregister(g_lib.listener);
        cxSockFree(g_lib.listener);
    }
    // Connections are freed while the dispatcher still exists. sipLibUnregister needs g_lib.event
    // to take each socket out before cxEventFree runs.
    tcpConnTableReset();
    sipTCPFreeAll();
    cxEventFree(g_lib.event);
    cxSockLibClean();
    cxTimerClean();
    // Read before the reset below clears it.
    const bool logStarted = g_lib.logStarted;
    // Resetting makes event null, so later calls return -1 and sipLibInit may run again.
    g_lib = Library{};
    if (logStarted) cxLogClean();
    return 0;
}

int sipEvtDispatch(int timeoutMs) {
    return g_lib.event ? cxEventDispatch(g_lib.event, timeoutMs) : -1;
}

int sipEvtSetLock(CxMutex* lock) {
    if (!g_lib.event) return -1;
    cxEventSetLock(g_lib.event, lock);
    cxTimerSetLock(lock);
    return 0;
}

int sipEvtWake() {
    return g_lib.event ? cxEventWake(g_lib.event) : -1;
}

CxEvent* sipLibGetEvent() {
    return g_lib.event;
}

SipTCPCallback sipLibGetTCPCallback() {
    return g_lib.tcpCallback;
}

SipUDPCallback sipLibGetUDPCallback() {
    return g_lib.udpCallback;
}

CxSock* sipLibGetListener() {
    return g_lib.listener;
}

int sipLibUnregister(CxSock* sock) {
    if (!g_lib.event || !sock) return -1;
    int result = cxEventUnregister(g_lib.event, sock);
    // A wake is sent only when some other thread is inside the dispatcher's wait; the calling
    // thread cannot be waiting while it runs this.
    std::thread::id waiting = g_lib.event->dispatcher.load();
    if (result == 0 && waiting != std::thread::id() && waiting != std::this_thread::get_id())
        cxEventWake(g_lib.event);
    return result;
}
