#include "cx/cx_log_udp.h"

#include "cx/cx_log.h"
#include "cx/cx_sock.h"

#include <mutex>

namespace {

// Switching on and off is serialised here; the writer only runs under the log lock, between the
// installation and the removal of the writer, so it sees the socket and target set before it.
std::mutex g_switchLock;
CxSock* g_socket = nullptr;
CxSockAddr* g_target = nullptr;

void sendLine(const char* line, int length) {
    cxSockSendTo(g_socket, line, length + 1, g_target); // failures are ignored
}

} // namespace

int cxLogToUdp(const char* host, uint16_t port) {
    std::lock_guard<std::mutex> hold(g_switchLock);
    if (g_socket) return -1;
    cxSockLibInit();
    CxSock* socket = cxSockNew(CX_SOCK_UDP, nullptr);
    CxSockAddr* target = socket ? cxSockAddrNew(host, port) : nullptr;
    if (target) {
        g_socket = socket;
        g_target = target;
        if (cxLogSetUdpWriter(sendLine) == 0) return 0;
        g_socket = nullptr;
        g_target = nullptr;
    }
    cxSockFree(socket);
    cxSockAddrFree(target);
    cxSockLibClean();
    return -1;
}

int cxLogStopUdp() {
    std::lock_guard<std::mutex> hold(g_switchLock);
    if (!g_socket) return 0;
    cxLogSetUdpWriter(nullptr); // after this no line reaches the writer
    cxSockFree(g_socket);
    cxSockAddrFree(g_target);
    g_socket = nullptr;
    g_target = nullptr;
    cxSockLibClean();
    return 0;
}
