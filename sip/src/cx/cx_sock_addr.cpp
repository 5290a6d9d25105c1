/*
 * Builds IPv4 address records from a host name, from dotted text or from a system address, keeping
 * the text and the host-order port beside the sockaddr. Released records go onto a locked last-in,
 * first-out list and are reused by later allocations; cxSockAddrPoolClear empties that list back
 * to the heap.
 */
#include "cx/cx_sock_addr.h"

#include "cx/cx_log.h"

#include <arpa/inet.h>
#include <cstring>
#include <mutex>
#include <netdb.h>
#include <new>
#include <sys/socket.h>

namespace {

// Several threads make and release addresses; the pool is guarded by its own lock (a leaf).
std::mutex g_poolLock;
// Records are linked through next, and g_pooled counts them for cxSockAddrPoolCount.
CxSockAddr* g_pool = nullptr; // last in, first out
int g_pooled = 0;

CxSockAddr* take() {
    {
        std::lock_guard<std::mutex> hold(g_poolLock);
        if (g_pool) {
            CxSockAddr* a = g_pool;
            // Pops the head, then resets it to defaults, which clears pooled and next so that a
            // later free is accepted.
            g_pool = a->next;
            --g_pooled;
            *a = CxSockAddr{};
            return a;
        }
    }
    return new (std::nothrow) CxSockAddr;
}

bool resolve(const char* host, in_addr* out) {
    if (!host) {
        out->s_addr = htonl(INADDR_ANY);
        return true;
    }
    if (inet_pton(AF_INET, host, out) == 1) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // The first IPv4 result wins; a failed lookup or an empty list gives false.
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
    *out = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

void fill(CxSockAddr* a, const sockaddr_in& sockaddr) {
    a->sockaddr = sockaddr;
    a->port = ntohs(sockaddr.sin_port);
    inet_ntop(AF_INET, &sockaddr.sin_addr, a->text, sizeof a->text);
}

} // namespace

CxSockAddr* cxSockAddrNew(const char* host, uint16_t port) {
    CxSockAddr* a = take();
    if (!a) return nullptr;
    in_addr address{};
    if (!resolve(host, &address)) {
        cxLogPrintf(1, "<cxSockAddrNew>: Invalid addr.");
        cxSockAddrFree(a);
        return nullptr;
    }
    sockaddr_in sockaddr{};
    sockaddr.sin_family = AF_INET;
    sockaddr.sin_port = htons(port);
    sockaddr.sin_addr = address;
    fill(a, sockaddr);
    return a;
}

CxSockAddr* cxSockAddrNewFromSockaddr(const sockaddr_in& sockaddr) {
    CxSockAddr* a = take();
    if (a) fill(a, sockaddr);
    return a;
}

int cxSockAddrFree(CxSockAddr* a) {
    if (!a) return -1;
    std::lock_guard<std::mutex> hold(g_poolLock);
    // The pooled flag rejects a second free of the same record, which would otherwise link it into
    // the list twice.
    if (a->pooled) return -1;
    a->pooled = true;
    a->next = g_pool;
    g_pool = a;
    ++g_pooled;
    return 0;
}

CxSockAddr* cxSockAddrDup(const CxSockAddr* a) {
    if (!a) return nullptr;
    CxSockAddr* copy = take();
    if (!copy) return nullptr;
    // Only the address fields are copied; next and pooled stay as take reset them.
    std::memcpy(copy->text, a->text, sizeof a->text);
    copy->port = a->port;
    copy->sockaddr = a->sockaddr;
    return copy;
}

const char* cxSockAddrGetAddr(const CxSockAddr* a) {
    return a ? a->text : nullptr;
}

uint16_t cxSockAddrGetPort(const CxSockAddr* a) {
    return a ? a->port : 0;
}

int cxSockAddrPoolCount() {
    std::lock_guard<std::mutex> hold(g_poolLock);
    return g_pooled;
}

void cxSockAddrPoolClear() {
    CxSockAddr* list = nullptr;
    {
        // The list is detached under the lock and deleted after it, so other threads are not held
        // up.
        std::lock_guard<std::mutex> hold(g_poolLock);
        list = g_pool;
        g_pool = nullptr;
        g_pooled = 0;
    }
    while (list) {
        CxSockAddr* next = list->next;
        delete list;
        list = next;
    }
}
