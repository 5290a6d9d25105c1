// TcpConnTable: the TCP connections shared by all transactions, one counted entry per connection.
// Not locked: every caller runs under the stack lock.
#pragma once

#include "transaction/sip_tcp.h"

#include <cstdint>

constexpr int TCP_CONN_TABLE_SIZE = 256;

// Free when it has no connection and a count of 0; a reset entry has no connection, address all
// ones, port 0, count 0, incoming 0.
struct TcpConn {
    SipTCP* conn;
    uint32_t addr; // IPv4 address, network byte order
    uint16_t port;
    int refCount;
    int incoming; // 1 when the connection was accepted, 0 when the table opened it
};

// The entry holding conn gets one more reference; otherwise a free entry takes {conn, addr, port,
// 1, incoming 1}. Null when conn is null or the table is full.
TcpConn* tcpConnGetIncoming(SipTCP* conn, uint32_t addr, uint16_t port);
// The first entry with a connection to addr and port gets one more reference; otherwise a free entry
// gets a new outgoing connection (count 1, incoming 0) and connects it, blocking. An entry whose
// connect failed keeps no connection, so sends through it fail. Null when the table is full.
TcpConn* tcpConnGetOutgoing(uint32_t addr, uint16_t port);
// One reference less (never below 0); at 0 the entry drops its connection (freeing it when the table
// opened it) and is reset. Null is accepted.
void tcpConnRelease(TcpConn* entry);
// The peer closed conn: the entry holding it drops it (freeing it when the table opened it) and
// keeps its count until the last release; 1. 0 when no entry holds conn.
int tcpConnClosed(SipTCP* conn);
// Resets every entry without freeing anything (the library stop frees the connections itself).
void tcpConnTableReset();
// The entry of index i (0 to TCP_CONN_TABLE_SIZE - 1), for inspection; null outside.
const TcpConn* tcpConnAt(int i);
