/*
 * Blocking IPv4 sockets over POSIX calls; each record holds its descriptor, its kind and owned
 * local and peer addresses taken from the address pool. Every wait goes through waitFd, which
 * polls one descriptor and retries after signals against a fixed deadline. Stream sends and
 * receives loop until the full length has moved, while the UDP calls move one datagram each.
 * Connects and datagram receives replace raddr with a fresh record and free the old one.
 */
#include "cx/cx_sock.h"

#include "cx/cx_log.h"

#include <cerrno>
#include <chrono>
#include <new>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Waits until fd has one of events, at most timeoutMs (for ever when negative). 1 ready, 0 time-out,
// -1 failure. A signal does not end the wait early.
int waitFd(int fd, short events, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so a retry after EINTR waits only for what is left; a negative
    // timeout leaves it unused.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) {
            // Rounding up keeps the wait from ending early: 0.3 ms left polls for 1 ms, not 0;
            // past the deadline the poll is 0 and returns at once.
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        pollfd p{fd, events, 0};
        int n = poll(&p, 1, wait);
        if (n >= 0) return n > 0 ? 1 : 0;
        if (errno != EINTR) return -1;
    }
}

// Only connected stream kinds with a live descriptor qualify; UDP and listening sockets are
// refused for send and receive.
bool isStream(const CxSock* s) {
    return s && s->fd >= 0 && (s->kind == CX_SOCK_CLIENT || s->kind == CX_SOCK_ACCEPTED);
}

// Freeing the half-built record closes any descriptor already opened and returns its addresses to
// the pool.
CxSock* failNew(CxSock* s, const char* message) {
    cxLogPrintf(1, "%s", message);
    cxSockFree(s);
    return nullptr;
}

} // namespace

CxSock* cxSockNew(int kind, const CxSockAddr* laddr) {
    if (kind < CX_SOCK_UDP || kind > CX_SOCK_ACCEPTED) return nullptr;
    auto* s = new (std::nothrow) CxSock;
    if (!s) return nullptr;
    s->kind = kind;
    if (laddr && !(s->laddr = cxSockAddrDup(laddr))) return failNew(s, "<cxSockNew>: out of memory.\n");
    // An accepted socket gets no descriptor here; cxSockAccept assigns the one accept4 returned.
    if (kind == CX_SOCK_ACCEPTED) return s;
    if (kind == CX_SOCK_SERVER && !laddr) return failNew(s, "<cxSockNew>: CX_SOCK_SERVER needs $laddr.\n");

    // SOCK_CLOEXEC keeps the descriptor out of child processes started with exec.
    s->fd = socket(AF_INET, (kind == CX_SOCK_UDP ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
    if (s->fd < 0) return failNew(s, "<cxSockNew>: socket() error.\n");
    cxLogPrintf(100, "<cxSockNew>: socket = %d\n", s->fd);

    const auto* local = laddr ? reinterpret_cast<const sockaddr*>(&laddr->sockaddr) : nullptr;
    if (kind == CX_SOCK_UDP && local && bind(s->fd, local, sizeof laddr->sockaddr) != 0)
        return failNew(s, "<cxSockNew>: bind() error.\n");
    if (kind == CX_SOCK_SERVER) {
        // SO_REUSEADDR lets the server bind its port again while old connections on it are still
        // in TIME_WAIT.
        int on = 1;
        if (setsockopt(s->fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
            return failNew(s, "<cxSockNew>: setsockopt() error.\n");
        if (bind(s->fd, local, sizeof laddr->sockaddr) != 0)
            return failNew(s, "<cxSockNew>: bind() error.\n");
        if (listen(s->fd, 5) != 0) return failNew(s, "<cxSockNew>: listen() error.\n");
    }
    return s;
}

int cxSockFree(CxSock* s) {
    if (!s) return -1;
    if (s->fd >= 0) close(s->fd);
    if (s->laddr) cxSockAddrFree(s->laddr);
    if (s->raddr) cxSockAddrFree(s->raddr);
    delete s;
    return 0;
}

CxSock* cxSockAccept(CxSock* s) {
    if (!s || s->kind != CX_SOCK_SERVER || s->fd < 0) return nullptr;
    if (waitFd(s->fd, POLLIN, -1) != 1) return nullptr;
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    int fd = accept4(s->fd, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
    if (fd < 0) {
        cxLogPrintf(1, "<cxSockAccept>: accept() error.\n");
        return nullptr;
    }
    CxSock* accepted = cxSockNew(CX_SOCK_ACCEPTED, nullptr);
    if (accepted) accepted->fd = fd;
    // Once the record exists it owns fd and cxSockFree closes it; only when the record could not
    // be made is fd closed here.
    if (!accepted || !(accepted->raddr = cxSockAddrNewFromSockaddr(peer))) {
        if (!accepted) close(fd);
        cxSockFree(accepted);
        return nullptr;
    }
    return accepted;
}

int cxSockConnect(CxSock* s, const CxSockAddr* addr) {
    if (!s || s->kind != CX_SOCK_CLIENT || s->fd < 0 || !addr) return -1;
    if (connect(s->fd, reinterpret_cast<const sockaddr*>(&addr->sockaddr), sizeof addr->sockaddr) != 0) {
        // An interrupted or in-progress connect goes on in the background, so the code waits for
        // the descriptor to become ready.
        if (errno != EINPROGRESS && errno != EINTR) return -1;
        if (waitFd(s->fd, POLLIN | POLLOUT, -1) != 1) return -1;
        int pending = 0;
        socklen_t size = sizeof pending;
        if (getsockopt(s->fd, SOL_SOCKET, SO_ERROR, &pending, &size) != 0) return -1;
    }
    return cxSockSetRaddr(s, addr);
}

int cxSockSend(CxSock* s, const void* data, int length) {
    if (!isStream(s) || !data || length < 0) return -1;
    const char* at = static_cast<const char*>(data);
    // send may take only part of the buffer, so the rest is resent: 1000 bytes may leave as 600
    // and then 400.
    for (int sent = 0; sent < length;) {
        if (waitFd(s->fd, POLLOUT, -1) != 1) return -1;
        // MSG_NOSIGNAL: a peer that went away is a failed send, not a signal that ends the process.
        ssize_t n = send(s->fd, at + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        sent += static_cast<int>(n);
    }
    return length;
}

int cxSockRecv(CxSock* s, void* buffer, int length, int timeoutMs) {
    if (!isStream(s) || !buffer || length < 0) return -1;
    char* at = static_cast<char*>(buffer);
    int got = 0;
    // Each pass waits afresh for up to timeoutMs, so the total wait can exceed it when data
    // trickles in.
    while (got < length) {
        int ready = waitFd(s->fd, POLLIN, timeoutMs);
        if (ready < 0) return -1;
        // A time-out returns -2 even when some bytes were already read into buffer.
        if (ready == 0) return -2;
        ssize_t n = recv(s->fd, at + got, static_cast<size_t>(length - got), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        // Zero from recv means the peer closed; the count read so far is returned.
        if (n == 0) break;
        got += static_cast<int>(n);
    }
    return got;
}

int cxSockSendTo(CxSock* s, const void* data, int length, const CxSockAddr* addr) {
    if (!s || s->kind != CX_SOCK_UDP || s->fd < 0 || !data || length < 0 || !addr) return -1;
    ssize_t n = sendto(s->fd, data, static_cast<size_t>(length), 0,
                       reinterpret_cast<const sockaddr*>(&addr->sockaddr), sizeof addr->sockaddr);
    return n < 0 ? -1 : static_cast<int>(n);
}

int cxSockRecvFrom(CxSock* s, void* buffer, int size) {
    if (!s || s->kind != CX_SOCK_UDP || s->fd < 0 || !buffer || size < 0) return -1;
    sockaddr_in peer{};
    socklen_t peerSize = sizeof peer;
    ssize_t n =
        recvfrom(s->fd, buffer, static_cast<size_t>(size), 0, reinterpret_cast<sockaddr*>(&peer), &peerSize);
    if (n < 0) return -1;
    // The sender is stored only when a record can be had; otherwise raddr keeps its previous
    // value.
    if (CxSockAddr* from = cxSockAddrNewFromSockaddr(peer)) {
        if (s->raddr) cxSockAddrFree(s->raddr);
        s->raddr = from;
    }
    return static_cast<int>(n);
}

CxSockAddr* cxSockGetRaddr(CxSock* s) {
    return s ? s->raddr : nullptr;
}

int cxSockSetRaddr(CxSock* s, const CxSockAddr* a) {
    if (!s) return -1;
    // Copying null yields null, so a null a clears raddr; the old record is released only after
    // the copy succeeds.
    CxSockAddr* copy = cxSockAddrDup(a);
    if (a && !copy) return -1;
    if (s->raddr) cxSockAddrFree(s->raddr);
    s->raddr = copy;
    return 0;
}

int cxSockSetFd(CxSock* s, int handle) {
    if (!s) return -1;
    s->fd = handle;
    return 0;
}
