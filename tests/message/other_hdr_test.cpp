// Capability, descriptive, timing, option, transfer and event headers.
#include "addr_hdr_fixtures.h"
#include "message/sip_capability.h"
#include "message/sip_descriptive.h"
#include "message/sip_event.h"
#include "message/sip_key.h"
#include "message/sip_timing.h"
#include "message/sip_transfer.h"
#include "message/sip_url.h"
#include "message_fixtures.h"

#include <gtest/gtest.h>
#include <string>

namespace {
// One table row: the header kind, its line without CR LF, and the expected print.
struct RoundTrip {
    int kind;
    const char* line;
    const char* printed; // null: the line does not parse
};

class OtherHeaders : public ::testing::TestWithParam<RoundTrip> {};

// Parses the line, prints the record, copies it through the kind's dup operation, drops the
// original and prints the copy, which must then give the same text on its own.
TEST_P(OtherHeaders, ParsePrintAndCopy) {
    const RoundTrip& c = GetParam();
    HdrValue v = parseHdr(c.kind, c.line);
    if (!c.printed) {
        EXPECT_EQ(v.value, nullptr) << c.line;
        return;
    }
    ASSERT_NE(v.value, nullptr) << c.line;
    EXPECT_EQ(printHdr(c.kind, v.value), c.printed) << c.line;
    // The copy goes through sipHdrKindInfo(kind)->ops->dup, the same entry point for every kind,
    // and gets its own HdrValue.
    HdrValue copy(c.kind, sipHdrKindInfo(c.kind)->ops->dup(v.value));
    ASSERT_NE(copy.value, nullptr);
    v = HdrValue(); // the copy does not share anything with the source
    EXPECT_EQ(printHdr(c.kind, copy.value), c.printed) << c.line;
}

// clang-format off
const RoundTrip kCases[] = {
    {SIP_HDR_ACCEPT, "Accept: application/sdp;level=1, application/x-private, text/html",
     "Accept:application/sdp;level=1,application/x-private,text/html\r\n"},
    {SIP_HDR_ACCEPT, "Accept: application", nullptr},
    {SIP_HDR_ACCEPT, "Accept: application/sdp;level", nullptr},
    {SIP_HDR_ALLOW, "Allow: INVITE, BYE, ACK, UPDATE", "Allow:INVITE,ACK,BYE\r\n"},
    {SIP_HDR_ALLOW, "Allow: invite, bye", "Allow:\r\n"},
    {SIP_HDR_DATE, "Date: Sat, 13 Nov 2010 23:29:00 GMT", "Date:Sat, 13 Nov 2010 23:29:00 GMT\r\n"},
    {SIP_HDR_DATE, "Date: yesterday", nullptr},
    {SIP_HDR_ENCRYPTION, "Encryption: PGP version=2.6.2, encoding=ascii", "Encryption:PGP version=2.6.2,encoding=ascii\r\n"},
    {SIP_HDR_ENCRYPTION, "Encryption: PGP", "Encryption:PGP \r\n"},
    {SIP_HDR_RESPONSE_KEY, "Response-Key: PGP version=2.6.2, signed", nullptr},
    {SIP_HDR_RESPONSE_KEY, "Response-Key: PGP version=2.6.2", "Response-Key:PGP version=2.6.2\r\n"},
    {SIP_HDR_EVENT, "Event: presence.winfo;id=1;x", "Event:presence.winfo;id=1;x\r\n"},
    {SIP_HDR_COMPACT_EVENT, "o: dialog, refer;id=3", "Event:refer;id=3\r\n"},
    {SIP_HDR_PROXY_REQUIRE, "Proxy-Require: foo", "Proxy-Require:foo\r\n"},
    {SIP_HDR_REQUIRE, "Require: 100rel , timer", "Require:100rel,timer\r\n"},
    {SIP_HDR_UNSUPPORTED, "Unsupported: foo", "Unsupported:foo\r\n"},
    {SIP_HDR_REFER_TO, "Refer-To: sip:carol@chicago.com;method=INVITE", "Refer-To:sip:carol@chicago.com;method=INVITE\r\n"},
    {SIP_HDR_REFER_TO, "Refer-To: <sip:carol@chicago.com>", nullptr},
    {SIP_HDR_REFERRED_BY, "Referred-By: Bob <sip:bob@biloxi.com>;cid=a;x", "Referred-By:Bob<sip:bob@biloxi.com>;cid=a;x\r\n"},
    {SIP_HDR_COMPACT_REFERRED_BY, "b: <sip:bob@h", nullptr},
    {SIP_HDR_REMOTE_PARTY_ID, "Remote-Party-ID: \"A\" <sip:a@h>;party=calling;screen", "Remote-Party-ID:\"A\"<sip:a@h>;party=calling;screen\r\n"},
    {SIP_HDR_REPLACES, "Replaces: 98732@sip.example.com;from-tag=r33th4x0r;to-tag=ff87ff;early-only",
     "Replaces:98732@sip.example.com;from-tag=r33th4x0r;to-tag=ff87ff;early-only\r\n"},
    {SIP_HDR_REPLACES, "Replaces: a@h, b@h;to-tag=1", "Replaces:b@h;to-tag=1\r\n"},
    {SIP_HDR_RETRY_AFTER, "Retry-After: 18000;duration=3600", "Retry-After:18000;duration=3600\r\n"},
    {SIP_HDR_RETRY_AFTER, "Retry-After: 120 (I'm in a meeting);duration=60", "Retry-After:120(I'm in a meeting);duration=60\r\n"},
    {SIP_HDR_RETRY_AFTER, "Retry-After: Sat, 13 Nov 2010 23:29:00 GMT (back then)", "Retry-After:Sat, 13 Nov 2010 23:29:00 GMT(back then)\r\n"},
    {SIP_HDR_RETRY_AFTER, "Retry-After: Sat, 13 Nov", nullptr},
    {SIP_HDR_SERVER, "Server: kamailio (5.6.3 (x86_64/linux))", "Server:kamailio (5.6.3 (x86_64/linux))\r\n"},
    {SIP_HDR_USER_AGENT, "User-Agent: Softphone/1.0  (comment, with comma) Lib/2", "User-Agent:Softphone/1.0 (comment, with comma) Lib/2\r\n"},
    {SIP_HDR_SESSION_EXPIRES, "Session-Expires: 4000;refresher=uac", "Session-Expires:4000;refresher=uac\r\n"},
    {SIP_HDR_COMPACT_SESSION_EXPIRES, "x: 100, 1800;refresher=uas;y", "Session-Expires:1800;refresher=uas;y\r\n"},
    {SIP_HDR_TIMESTAMP, "Timestamp: 54 0.5", "Timestamp:54 0.5\r\n"},
    {SIP_HDR_TIMESTAMP, "Timestamp: 54", "Timestamp:54\r\n"},
    {SIP_HDR_TIMESTAMP, "Timestamp: 54. 5", nullptr},
    {SIP_HDR_TIMESTAMP, "Timestamp: 54 .5", nullptr},
    {SIP_HDR_WARNING, "Warning: 307 isi.edu \"Session parameter 'foo' not understood\", 301 isi.edu \"Incompatible network address type 'E.164'\"",
     "Warning:307 isi.edu \"Session parameter 'foo' not understood\",301 isi.edu \"Incompatible network address type 'E.164'\"\r\n"},
    {SIP_HDR_WARNING, "Warning: 307 isi.edu not-quoted", nullptr},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, OtherHeaders, ::testing::ValuesIn(kCases));

TEST(OtherHeaderRecords, Fields) {
    HdrValue rt = parseHdr(SIP_HDR_RETRY_AFTER, "Retry-After: 120 (meeting);duration=60");
    ASSERT_NE(rt.value, nullptr);
    // The comment is stored without its parentheses; seconds and duration are kept as numbers.
    EXPECT_EQ(rt.as<SipRetryAfter>()->seconds, 120);
    EXPECT_STREQ(rt.as<SipRetryAfter>()->comment, "meeting");
    EXPECT_EQ(rt.as<SipRetryAfter>()->duration, 60);

    HdrValue ev = parseHdr(SIP_HDR_EVENT, "Event: a.b.c;id=7");
    ASSERT_NE(ev.value, nullptr);
    // a.b.c splits into package a and a chain of sub-packages, b then c.
    EXPECT_STREQ(ev.as<SipEvent>()->package, "a");
    ASSERT_NE(ev.as<SipEvent>()->subPackages, nullptr);
    EXPECT_STREQ(ev.as<SipEvent>()->subPackages->next->text, "c");

    HdrValue ua = parseHdr(SIP_HDR_USER_AGENT, "User-Agent: baresip v1.0.0 (x86_64/linux)");
    ASSERT_NE(ua.value, nullptr);
    // baresip, v1.0.0 and the parenthesised comment count as three items.
    EXPECT_EQ(ua.as<SipProductList>()->count, 3);

    HdrValue req = parseHdr(SIP_HDR_REQUIRE, "Require: 100rel, timer");
    ASSERT_NE(req.value, nullptr);
    EXPECT_EQ(req.as<SipTagList>()->count, 2);

    HdrValue allow = parseHdr(SIP_HDR_ALLOW, "Allow: INVITE, ACK, BYE, FOO");
    ASSERT_NE(allow.value, nullptr);
    // allowed is indexed by method; methods not listed stay 0.
    EXPECT_EQ(allow.as<SipAllow>()->allowed[INVITE], 1);
    EXPECT_EQ(allow.as<SipAllow>()->allowed[CANCEL], 0);

    HdrValue refer = parseHdr(SIP_HDR_REFER_TO, "Refer-To: sip:carol@chicago.com");
    ASSERT_NE(refer.value, nullptr);
    // The Refer-To address is held as a parsed SipURL, so the URL getters read it.
    EXPECT_STREQ(sipURLGetHost(refer.as<SipReferTo>()->url), "chicago.com");
}

TEST(OtherHeaderMessages, ChainKindsChainAndPrintOneLineEach) {
    // Several lines of Event, Replaces, Refer-To (with compact r) and Remote-Party-ID each add a
    // record to their kind's chain, and each record prints as its own line in arrival order;
    // within one line the table above keeps only the last entry.
    Req req = parseReq("SUBSCRIBE sip:x SIP/2.0\r\nEvent: presence\r\no: dialog;id=2\r\n"
                       "Replaces: a@h;to-tag=1\r\nReplaces: b@h\r\nRefer-To: sip:c@h\r\nr: sip:d@h\r\n"
                       "Remote-Party-ID: <sip:e@h>\r\nRemote-Party-ID: <sip:f@h>;party=called\r\n\r\n");
    std::string out = printed(req.get());
    for (const char* lines :
         {"Event:presence\r\nEvent:dialog;id=2\r\n", "Replaces:a@h;to-tag=1\r\nReplaces:b@h\r\n",
          "Refer-To:sip:c@h\r\nRefer-To:sip:d@h\r\n",
          "Remote-Party-ID:<sip:e@h>\r\nRemote-Party-ID:<sip:f@h>;party=called\r\n"}) {
        EXPECT_NE(out.find(lines), std::string::npos) << lines << "\nin\n" << out;
    }
    // Adding a record copies it behind the others.
    auto* events = static_cast<SipEvent*>(sipReqGetHdr(req.get(), SIP_HDR_EVENT));
    HdrValue more = parseHdr(SIP_HDR_EVENT, "Event: message-summary");
    // The add appends a copy of more to the existing chain, so the head fetched earlier reaches
    // it, and the pointer differs from more, which stays with its HdrValue.
    sipReqAddHdr(req.get(), SIP_HDR_EVENT, more.value);
    EXPECT_STREQ(events->next->next->package, "message-summary");
    EXPECT_NE(events->next->next, more.as<SipEvent>());
}

TEST(OtherHeaderMessages, PriorityAndHideWords) {
    Req req = parseReq("INVITE sip:x SIP/2.0\r\nPriority: URGENT\r\nHide: hop\r\n\r\n");
    // Priority words match in any case and print in lower case, right after Hide.
    EXPECT_EQ(reinterpret_cast<intptr_t>(sipReqGetHdr(req.get(), SIP_HDR_PRIORITY)), SIP_PRIORITY_URGENT);
    EXPECT_NE(printed(req.get()).find("Hide:hop\r\nPriority:urgent\r\n"), std::string::npos);
    Req unknown = parseReq("INVITE sip:x SIP/2.0\r\nPriority: whenever\r\n\r\n");
    // An unknown priority word leaves the slot at none, and no Priority line is printed, raw or
    // otherwise.
    EXPECT_EQ(printed(unknown.get()).find("Priority"), std::string::npos);
}

TEST(OtherHeaderMessages, SubjectKeepsCommasOrganizationDoesNot) {
    Req req = parseReq("INVITE sip:x SIP/2.0\r\nSubject: lunch, now\r\nOrganization: Boxes, Inc\r\n\r\n");
    std::string out = printed(req.get());
    // Organization drops the comma from its text while Subject keeps it; both keep the blank after
    // the colon.
    EXPECT_NE(out.find("Organization: Boxes Inc\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Subject: lunch, now\r\n"), std::string::npos) << out;
}
} // namespace
