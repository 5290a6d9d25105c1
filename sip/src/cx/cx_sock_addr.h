// IPv4 socket addresses with their dotted text and port, recycled through a process-wide pool.
#pragma once

#include <cstdint>
#include <netinet/in.h>

struct CxSockAddr {
    char text[32] = "";         // dotted-decimal form, NUL-terminated (at most 15 characters)
    uint16_t port = 0;          // host byte order
    sockaddr_in sockaddr{};     // family, port and address in network byte order
    CxSockAddr* next = nullptr; // link while the record sits in the pool
    bool pooled = false;        // true while the record sits in the pool
};

// An address for host and port. A null host is the wildcard address, a dotted IPv4 host is taken as
// it stands, any other host is resolved by name (its first IPv4 address). Null when resolution fails
// ("<cxSockAddrNew>: Invalid addr." at level 1) or allocation fails. The record comes from the pool
// when the pool holds one.
CxSockAddr* cxSockAddrNew(const char* host, uint16_t port);
// An address holding a system socket address (as returned by accept or recvfrom), or null.
CxSockAddr* cxSockAddrNewFromSockaddr(const sockaddr_in& sockaddr);
// Puts a into the pool: 0, or -1 for null or for a record already in the pool.
int cxSockAddrFree(CxSockAddr* a);
// A copy of a (from the pool first), or null for null.
CxSockAddr* cxSockAddrDup(const CxSockAddr* a);
// The dotted text, or null for null.
const char* cxSockAddrGetAddr(const CxSockAddr* a);
// The port in host byte order, or 0 for null.
uint16_t cxSockAddrGetPort(const CxSockAddr* a);

// Number of records waiting in the pool.
int cxSockAddrPoolCount();
// Gives every pooled record back to the heap; the socket layer calls it when it is finally cleaned.
void cxSockAddrPoolClear();
