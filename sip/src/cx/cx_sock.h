// Blocking IPv4 sockets of four kinds, and the counted start and clean of the socket layer.
#pragma once

#include "cx/cx_sock_addr.h"

#include <cstddef>

enum CxSockKind {
    CX_SOCK_UDP = 1,
    CX_SOCK_SERVER = 2,   // listening stream socket
    CX_SOCK_CLIENT = 3,   // outgoing stream socket
    CX_SOCK_ACCEPTED = 4, // stream socket returned by cxSockAccept
};

struct CxSock {
    int fd = -1; // -1 when none; first field, the event dispatcher reads it
    int kind = 0;
    CxSockAddr* laddr = nullptr; // owned copy of the local address given at construction, or null
    CxSockAddr* raddr = nullptr; // owned copy of the last peer, or null
};

// Counted start of the socket layer; 0.
int cxSockLibInit();
// Counted clean; the call that brings the count to zero gives the address pool back to the heap. 0.
int cxSockLibClean();

// A socket of kind (CX_SOCK_UDP .. CX_SOCK_ACCEPTED) with a copy of laddr. A UDP socket is bound to
// laddr when laddr is given; a server socket needs laddr and is bound and listening (backlog 5); a
// client socket is never bound; an accepted socket gets its handle through cxSockSetFd. Null on failure
// (logged at level 1).
CxSock* cxSockNew(int kind, const CxSockAddr* laddr);
// Closes the handle and releases both addresses. 0, or -1 for null.
int cxSockFree(CxSock* s);
// Waits for and accepts one connection on a server socket: a CX_SOCK_ACCEPTED socket whose raddr is
// the peer, or null.
CxSock* cxSockAccept(CxSock* s);
// Connects a client socket to addr (blocking); raddr becomes a copy of addr. 0 or -1.
int cxSockConnect(CxSock* s, const CxSockAddr* addr);
// Sends all length bytes on a connected stream socket: length, or -1.
int cxSockSend(CxSock* s, const void* data, int length);
// Reads up to length bytes from a connected stream socket, waiting at most timeoutMs for each part
// (for ever when timeoutMs is negative). The number read (short when the peer closed), -2 on a
// time-out, -1 on failure.
int cxSockRecv(CxSock* s, void* buffer, int length, int timeoutMs);
// One datagram to addr: the bytes sent, or -1.
int cxSockSendTo(CxSock* s, const void* data, int length, const CxSockAddr* addr);
// One datagram; raddr becomes its sender. The length, or -1.
int cxSockRecvFrom(CxSock* s, void* buffer, int size);
// The last peer (lent), or null.
CxSockAddr* cxSockGetRaddr(CxSock* s);
// Replaces raddr by a copy of a. 0, or -1 for a null socket.
int cxSockSetRaddr(CxSock* s, const CxSockAddr* a);
// Gives the socket its system handle. 0, or -1 for a null socket.
int cxSockSetFd(CxSock* s, int handle);
