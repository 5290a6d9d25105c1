// Via, Route and Record-Route, and the request operations on the top Via and Route entries.
#include "addr_hdr_fixtures.h"
#include "message/sip_route.h"
#include "message/sip_via.h"
#include "message_fixtures.h"

#include <gtest/gtest.h>
#include <string>

namespace {
// The request line and a Call-ID only, without the closing empty line, so that each test can
// append its own Via lines and the final CRLF.
const std::string kBye = "BYE sip:bob@192.0.2.4 SIP/2.0\r\nCall-ID: c\r\n";

TEST(SipVia, EntryFields) {
    HdrValue v = parseHdr(SIP_HDR_VIA, "Via: SIP / 2.0 / UDP  pc33.atlanta.com:5066 ;ttl=16;MADDR=224.2.0.1;"
                                       " received=192.0.2.1 ;branch = z9hG4bK776asdhds;Hidden (a comment)");
    ASSERT_NE(v.value, nullptr);
    SipViaList* list = v.as<SipViaList>();
    ASSERT_EQ(list->count, 1);
    SipVia* via = list->first;
    EXPECT_EQ(list->last, via);
    EXPECT_STREQ(via->protocol, "SIP");
    EXPECT_STREQ(via->version, "2.0");
    EXPECT_STREQ(via->transport, "UDP");
    EXPECT_STREQ(via->sentBy, "pc33.atlanta.com:5066");
    EXPECT_EQ(via->hidden, 1);
    EXPECT_EQ(via->ttl, 16);
    EXPECT_STREQ(via->maddr, "224.2.0.1");
    EXPECT_STREQ(via->received, "192.0.2.1");
    EXPECT_STREQ(via->branch, "z9hG4bK776asdhds");
    EXPECT_STREQ(via->comment, "a comment");
    // Spaces around '/' and '=' are accepted and parameter names match in any case (MADDR,
    // Hidden); printing uses a fixed order (hidden, ttl, maddr, received, branch) whatever the
    // input order, then the comment in parentheses with no space before it.
    EXPECT_EQ(printHdr(SIP_HDR_VIA, list),
              "Via:SIP/2.0/UDP pc33.atlanta.com:5066;hidden;ttl=16;maddr=224.2.0.1;"
              "received=192.0.2.1;branch=z9hG4bK776asdhds(a comment)\r\n");
}

TEST(SipVia, ParametersWithoutValueFromRealPeersAreDropped) {
    // baresip, linphone, sipp and kamailio send rport (RFC 3581) without "=".
    struct Case {
        const char* line;
        const char* printed;
    } cases[] = {
        {"Via: SIP/2.0/UDP 127.0.0.1:5062;branch=z9hG4bK5f1a;rport",
         "Via:SIP/2.0/UDP 127.0.0.1:5062;branch=z9hG4bK5f1a\r\n"},
        {"Via: SIP/2.0/UDP 127.0.0.1:5062;rport;branch=z9hG4bK5f1a;alias",
         "Via:SIP/2.0/UDP 127.0.0.1:5062;branch=z9hG4bK5f1a\r\n"},
        {"v: SIP/2.0/TCP 10.0.0.1;received=10.0.0.9;rport=40123;branch=z9hG4bKx;;",
         "Via:SIP/2.0/TCP 10.0.0.1;received=10.0.0.9;branch=z9hG4bKx\r\n"},
        // The form the transaction layer builds: exactly one space between transport and sent-by.
        {"Via:SIP/2.0/UDP 127.0.0.1:5060;branch=z9hG4bKabc",
         "Via:SIP/2.0/UDP 127.0.0.1:5060;branch=z9hG4bKabc\r\n"},
        // A comment without parameters is checked and dropped.
        {"Via: SIP/2.0/UDP h (x, y)", "Via:SIP/2.0/UDP h\r\n"},
        // IPv6 sent-by.
        {"Via: SIP/2.0/UDP [2001:db8::9:1]:5061;branch=z9hG4bKas3",
         "Via:SIP/2.0/UDP [2001:db8::9:1]:5061;branch=z9hG4bKas3\r\n"},
    };
    // rport is dropped whether or not it has a value, alias is dropped, empty ";;" segments are
    // ignored, and the compact "v:" prints as Via.
    for (const Case& c : cases) {
        HdrValue v = parseHdr(SIP_HDR_VIA, c.line);
        ASSERT_NE(v.value, nullptr) << c.line;
        EXPECT_EQ(printHdr(SIP_HDR_VIA, v.value), c.printed) << c.line;
    }
}

TEST(SipVia, SeveralValuesOnOneLineGiveOneLineEach) {
    HdrValue v =
        parseHdr(SIP_HDR_VIA, "Via: SIP/2.0/UDP a.com;branch=z9hG4bK1 (one, two), SIP/2.0/TCP b.com:5061;"
                              "branch=z9hG4bK2");
    ASSERT_NE(v.value, nullptr);
    // The comma inside the comment does not split the value; only the comma after the comment
    // starts a second entry, and each entry prints on its own Via line.
    EXPECT_EQ(v.as<SipViaList>()->count, 2);
    EXPECT_EQ(
        printHdr(SIP_HDR_VIA, v.value),
        "Via:SIP/2.0/UDP a.com;branch=z9hG4bK1(one, two)\r\nVia:SIP/2.0/TCP b.com:5061;branch=z9hG4bK2\r\n");
}

TEST(SipVia, Refusals) {
    for (const char* line : {"Via: SIP/2.0 h;branch=1", "Via: SIP h", "Via: SIP/2.0/UDP h;branch=1 (open",
                             "Via: SIP/2.0/UDP h (open", "Via: SIP/2.0/UDP h;branch=1 (x) y", "Via: "}) {
        // Refused: a missing transport, a missing version, an unclosed comment with or without
        // parameters, text after the comment, and an empty value.
        EXPECT_EQ(parseHdr(SIP_HDR_VIA, line).value, nullptr) << line;
    }
}

TEST(SipVia, TransportTokenLimit) {
    // A transport of exactly SIP_VIA_TRANSPORT_MAX characters parses and prints; one more
    // character makes the value refused.
    std::string fits(SIP_VIA_TRANSPORT_MAX, 'T'), tooLong(SIP_VIA_TRANSPORT_MAX + 1, 'T');
    HdrValue ok = parseHdr(SIP_HDR_VIA, "Via: SIP/2.0/" + fits + " h");
    ASSERT_NE(ok.value, nullptr);
    EXPECT_EQ(printHdr(SIP_HDR_VIA, ok.value), "Via:SIP/2.0/" + fits + " h\r\n");
    EXPECT_EQ(parseHdr(SIP_HDR_VIA, "Via: SIP/2.0/" + tooLong + " h").value, nullptr);
    // A record built by hand with a longer token is refused by the printer.
    SipVia* via = ok.as<SipViaList>()->first;
    // The field is replaced with free and strdup, so the record still holds a heap string of the
    // form it was parsed into.
    std::free(via->transport);
    via->transport = strdup(tooLong.c_str());
    EXPECT_EQ(printHdr(SIP_HDR_VIA, ok.value), "(refused)");
}

TEST(SipRouteList, ParseAndPrintOnOneLine) {
    HdrValue r = parseHdr(SIP_HDR_RECORD_ROUTE,
                          "Record-Route: <sip:p2.domain.com;lr>, \"Proxy 1\" <sip:p1.example.com;lr;ftag=x>");
    ASSERT_NE(r.value, nullptr);
    SipRouteList* list = r.as<SipRouteList>();
    // The display name and the URL are kept apart; url holds the URL without its angle brackets,
    // and both entries print on one line separated by commas.
    ASSERT_EQ(list->count, 2);
    EXPECT_STREQ(list->first->url, "sip:p2.domain.com;lr");
    EXPECT_EQ(list->last, list->first->next);
    EXPECT_EQ(printHdr(SIP_HDR_RECORD_ROUTE, list),
              "Record-Route:<sip:p2.domain.com;lr>,\"Proxy 1\"<sip:p1.example.com;lr;ftag=x>\r\n");
    // One unclosed '<' makes the whole value refused, not just its last entry.
    EXPECT_EQ(parseHdr(SIP_HDR_ROUTE, "Route: <sip:a;lr>, <sip:b;lr").value, nullptr);
}

TEST(SipRouteList, AddressPrintBuffers) {
    std::string url512(SIP_ADDR_PRINT_MAX, 'u');
    HdrValue route = parseHdr(SIP_HDR_ROUTE, "Route: <sip:a;lr>");
    HdrValue record = parseHdr(SIP_HDR_RECORD_ROUTE, "Record-Route: <sip:a;lr>");
    for (HdrValue* v : {&route, &record}) {
        SipNameAddr* a = v->as<SipRouteList>()->first;
        std::free(a->url);
        a->url = strdup(url512.c_str());
    }
    EXPECT_EQ(printHdr(SIP_HDR_ROUTE, route.value), "(refused)");
    // A URL of SIP_ADDR_PRINT_MAX characters is refused by the Route printer but printed whole by
    // the Record-Route printer, so the two kinds have different print limits.
    EXPECT_EQ(printHdr(SIP_HDR_RECORD_ROUTE, record.value), "Record-Route:<" + url512 + ">\r\n");
}

// Each test starts from a fresh BYE that has two Via entries and no Route.
class TopOperations : public ::testing::Test {
  protected:
    Req req = parseReq(kBye + "Via: SIP/2.0/UDP first.com;branch=z9hG4bK1\r\nVia: SIP/2.0/UDP second.com;"
                              "branch=z9hG4bK2\r\n\r\n");
    // The list is looked up again on every call, because the operations under test can replace it
    // or remove it, leaving null.
    SipViaList* vias() { return static_cast<SipViaList*>(sipReqGetHdr(req.get(), SIP_HDR_VIA)); }
    SipRouteList* routes() { return static_cast<SipRouteList*>(sipReqGetHdr(req.get(), SIP_HDR_ROUTE)); }
};

TEST_F(TopOperations, ViaTopIsPushedAndPopped) {
    std::string before = printed(req.get());
    ASSERT_EQ(vias()->count, 2);
    // Pushing a Via marks the request as modified, and the new entry prints before the existing
    // Vias.
    EXPECT_EQ(sipReqAddViaHdrTop(req.get(), "Via: SIP/2.0/UDP 127.0.0.1:5060;branch=z9hG4bKnew\r\n"), 0);
    EXPECT_EQ(req->modified, 1);
    EXPECT_EQ(vias()->count, 3);
    EXPECT_STREQ(vias()->first->sentBy, "127.0.0.1:5060");
    EXPECT_STREQ(vias()->last->sentBy, "second.com");
    EXPECT_NE(printed(req.get()).find("Via:SIP/2.0/UDP 127.0.0.1:5060;branch=z9hG4bKnew\r\nVia:SIP/2.0/UDP "
                                      "first.com"),
              std::string::npos);
    EXPECT_EQ(sipReqDelViaHdrTop(req.get()), 0);
    EXPECT_EQ(req->modified, 1);
    // Popping the pushed entry restores the first printing exactly.
    EXPECT_EQ(printed(req.get()), before);
    // Two values at once keep their order in front of the others.
    EXPECT_EQ(
        sipReqAddViaHdrTop(req.get(), "Via: SIP/2.0/UDP x;branch=z9hG4bKx, SIP/2.0/UDP y;branch=z9hG4bKy"),
        0);
    EXPECT_STREQ(vias()->first->sentBy, "x");
    EXPECT_STREQ(vias()->first->next->sentBy, "y");
    EXPECT_EQ(vias()->count, 4);
}

TEST_F(TopOperations, ViaTopRefusals) {
    // Each text is refused with -1 and leaves both Vias in place: the compact "v:" name (accepted
    // by the header parser), a non-Via header, an invalid value, and a text without a colon.
    for (const char* text : {"v: SIP/2.0/UDP h", "Route: <sip:h>", "Via: SIP/2.0 h", "no colon"}) {
        EXPECT_EQ(sipReqAddViaHdrTop(req.get(), text), -1) << text;
    }
    EXPECT_EQ(vias()->count, 2);
    EXPECT_EQ(sipReqDelViaHdrTop(req.get()), 0);
    EXPECT_EQ(vias()->count, 1);
    EXPECT_EQ(sipReqDelViaHdrTop(req.get()), 0);
    EXPECT_EQ(vias(), nullptr);
    // Once the last Via is gone the header disappears, and a further pop gives -1.
    EXPECT_EQ(sipReqDelViaHdrTop(req.get()), -1);
    EXPECT_EQ(printed(req.get()),
              kBye.substr(0, kBye.find("\r\n") + 2) + "Call-ID:c\r\nContent-Length:0\r\n\r\n");
    // A Via pushed into the emptied list is its only entry.
    EXPECT_EQ(sipReqAddViaHdrTop(req.get(), "Via: SIP/2.0/UDP z"), 0);
    EXPECT_EQ(vias()->count, 1);
    EXPECT_EQ(vias()->first, vias()->last);
}

TEST_F(TopOperations, RouteFrontAndBack) {
    // The second argument picks the end: 0 puts the value in front, 1 puts it at the back, and any
    // other value is refused; a Record-Route name or an unclosed bracket is also refused.
    EXPECT_EQ(sipReqAddRouteHdr(req.get(), 2, "Route: <sip:p;lr>"), -1);
    EXPECT_EQ(sipReqAddRouteHdr(req.get(), 0, "Record-Route: <sip:p;lr>"), -1);
    EXPECT_EQ(sipReqAddRouteHdr(req.get(), 0, "Route: <sip:p;lr"), -1);
    EXPECT_EQ(routes(), nullptr);
    EXPECT_EQ(sipReqAddRouteHdr(req.get(), 1, "Route: <sip:b;lr>\r\n"), 0);
    ASSERT_NE(routes(), nullptr);
    EXPECT_EQ(sipReqAddRouteHdr(req.get(), 1, "Route: <sip:c;lr>, <sip:d;lr>\r\n"), 0);
    EXPECT_EQ(sipReqAddRouteHdr(req.get(), 0, "Route: <sip:a;lr>\r\n"), 0);
    // b is added at the back, then c and d, then a in front, so the list reads a, b, c, d and
    // prints on one Route line.
    EXPECT_EQ(routes()->count, 4);
    EXPECT_NE(printed(req.get()).find("Route:<sip:a;lr>,<sip:b;lr>,<sip:c;lr>,<sip:d;lr>\r\n"),
              std::string::npos);
    EXPECT_EQ(sipReqDelRouteHdrTop(req.get()), 0);
    EXPECT_STREQ(routes()->first->url, "sip:b;lr");
    EXPECT_EQ(routes()->count, 3);
    // Pops until -1, which comes once the list is empty.
    while (sipReqDelRouteHdrTop(req.get()) == 0) {
    }
    EXPECT_EQ(routes(), nullptr);
    EXPECT_EQ(printed(req.get()).find("Route"), std::string::npos);
    // After the header has disappeared, adding at the back creates a list with that single entry.
    EXPECT_EQ(sipReqAddRouteHdr(req.get(), 1, "Route: <sip:e;lr>"), 0);
    EXPECT_EQ(routes()->first, routes()->last);
}
} // namespace
