// Where a message goes: the next hop of a request and the destination of a response, worked out
// without sending anything.
#pragma once

#include "message/sip_req.h"
#include "message/sip_rsp.h"
#include "transaction/sip_tx.h"

#include <cstdint>
#include <string>

struct SipHop {
    std::string host;
    uint16_t port = 0;
    bool usable = false;   // no transport parameter, or one of "udp" and "tcp"
    bool wantsTcp = false; // transport=tcp (requests), or a TCP top Via (responses)
};

// The first of these candidates that parses as a SIP URL with a host: tx's proxy URL when its profile
// uses the proxy; the first Route URL when it is a loose router (skipped when routeHint is given);
// the Request-URI. A strict router's request was rewritten to carry that router as its Request-URI,
// so it goes there. Its port is the URL's port, or 5060. 0 with hop filled, or -1 when no candidate
// gives a host.
int sipTxNextHop(SipReq* request, SipReq* routeHint, const SipTx* tx, SipHop* hop);
// The destination of a response by its top Via: maddr, else received, else the sent-by host; the
// sent-by port or 5060; wantsTcp for a TCP Via. -1 without a top Via, for a transport other than UDP
// and TCP, or a sent-by without host.
int sipTxRspDestination(SipRsp* response, SipHop* hop);
// What a Route URL text names: 1 a loose router (an "lr" parameter, any letter case), 0 a strict
// router, -1 a text that is not a SIP URL.
int sipTxRouteKind(const char* url);
// The IPv4 address of host in network byte order (dotted text, or a name resolved), or all ones when
// it cannot be had.
uint32_t sipTxHostAddr(const std::string& host);
