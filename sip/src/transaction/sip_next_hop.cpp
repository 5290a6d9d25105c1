/*
 * Works out where a message goes without sending it. A request tries, in turn, a proxy URL, a
 * loose-routing first Route and the Request-URI; each candidate is parsed by hopFromUrl into host,
 * port and transport. A response goes where its top Via says. sipTxRouteKind's "lr" test is also
 * used by the strict-route rewrite in the send code. sipTxHostAddr turns a host into the IPv4 key
 * used for TCP connection lookup.
 */
#include "transaction/sip_next_hop.h"

#include "cx/cx_sock_addr.h"
#include "message/sip_route.h"
#include "message/sip_url.h"
#include "message/sip_via.h"

#include <cstdlib>
#include <strings.h>

namespace {

// Fills hop from a URL text when it parses and has a host. True when it did.
bool hopFromUrl(const char* text, SipHop* hop) {
    if (!text) return false;
    SipURL* url = sipURLNewFromTxt(text);
    if (!url) return false;
    const char* host = sipURLGetHost(url);
    if (!host || !*host) {
        sipURLFree(url);
        return false;
    }
    // Assigning to std::string copies the host, so hop keeps it after the sipURLFree below.
    hop->host = host;
    // A port of 0 or less means none was given, so 5060 is used.
    hop->port = sipURLGetPort(url) > 0 ? static_cast<uint16_t>(sipURLGetPort(url)) : SIP_DEFAULT_PORT;
    hop->usable = true;
    hop->wantsTcp = false;
    // Only the first transport parameter counts. A bare "transport" or any value other than udp or
    // tcp leaves usable false, but the function still returns true, so that candidate is chosen
    // and its caller rejects it.
    for (int i = 0; i < sipURLGetParamSize(url); ++i) {
        const SipURLParam* param = sipURLGetParamAt(url, i);
        if (!param || strcasecmp(param->name, "transport") != 0) continue;
        const char* value = (param->flags & SIP_URL_PARAM_VALUE) ? param->value : "";
        hop->usable = strcasecmp(value, "udp") == 0 || strcasecmp(value, "tcp") == 0;
        hop->wantsTcp = strcasecmp(value, "tcp") == 0;
        break;
    }
    sipURLFree(url);
    return true;
}

const char* firstRouteUrl(SipReq* request) {
    auto* routes = static_cast<SipRouteList*>(sipReqGetHdr(request, SIP_HDR_ROUTE));
    return routes && routes->first ? routes->first->url : nullptr;
}

} // namespace

int sipTxNextHop(SipReq* request, SipReq* routeHint, const SipTx* tx, SipHop* hop) {
    if (!request || !hop) return -1;
    *hop = SipHop{};
    // The proxy is tried only when the profile's useProxy is nonzero; a proxy URL that gives no
    // host falls through to the routes.
    if (tx && tx->profile && tx->profile->useProxy != 0 && hopFromUrl(tx->profile->proxyUrl, hop)) return 0;
    // routeHint is only tested for null: when given, the Route header is not consulted.
    const char* route = routeHint ? nullptr : firstRouteUrl(request);
    // A strict router (0) or an unparsable Route (-1) skips to the Request-URI.
    if (sipTxRouteKind(route) == 1 && hopFromUrl(route, hop)) return 0;
    const SipReqLine* line = sipReqGetReqLine(request);
    if (line && hopFromUrl(line->requestURI, hop)) return 0;
    return -1;
}

int sipTxRspDestination(SipRsp* response, SipHop* hop) {
    if (!response || !hop) return -1;
    *hop = SipHop{};
    auto* vias = static_cast<SipViaList*>(sipRspGetHdr(response, SIP_HDR_VIA));
    const SipVia* via = vias ? vias->first : nullptr;
    if (!via || !via->transport) return -1;
    const bool tcp = strcasecmp(via->transport, "TCP") == 0;
    if (!tcp && strcasecmp(via->transport, "UDP") != 0) return -1;

    const std::string sentBy = via->sentBy ? via->sentBy : "";
    // "h:5070" gives colon 1, host "h" and port 5070; "h" gives npos, so substr keeps the whole
    // text and the port stays 5060.
    const size_t colon = sentBy.rfind(':');
    if (via->maddr) {
        hop->host = via->maddr;
    } else if (via->received) {
        hop->host = via->received;
    } else {
        // A sent-by such as ":5070" has no host, and is refused only when neither maddr nor
        // received supplied one.
        if (colon == 0) return -1;
        hop->host = sentBy.substr(0, colon);
    }
    const size_t first = hop->host.find_first_not_of(" \t");
    const size_t last = hop->host.find_last_not_of(" \t");
    // Spaces and tabs are trimmed from both ends; a host of blanks only becomes empty and gives
    // -1.
    hop->host = first == std::string::npos ? "" : hop->host.substr(first, last - first + 1);
    if (hop->host.empty()) return -1;

    hop->port = SIP_DEFAULT_PORT;
    // The sent-by port is used even when the host came from maddr or received.
    if (colon != std::string::npos) {
        const char* digits = sentBy.c_str() + colon + 1;
        char* end = nullptr;
        unsigned long port = std::strtoul(digits, &end, 10);
        // A port missing, non-numeric, 0 or over 65535 leaves 5060: "h:abc" goes to 5060.
        if (end != digits && port > 0 && port <= 65535) hop->port = static_cast<uint16_t>(port);
    }
    hop->usable = true;
    hop->wantsTcp = tcp;
    return 0;
}

int sipTxRouteKind(const char* text) {
    SipURL* url = text ? sipURLNewFromTxt(text) : nullptr;
    if (!url) return -1;
    int kind = 0;
    // The loop stops at the first "lr", in any letter case: "sip:h;lr" gives 1 and "sip:h" gives
    // 0.
    for (int i = 0; i < sipURLGetParamSize(url) && kind == 0; ++i)
        kind = strcasecmp(sipURLGetParamAt(url, i)->name, "lr") == 0 ? 1 : 0;
    sipURLFree(url);
    return kind;
}

uint32_t sipTxHostAddr(const std::string& host) {
    CxSockAddr* addr = cxSockAddrNew(host.c_str(), 0);
    if (!addr) return 0xffffffffu;
    // Read from the sockaddr_in held by CxSockAddr, which keeps network byte order.
    uint32_t result = addr->sockaddr.sin_addr.s_addr;
    cxSockAddrFree(addr);
    return result;
}
