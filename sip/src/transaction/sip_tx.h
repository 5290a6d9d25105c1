// The transaction record, as far as sending needs it, and the outbound proxy profile it carries.
// The transaction library owns these records; sending only reads them and sets the transport and
// the connection-table entry.
#pragma once

#include "message/sip_req.h"
#include "message/sip_rsp.h"
#include "transaction/tcp_conn_table.h"

#include <cstdint>

// Transport of a transaction.
enum SipTxTransport {
    SIP_TRANSPORT_UDP = 0,
    SIP_TRANSPORT_TCP = 1,
};

struct UserProfile {
    uint16_t useProxy; // not 0: requests go to proxyUrl
    char* proxyUrl;    // owned; "sip:host:port" or "sip:host:port;transport=tcp"
};

constexpr int SIP_TX_TIMER_COUNT = 11; // timers A to K
constexpr int SIP_TX_TIMER_SLOTS = 3;

struct SipTx {
    SipReq* originalReq;   // owned: the request that created the transaction
    SipReq* routeHints[2]; // always null (route hints for the request and for the ACK)
    SipReq* ack;           // owned
    SipRsp* latestRsp;     // owned: client: last response received; server: the response to send
    int method;            // SipMethodType of originalReq
    const char* callId;    // borrowed from originalReq
    char* txid;            // owned: client: the branch of its Via; server: null
    TcpConn* conn;         // one reference held, or null
    int state;
    int type;
    int transport; // SipTxTransport
    uint16_t refCount;
    UserProfile* profile; // owned copy (client transactions), or null
    void* userData;       // not owned
    uint16_t intervals[SIP_TX_TIMER_COUNT];
    int timerIds[SIP_TX_TIMER_SLOTS];
    uint16_t freePending;
};
