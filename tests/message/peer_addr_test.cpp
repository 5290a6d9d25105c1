// Requests and responses as real peers send them: the address and routing headers land in their slots
// and print back with the same values.
#include "message/sip_contact.h"
#include "message/sip_party.h"
#include "message/sip_route.h"
#include "message/sip_url.h"
#include "message/sip_via.h"
#include "message_fixtures.h"

#include <gtest/gtest.h>
#include <string>

namespace {
// An INVITE as baresip sends it through a record-routing proxy.
const std::string kBaresipInvite =
    "INVITE sip:bob@127.0.0.1:5070;transport=udp SIP/2.0\r\n"
    "Via: SIP/2.0/UDP 127.0.0.1:5080;branch=z9hG4bKd0e1.6f0a2b9c000000000000000000000000.0\r\n"
    "Via: SIP/2.0/UDP 127.0.0.1:5060;received=127.0.0.1;branch=z9hG4bK0a1b2c3d4e5f6;rport=5060\r\n"
    "Record-Route: <sip:127.0.0.1:5080;lr;ftag=8f2c1a0b>\r\n"
    "Max-Forwards: 69\r\n"
    "To: <sip:bob@127.0.0.1:5070>\r\n"
    "From: \"Alice Example\" <sip:alice@127.0.0.1>;tag=8f2c1a0b\r\n"
    "Call-ID: 5b0e3c2a-1f4d-4e6b-9a8c-7d1e2f3a4b5c\r\n"
    "CSeq: 25211 INVITE\r\n"
    "Contact: <sip:alice-0x5633@127.0.0.1:5060;transport=udp>;expires=3600;"
    "+sip.instance=\"<urn:uuid:1b4e28ba-2fa1-11d2-883f-0016d3cca427>\"\r\n"
    "User-Agent: baresip v1.0.0 (x86_64/linux)\r\n"
    "Content-Length: 0\r\n\r\n";

// An INVITE as sipp's built-in uac scenario sends it.
const std::string kSippInvite = "INVITE sip:service@127.0.0.1:5060 SIP/2.0\r\n"
                                "Via: SIP/2.0/UDP 127.0.0.1:5061;branch=z9hG4bK-4711-1-0\r\n"
                                "From: sipp <sip:sipp@127.0.0.1:5061>;tag=4711SIPpTag001\r\n"
                                "To: service <sip:service@127.0.0.1:5060>\r\n"
                                "Call-ID: 1-4711@127.0.0.1\r\n"
                                "CSeq: 1 INVITE\r\n"
                                "Contact: sip:sipp@127.0.0.1:5061\r\n"
                                "Max-Forwards: 70\r\n"
                                "Subject: Performance Test\r\n"
                                "Content-Length: 0\r\n\r\n";

// Casts a request slot to the record type the caller names; the kind decides which type is right.
template <typename T>
T* hdr(SipReq* req, int kind) {
    return static_cast<T*>(sipReqGetHdr(req, kind));
}

TEST(PeerMessages, BaresipInviteFillsTheSlots) {
    Req req = parseReq(kBaresipInvite);
    auto* vias = hdr<SipViaList>(req.get(), SIP_HDR_VIA);
    ASSERT_NE(vias, nullptr);
    // Two Via lines give one list of two, in arrival order; the rport parameter of the second is
    // not kept, as its printed form below shows.
    ASSERT_EQ(vias->count, 2);
    EXPECT_STREQ(vias->first->branch, "z9hG4bKd0e1.6f0a2b9c000000000000000000000000.0");
    EXPECT_STREQ(vias->last->sentBy, "127.0.0.1:5060");
    EXPECT_STREQ(vias->last->received, "127.0.0.1");
    EXPECT_STREQ(vias->last->branch, "z9hG4bK0a1b2c3d4e5f6");

    auto* from = hdr<SipPartyHdr>(req.get(), SIP_HDR_FROM);
    ASSERT_NE(from, nullptr);
    // The display name keeps its quotes and the URL is stored without its angle brackets; To has
    // no tag, so the getter returns null.
    EXPECT_STREQ(from->addr->displayName, "\"Alice Example\"");
    EXPECT_STREQ(from->addr->url, "sip:alice@127.0.0.1");
    EXPECT_STREQ(sipPartyHdrGetTag(from), "8f2c1a0b");
    auto* to = hdr<SipPartyHdr>(req.get(), SIP_HDR_TO);
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(sipPartyHdrGetTag(to), nullptr);

    auto* contact = hdr<SipContact>(req.get(), SIP_HDR_CONTACT);
    ASSERT_NE(contact, nullptr);
    // expires is lifted into its own field, so the first remaining parameter is +sip.instance.
    EXPECT_EQ(contact->first->expires, 3600);
    EXPECT_STREQ(contact->first->params->name, "+sip.instance");
    // The Contact URL is kept as text; parsing it into a SipURL yields user and port, and the test
    // frees that URL again.
    SipURL* url = sipURLNewFromTxt(contact->first->addr->url);
    ASSERT_NE(url, nullptr);
    EXPECT_STREQ(sipURLGetUser(url), "alice-0x5633");
    EXPECT_EQ(sipURLGetPort(url), 5060);
    sipURLFree(url);

    auto* rr = hdr<SipRouteList>(req.get(), SIP_HDR_RECORD_ROUTE);
    ASSERT_NE(rr, nullptr);
    // The Record-Route URL is kept without brackets but with its lr and ftag parameters.
    EXPECT_STREQ(rr->first->url, "sip:127.0.0.1:5080;lr;ftag=8f2c1a0b");
    EXPECT_EQ(sipReqGetHdr(req.get(), SIP_HDR_UNKNOWN), nullptr) << "every line is modelled";

    std::string text = printed(req.get());
    for (const char* line :
         {"Via:SIP/2.0/UDP 127.0.0.1:5080;branch=z9hG4bKd0e1.6f0a2b9c000000000000000000000000.0\r\n"
          "Via:SIP/2.0/UDP 127.0.0.1:5060;received=127.0.0.1;branch=z9hG4bK0a1b2c3d4e5f6\r\n",
          "Record-Route:<sip:127.0.0.1:5080;lr;ftag=8f2c1a0b>\r\n",
          "From:\"Alice Example\"<sip:alice@127.0.0.1>;tag=8f2c1a0b\r\n", "To:<sip:bob@127.0.0.1:5070>\r\n",
          "Contact:<sip:alice-0x5633@127.0.0.1:5060;transport=udp>;expires=3600;"
          "+sip.instance=\"<urn:uuid:1b4e28ba-2fa1-11d2-883f-0016d3cca427>\"\r\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    }
    // The printed text parses into the same values.
    Req again = parseReq(text);
    EXPECT_EQ(printed(again.get()), text);
}

TEST(PeerMessages, SippInviteFillsTheSlots) {
    Req req = parseReq(kSippInvite);
    auto* via = hdr<SipViaList>(req.get(), SIP_HDR_VIA);
    ASSERT_NE(via, nullptr);
    EXPECT_STREQ(via->first->branch, "z9hG4bK-4711-1-0");
    auto* from = hdr<SipPartyHdr>(req.get(), SIP_HDR_FROM);
    ASSERT_NE(from, nullptr);
    // An unquoted display name is kept as the bare token.
    EXPECT_STREQ(from->addr->displayName, "sipp");
    EXPECT_STREQ(sipPartyHdrGetTag(from), "4711SIPpTag001");
    auto* contact = hdr<SipContact>(req.get(), SIP_HDR_CONTACT);
    ASSERT_NE(contact, nullptr);
    // A Contact sent without angle brackets has angle 0 and prints without them.
    EXPECT_EQ(contact->first->addr->angle, 0);
    std::string text = printed(req.get());
    EXPECT_NE(text.find("From:sipp<sip:sipp@127.0.0.1:5061>;tag=4711SIPpTag001\r\n"), std::string::npos);
    EXPECT_NE(text.find("Contact:sip:sipp@127.0.0.1:5061\r\n"), std::string::npos);
    EXPECT_NE(text.find("Via:SIP/2.0/UDP 127.0.0.1:5061;branch=z9hG4bK-4711-1-0\r\n"), std::string::npos);
}

TEST(PeerMessages, ResponseThroughTwoProxies) {
    Rsp rsp = parseRsp(
        "SIP/2.0 200 OK\r\n"
        "Via: SIP/2.0/UDP 127.0.0.1:5080;branch=z9hG4bKp1, SIP/2.0/UDP 127.0.0.1:5060;branch=z9hG4bKua\r\n"
        "Record-Route: <sip:127.0.0.1:5090;lr>\r\nRecord-Route: <sip:127.0.0.1:5080;lr>\r\n"
        "From: <sip:a@h>;tag=1\r\nTo: <sip:b@h>;tag=2\r\nCall-ID: x\r\n\r\n");
    ASSERT_NE(rsp, nullptr);
    // Two Via entries on one line make a list of two, reached here through the compact kind's
    // shared slot.
    auto* vias = static_cast<SipViaList*>(sipRspGetHdr(rsp.get(), SIP_HDR_COMPACT_VIA));
    ASSERT_NE(vias, nullptr);
    EXPECT_EQ(vias->count, 2);
    auto* rr = static_cast<SipRouteList*>(sipRspGetHdr(rsp.get(), SIP_HDR_RECORD_ROUTE));
    ASSERT_NE(rr, nullptr);
    EXPECT_EQ(rr->count, 2);
    // The two Record-Route lines print joined on one line with a comma, whereas Via and Contact
    // print one line per entry.
    EXPECT_NE(printed(rsp.get()).find("Record-Route:<sip:127.0.0.1:5090;lr>,<sip:127.0.0.1:5080;lr>\r\n"),
              std::string::npos);
}

TEST(PeerMessages, ThousandsOfViaAndContactLinesAllPrint) {
    std::string text = "OPTIONS sip:h SIP/2.0\r\nCall-ID: many\r\n";
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        text += "Via: SIP/2.0/UDP host" + std::to_string(i) + ";branch=z9hG4bK" + std::to_string(i) + "\r\n";
        text += "m: <sip:u" + std::to_string(i) + "@h>\r\n";
    }
    // 3000 Via lines and 3000 compact Contact lines, interleaved, each grow their own list in
    // arrival order.
    Req req = parseReq(text + "\r\n");
    auto* vias = hdr<SipViaList>(req.get(), SIP_HDR_VIA);
    auto* contacts = hdr<SipContact>(req.get(), SIP_HDR_CONTACT);
    ASSERT_NE(vias, nullptr);
    ASSERT_NE(contacts, nullptr);
    EXPECT_EQ(vias->count, 3000);
    EXPECT_EQ(contacts->count, 3000);
    EXPECT_STREQ(vias->last->sentBy, "host2999");
    EXPECT_STREQ(contacts->last->addr->url, "sip:u2999@h");
    std::string out = printed(req.get());
    // The first two Via entries print as adjacent lines.
    EXPECT_NE(out.find("Via:SIP/2.0/UDP host0;branch=z9hG4bK0\r\nVia:SIP/2.0/UDP host1;"), std::string::npos);
    EXPECT_NE(out.find("Via:SIP/2.0/UDP host2999;branch=z9hG4bK2999\r\n"), std::string::npos);
    EXPECT_NE(out.find("Contact:<sip:u2999@h>\r\n"), std::string::npos);
    // Added records chain behind the parsed ones.
    SipContact* more = sipContactNewFromText("Contact: <sip:extra@h>");
    // The add copies the new contact onto the end of the parsed list, so more can be freed at once
    // while the list fetched earlier counts 3001 and ends with extra.
    sipReqAddHdr(req.get(), SIP_HDR_CONTACT, more);
    sipContactFree(more);
    EXPECT_EQ(contacts->count, 3001);
    EXPECT_STREQ(contacts->last->addr->url, "sip:extra@h");
}
} // namespace
