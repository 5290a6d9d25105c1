// Next hop, strict and loose routes, this host's Via and the destination of a response, worked out
// without a network.
#include "message/sip_route.h"
#include "message/sip_via.h"
#include "transaction/sip_next_hop.h"
#include "transaction/sip_send.h"
#include "transaction/sip_tx_local.h"
#include "tx_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace transport_test {
namespace {

// Builds an OPTIONS request that already carries a Via from another host, so FillVia cases can
// show the new Via landing above it; an empty route adds no Route header. The caller frees the
// result with sipReqFree or hands it to a TxHolder.
SipReq* requestTo(const std::string& uri, const std::string& route = "") {
    std::string text = "OPTIONS " + uri +
                       " SIP/2.0\r\n"
                       "Via: SIP/2.0/UDP 10.9.9.9:5099;branch=z9hG4bKold\r\n"
                       "Call-ID: rules@127.0.0.1\r\n";
    if (!route.empty()) text += "Route: " + route + "\r\n";
    return sipReqNewFromTxt((text + "Content-Length: 0\r\n\r\n").c_str());
}

// Collects the url of each Route entry in header order, walking the list from first through next;
// the vector is empty when the request has no Route header.
std::vector<std::string> routeUrls(SipReq* req) {
    std::vector<std::string> urls;
    auto* routes = static_cast<SipRouteList*>(sipReqGetHdr(req, SIP_HDR_ROUTE));
    for (SipNameAddr* a = routes ? routes->first : nullptr; a; a = a->next)
        urls.push_back(a->url);
    return urls;
}

// Taken together, the cases show the order of candidates: the profile proxy when it is switched on
// and parses, then a loose first Route when no hint is given, then the Request-URI. Transport and
// usability come from the chosen URI.
TEST(SipNextHop, CandidatesInOrder) {
    struct Case {
        const char* name;
        const char* proxy; // null: no profile
        uint16_t useProxy;
        const char* uri;
        const char* route;
        // True passes a non-null hint request; in the "route not consulted with a hint" case that
        // makes the loose Route be skipped for the Request-URI.
        bool hint;
        const char* host;
        uint16_t port;
        // False for a transport the sender does not handle, as in the sctp case, while host and
        // port are still filled.
        bool usable;
        bool tcp;
    };
    const Case cases[] = {
        {"proxy first", "sip:10.0.0.9:5070;transport=tcp", 1, "sip:bob@10.0.0.1", "<sip:10.0.0.2;lr>", false,
         "10.0.0.9", 5070, true, true},
        {"proxy off", "sip:10.0.0.9:5070", 0, "sip:bob@10.0.0.1", "<sip:10.0.0.2;lr>", false, "10.0.0.2",
         5060, true, false},
        {"unparsable proxy falls through", "tel:123", 1, "sip:bob@10.0.0.1:5071", "", false, "10.0.0.1", 5071,
         true, false},
        {"loose route", nullptr, 0, "sip:bob@10.0.0.1", "<sip:10.0.0.2;LR>", false, "10.0.0.2", 5060, true,
         false},
        {"route not consulted with a hint", nullptr, 0, "sip:bob@10.0.0.1", "<sip:10.0.0.2;lr>", true,
         "10.0.0.1", 5060, true, false},
        {"strict route: the Request-URI", nullptr, 0, "sip:10.0.0.3:5072", "<sip:bob@10.0.0.1>", false,
         "10.0.0.3", 5072, true, false},
        {"transport in any case", nullptr, 0, "sip:bob@10.0.0.1;TRANSPORT=Tcp", "", false, "10.0.0.1", 5060,
         true, true},
        {"udp transport", nullptr, 0, "sip:bob@10.0.0.1;transport=udp", "", false, "10.0.0.1", 5060, true,
         false},
        {"sctp is not usable", nullptr, 0, "sip:bob@10.0.0.1;transport=sctp", "", false, "10.0.0.1", 5060,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TxHolder holder(requestTo(c.uri, c.route));
        if (c.proxy) holder.useProxy(c.proxy, c.useProxy);
        // A zero-filled request is enough to make the hint non-null.
        SipReq hint{};
        SipHop hop;
        // ASSERT rather than EXPECT, so a failed lookup does not go on to compare an unfilled hop.
        ASSERT_EQ(sipTxNextHop(holder.tx.originalReq, c.hint ? &hint : nullptr, &holder.tx, &hop), 0);
        EXPECT_EQ(hop.host, c.host);
        EXPECT_EQ(hop.port, c.port);
        EXPECT_EQ(hop.usable, c.usable);
        EXPECT_EQ(hop.wantsTcp, c.tcp);
    }
}

TEST(SipNextHop, NoCandidateWithAHost) {
    // A tel URI has no host and there is neither proxy nor Route, so no candidate exists and the
    // result is -1.
    TxHolder holder(requestTo("tel:+123"));
    SipHop hop;
    EXPECT_EQ(sipTxNextHop(holder.tx.originalReq, nullptr, &holder.tx, &hop), -1);
}

TEST(PrepareRoute, LooseRouteLeavesTheRequestAlone) {
    SipReq* req = requestTo("sip:bob@10.0.0.1", "<sip:10.0.0.2;lr>,<sip:10.0.0.3;lr>");
    // out starts equal to req so the test can see PrepareRoute write nullptr, meaning the loose
    // routes need no rewritten request.
    SipReq* out = req;
    EXPECT_EQ(PrepareRoute(req, &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_STREQ(sipReqGetReqLine(req)->requestURI, "sip:bob@10.0.0.1");
    EXPECT_EQ(routeUrls(req), (std::vector<std::string>{"sip:10.0.0.2;lr", "sip:10.0.0.3;lr"}));
    sipReqFree(req);
}

TEST(PrepareRoute, StrictRouteBecomesTheRequestUri) {
    SipReq* req = requestTo("sip:bob@10.0.0.1;user=phone", "<sip:10.0.0.2>,<sip:10.0.0.3;lr>");
    SipReq* out = req;
    EXPECT_EQ(PrepareRoute(req, &out), -1);
    EXPECT_EQ(out, req) << "left as it was";
    // Only the Request-URI of the line is replaced; method and version stay.
    EXPECT_EQ(sipReqGetReqLine(req)->method, OPTIONS);
    EXPECT_STREQ(sipReqGetReqLine(req)->requestURI, "sip:10.0.0.2");
    EXPECT_STREQ(sipReqGetReqLine(req)->version, "SIP/2.0");
    EXPECT_EQ(routeUrls(req), (std::vector<std::string>{"sip:10.0.0.3;lr", "sip:bob@10.0.0.1;user=phone"}));
    // The old Request-URI is a well-formed name-addr, its parameter inside the brackets.
    EXPECT_NE(std::string(sipReqPrint(req)).find("<sip:bob@10.0.0.1;user=phone>"), std::string::npos);
    sipReqFree(req);
}

TEST(PrepareRoute, Refusals) {
    SipReq* out = nullptr;
    SipReq* plain = requestTo("sip:bob@10.0.0.1");
    // With no Route header there is nothing to prepare, so the result is 0 as in the loose case.
    EXPECT_EQ(PrepareRoute(plain, &out), 0);
    EXPECT_EQ(PrepareRoute(plain, nullptr), -1);
    EXPECT_EQ(PrepareRoute(nullptr, &out), -1);
    // A request made by sipReqNew has no request line, which PrepareRoute refuses.
    SipReq* noLine = sipReqNew();
    EXPECT_EQ(PrepareRoute(noLine, &out), -1);
    SipReq* badRoute = requestTo("sip:bob@10.0.0.1", "<tel:+123>");
    // A Route whose URI is tel is refused before anything is changed, so the Request-URI below is
    // still the original.
    EXPECT_EQ(PrepareRoute(badRoute, &out), -1);
    EXPECT_STREQ(sipReqGetReqLine(badRoute)->requestURI, "sip:bob@10.0.0.1");
    for (SipReq* r : {plain, noLine, badRoute})
        sipReqFree(r);
}

TEST(FillVia, AddsThisHostsViaOnTop) {
    // FillVia takes its sent-by from this local address; it is cleared at the end so no later test
    // inherits it.
    sipTxSetLocal("127.0.0.1", 5062, nullptr);
    struct Case {
        int transport;
        const char* txid;
        const char* line;
    };
    const Case cases[] = {
        {SIP_TRANSPORT_UDP, "z9hG4bKabc", "Via:SIP/2.0/UDP 127.0.0.1:5062;branch=z9hG4bKabc\r\n"},
        {SIP_TRANSPORT_TCP, "z9hG4bKabc", "Via:SIP/2.0/TCP 127.0.0.1:5062;branch=z9hG4bKabc\r\n"},
        {7, nullptr, "Via:SIP/2.0/UNKNOWN 127.0.0.1:5062\r\n"},
    };
    for (const Case& c : cases) {
        TxHolder holder(requestTo("sip:bob@10.0.0.1"), c.txid);
        holder.tx.transport = c.transport;
        EXPECT_EQ(FillVia(holder.tx.originalReq, &holder.tx), 1);
        auto* vias = static_cast<SipViaList*>(sipReqGetHdr(holder.tx.originalReq, SIP_HDR_VIA));
        ASSERT_EQ(vias->count, 2);
        EXPECT_STREQ(vias->first->sentBy, "127.0.0.1:5062");
        const std::string text = sipReqPrint(holder.tx.originalReq);
        // The expected line must start where the first "Via:" appears, which proves the new Via is
        // printed above the old one.
        EXPECT_EQ(text.find(c.line), text.find("Via:")) << text;
    }
    // With no request and no transaction nothing is added and the result is 0.
    EXPECT_EQ(FillVia(nullptr, nullptr), 0);
    sipTxClearLocal();
}

// The cases show the rules: maddr wins over received, which wins over the sent-by host; the port
// comes from sent-by and is 5060 when missing or empty after the colon; a bare rport changes
// nothing; the transport name is matched in any case; an empty host or SCTP gives -1.
TEST(SipRspDestination, FollowsTheTopVia) {
    struct Case {
        const char* via;
        int result;
        const char* host;
        uint16_t port;
        bool tcp;
    };
    const Case cases[] = {
        {"SIP/2.0/UDP 10.0.0.5:5070;received=10.0.0.6", 0, "10.0.0.6", 5070, false},
        {"SIP/2.0/UDP 10.0.0.5:5070;maddr=10.0.0.7;received=10.0.0.6", 0, "10.0.0.7", 5070, false},
        {"SIP/2.0/tcp 10.0.0.5:5071", 0, "10.0.0.5", 5071, true},
        {"SIP/2.0/UDP 10.0.0.5", 0, "10.0.0.5", 5060, false},
        {"SIP/2.0/UDP 10.0.0.5:", 0, "10.0.0.5", 5060, false},
        {"SIP/2.0/UDP 10.0.0.5:5072;rport;branch=z9hG4bKx", 0, "10.0.0.5", 5072, false},
        {"SIP/2.0/UDP :5060", -1, "", 0, false},
        {"SIP/2.0/SCTP 10.0.0.5:5070", -1, "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.via);
        SipRsp* rsp = sipRspNewFromTxt(
            (std::string("SIP/2.0 200 OK\r\nVia: ") + c.via + "\r\nContent-Length: 0\r\n\r\n").c_str());
        // Confirms the Via text parsed, so a -1 below comes from sipTxRspDestination and not from
        // a missing header.
        ASSERT_NE(sipRspGetHdr(rsp, SIP_HDR_VIA), nullptr);
        SipHop hop;
        EXPECT_EQ(sipTxRspDestination(rsp, &hop), c.result);
        if (c.result == 0) {
            EXPECT_EQ(hop.host, c.host);
            EXPECT_EQ(hop.port, c.port);
            EXPECT_EQ(hop.wantsTcp, c.tcp);
        }
        sipRspFree(rsp);
    }
    // A response with no Via at all has no destination: -1.
    SipRsp* noVia = sipRspNewFromTxt("SIP/2.0 200 OK\r\nContent-Length: 0\r\n\r\n");
    SipHop hop;
    EXPECT_EQ(sipTxRspDestination(noVia, &hop), -1);
    sipRspFree(noVia);
}

} // namespace
} // namespace transport_test
