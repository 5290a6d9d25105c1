/*
 * Puts a transaction's requests and responses on the wire. SendRequestEx finds the next hop,
 * chooses TCP when the transaction already uses it or the hop asks for it, replaces the top Via
 * with one naming this host, its transport and the branch, and sends. SendResponseEx sends the
 * latest response to its top Via's destination. PrepareRoute rewrites a request for a strict
 * router beforehand. The transaction's transport and conn fields are shared between calls: once
 * holdConnection marks a transaction as TCP, its later requests take the TCP path too.
 */
#include "transaction/sip_send.h"

#include "cx/cx_log.h"
#include "message/sip_route.h"
#include "message/sip_via.h"
#include "transaction/sip_next_hop.h"
#include "transaction/sip_tx_local.h"

#include <string>

namespace {

const char* transportName(const SipTx* tx) {
    if (!tx) return "UNKNOWN";
    if (tx->transport == SIP_TRANSPORT_UDP) return "UDP";
    if (tx->transport == SIP_TRANSPORT_TCP) return "TCP";
    return "UNKNOWN";
}

// Takes a connection-table entry towards host and port for tx when it has none. True when tx then
// has an entry with a connection.
bool holdConnection(SipTx* tx, const SipHop& hop) {
    // Set before the Via is stamped, so FillVia writes "TCP". It stays set even when no connection
    // is had.
    tx->transport = SIP_TRANSPORT_TCP;
    // A connection entry the transaction already holds is reused; none is looked up again.
    if (!tx->conn) tx->conn = tcpConnGetOutgoing(sipTxHostAddr(hop.host), hop.port);
    return tx->conn && tx->conn->conn;
}

// The request's top Via replaced by this host's.
void restampVia(SipReq* request, SipTx* tx) {
    // Deleting before adding means a request sent twice carries one Via of this host at the top,
    // not one per send.
    sipReqDelViaHdrTop(request);
    FillVia(request, tx);
}

} // namespace

int SendRequestEx(SipReq* request, SipReq* routeHint, SipTx* tx) {
    if (!request || !tx) return -1;
    SipHop hop;
    if (sipTxNextHop(request, routeHint, tx, &hop) != 0) {
        cxLogPrintf(1, "*** [SendRequestEx] No next hop for the request\n");
        return -1;
    }
    // A hop with an unsupported transport parameter is refused here rather than sent over UDP.
    if (!hop.usable) {
        cxLogPrintf(1, "*** [SendRequestEx] Unsupported transport towards %s\n", hop.host.c_str());
        return -1;
    }
    if (tx->transport == SIP_TRANSPORT_TCP || hop.wantsTcp) {
        if (!holdConnection(tx, hop)) {
            cxLogPrintf(1, "*** [SendRequestEx] No TCP connection to %s:%u\n", hop.host.c_str(), hop.port);
            return -1;
        }
        // Stamped after holdConnection, so the Via names TCP.
        restampVia(request, tx);
        int sent = sipTCPSendReq(tx->conn->conn, request);
        // The TCP path returns the byte count, the UDP path 0; both return -1 on failure.
        return sent > 0 ? sent : -1;
    }
    restampVia(request, tx);
    int sent = sipUDPSendReq(sipTxGetUDP(), request, hop.host.c_str(), hop.port);
    if (sent <= 0) {
        cxLogPrintf(1, "*** [SendRequestEx] UDP send to %s:%u failed\n", hop.host.c_str(), hop.port);
        return -1;
    }
    return 0;
}

// *out is set to null with 0 when there is no Route header or the first route is a loose router.
// The result is -1 for a missing request line, an empty list or an unparsable first route. After a
// strict-route rewrite, -1 is returned and *out is not written.
int PrepareRoute(SipReq* request, SipReq** out) {
    if (!request || !out) return -1;
    const SipReqLine* line = sipReqGetReqLine(request);
    if (!line) return -1;
    auto* routes = static_cast<SipRouteList*>(sipReqGetHdr(request, SIP_HDR_ROUTE));
    if (!routes) {
        *out = nullptr;
        return 0;
    }
    if (!routes->first) return -1;
    const int kind = sipTxRouteKind(routes->first->url);
    if (kind < 0) return -1;
    if (kind == 1) {
        *out = nullptr;
        return 0;
    }

    // Strict routing: the next hop becomes the Request-URI, the Request-URI the last route. A Route
    // value is a name-addr, so the URI goes inside angle brackets.
    const std::string oldUri = line->requestURI ? line->requestURI : "";
    const std::string newUri = routes->first->url;
    const std::string version = line->version ? line->version : "";
    sipReqAddRouteHdr(request, 1, ("Route:<" + oldUri + ">\r\n").c_str());
    SipReqLine rewritten = {line->method, const_cast<char*>(newUri.c_str()),
                            const_cast<char*>(version.c_str())};
    // The stack strings stay alive until after this call has used their pointers.
    sipReqSetReqLine(request, &rewritten);
    sipReqDelRouteHdrTop(request);
    return -1;
}

// The result is 0 for a null request and 1 otherwise. It builds "Via:SIP/2.0/UDP addr:port", with
// ";branch=" and the txid only when tx has one. A null tx, or any transport other than UDP or TCP,
// is written as "UNKNOWN".
int FillVia(SipReq* request, SipTx* tx) {
    if (!request) return 0;
    std::string via = std::string("Via:SIP/2.0/") + transportName(tx) + " " + sipTxGetLocalAddr() + ":" +
                      std::to_string(sipTxGetLocalPort());
    if (tx && tx->txid) via += std::string(";branch=") + tx->txid;
    sipReqAddViaHdrTop(request, (via + "\r\n").c_str());
    return 1;
}

int SendResponseEx(SipTx* tx) {
    SipRsp* response = tx ? tx->latestRsp : nullptr;
    // The response is logged before its destination is checked, so one that cannot be sent still
    // appears in the log.
    if (response) {
        const char* text = sipRspPrint(response);
        cxLogPrintf(2, "*** [TRANSPORT] Sending response *** \r\n\n%s", text ? text : "");
        cxLogPrintf(2, "*** [TRANSPORT] End of message *** \n\n");
    }
    SipHop hop;
    if (!response || sipTxRspDestination(response, &hop) != 0) return -1;
    // response is non-null only when tx is, so tx may be dereferenced here. The transaction is
    // marked TCP as a side effect.
    if (hop.wantsTcp) {
        if (!holdConnection(tx, hop)) return -1;
        return sipTCPSendRsp(tx->conn->conn, response);
    }
    // The UDP sender's result is returned as it stands.
    return sipUDPSendRsp(sipTxGetUDP(), response, hop.host.c_str(), hop.port);
}
