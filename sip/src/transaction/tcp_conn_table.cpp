/*
 * Keeps a fixed table of TCP connections shared by transactions; every entry is set to kReset on
 * first use. Incoming lookups share an entry by connection, outgoing lookups by address and port,
 * and each lookup counts one more reference. tcpConnRelease drops the connection and resets the
 * entry when the count reaches 0. tcpConnClosed removes only the connection, so a closed entry
 * keeps its count and stays taken until the last release.
 */
#include "transaction/tcp_conn_table.h"

#include "cx/cx_log.h"

#include <arpa/inet.h>

namespace {

constexpr TcpConn kReset{nullptr, 0xffffffffu, 0, 0, 0};

TcpConn g_table[TCP_CONN_TABLE_SIZE] = {};
bool g_initialised = false;

void initialise() {
    if (g_initialised) return;
    for (TcpConn& entry : g_table)
        entry = kReset;
    g_initialised = true;
}

TcpConn* freeEntry() {
    initialise();
    for (TcpConn& entry : g_table)
        if (!entry.conn && entry.refCount == 0) return &entry;
    cxLogPrintf(1, "<tcpConnTable>: table full.\n");
    return nullptr;
}

// Drops the entry's connection, freeing it when the table opened it.
void dropConnection(TcpConn* entry) {
    // An accepted connection (incoming 1) is dropped from the entry but not freed here.
    if (entry->conn && entry->incoming == 0) sipTCPFree(entry->conn);
    entry->conn = nullptr;
}

} // namespace

TcpConn* tcpConnGetIncoming(SipTCP* conn, uint32_t addr, uint16_t port) {
    if (!conn) return nullptr;
    initialise();
    for (TcpConn& entry : g_table) {
        if (entry.conn == conn) {
            ++entry.refCount;
            return &entry;
        }
    }
    TcpConn* entry = freeEntry();
    if (entry) *entry = TcpConn{conn, addr, port, 1, 1};
    return entry;
}

TcpConn* tcpConnGetOutgoing(uint32_t addr, uint16_t port) {
    initialise();
    for (TcpConn& entry : g_table) {
        // An entry whose connect failed has no connection and never matches, so each later lookup
        // for that peer takes a new entry.
        if (entry.conn && entry.addr == addr && entry.port == port) {
            ++entry.refCount;
            return &entry;
        }
    }
    TcpConn* entry = freeEntry();
    if (!entry) return nullptr;
    *entry = kReset;
    entry->conn = sipTCPNew();
    entry->refCount = 1;
    entry->addr = addr;
    entry->port = port;
    char dotted[INET_ADDRSTRLEN] = "";
    // addr is already in network byte order, so it is used as s_addr directly.
    in_addr in{addr};
    inet_ntop(AF_INET, &in, dotted, sizeof dotted);
    if (entry->conn && sipTCPConnect(entry->conn, dotted, port) != 0) {
        // Nothing can be sent through a connection that never connected.
        sipTCPFree(entry->conn);
        entry->conn = nullptr;
    }
    return entry;
}

void tcpConnRelease(TcpConn* entry) {
    if (!entry) return;
    if (entry->refCount > 0) --entry->refCount;
    if (entry->refCount > 0) return;
    dropConnection(entry);
    *entry = kReset;
}

int tcpConnClosed(SipTCP* conn) {
    if (!conn) return 0;
    initialise();
    for (TcpConn& entry : g_table) {
        if (entry.conn == conn) {
            dropConnection(&entry);
            return 1;
        }
    }
    return 0;
}

void tcpConnTableReset() {
    // Clearing the flag makes initialise overwrite every entry with kReset.
    g_initialised = false;
    initialise();
}

const TcpConn* tcpConnAt(int i) {
    if (i < 0 || i >= TCP_CONN_TABLE_SIZE) return nullptr;
    initialise();
    return &g_table[i];
}
