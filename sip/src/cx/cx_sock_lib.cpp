#include "cx/cx_sock.h"

#include <mutex>

// POSIX sockets need no library start; the counter only decides when the address pool is emptied.
namespace {
std::mutex g_libLock;
int g_initCount = 0; // guarded by g_libLock
} // namespace

int cxSockLibInit() {
    std::lock_guard<std::mutex> hold(g_libLock);
    // Records released while the layer was down go back to the heap rather than being forgotten.
    if (g_initCount++ == 0) cxSockAddrPoolClear();
    return 0;
}

int cxSockLibClean() {
    std::lock_guard<std::mutex> hold(g_libLock);
    if (g_initCount == 0) return 0;
    if (--g_initCount == 0) cxSockAddrPoolClear();
    return 0;
}
