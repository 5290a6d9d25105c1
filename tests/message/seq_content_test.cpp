// Sequencing and content headers: CSeq, Expires, Content-Type and the coding lists.
#include "addr_hdr_fixtures.h"
#include "message/sip_coding.h"
#include "message/sip_content_type.h"
#include "message/sip_cseq.h"
#include "message/sip_expires.h"
#include "message/sip_parse_status.h"
#include "message_fixtures.h"

#include <gtest/gtest.h>
#include <string>

namespace {
// One case for a header line: the kind to parse it as, the input line, and the exact text the
// printer must produce.
struct RoundTrip {
    int kind;
    const char* line;
    const char* printed; // null: the line does not parse
};

// For each case, the line is parsed and printed; the parsed value is then duplicated through the
// kind's ops->dup, and the copy is printed too. The parser, the printer and dup are all held to
// the same text.
void checkRoundTrips(const RoundTrip* cases, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const RoundTrip& c = cases[i];
        HdrValue v = parseHdr(c.kind, c.line);
        if (!c.printed) {
            EXPECT_EQ(v.value, nullptr) << c.line;
            continue;
        }
        ASSERT_NE(v.value, nullptr) << c.line;
        EXPECT_EQ(printHdr(c.kind, v.value), c.printed) << c.line;
        // A copy prints the same.
        HdrValue copy(c.kind, sipHdrKindInfo(c.kind)->ops->dup(v.value));
        EXPECT_EQ(printHdr(c.kind, copy.value), c.printed) << c.line;
    }
}

TEST(SipCSeq, NumberAndMethod) {
    HdrValue v = parseHdr(SIP_HDR_CSEQ, "CSeq: 1 INVITE");
    ASSERT_NE(v.value, nullptr);
    EXPECT_EQ(v.as<SipCSeq>()->seq, 1);
    EXPECT_EQ(v.as<SipCSeq>()->method, INVITE);
    EXPECT_EQ(v.as<SipCSeq>()->unknownMethod, nullptr);
    HdrValue update = parseHdr(SIP_HDR_CSEQ, "CSeq: 8 UPDATE");
    ASSERT_NE(update.value, nullptr);
    EXPECT_EQ(update.as<SipCSeq>()->method, UNKN_METHOD);
    EXPECT_STREQ(update.as<SipCSeq>()->unknownMethod, "UPDATE");
    // A record built by hand without the name prints the table word.
    SipCSeq bare = {8, UNKN_METHOD, nullptr};
    // A hand-built record with no name prints the enum word itself.
    EXPECT_EQ(printHdr(SIP_HDR_CSEQ, &bare), "CSeq:8 UNKN_METHOD\r\n");
    // Surrounding spaces vanish and the method is uppercased; a fractional number keeps only its
    // integer part (3.7 prints as 3); a missing method, a non-numeric number or a negative number
    // is refused.
    const RoundTrip cases[] = {
        {SIP_HDR_CSEQ, "CSeq:  4711   register ", "CSeq:4711 REGISTER\r\n"},
        // An extension method keeps its name (an answer must carry it back).
        {SIP_HDR_CSEQ, "CSeq: 8 UPDATE", "CSeq:8 UPDATE\r\n"},
        {SIP_HDR_CSEQ, "CSeq: 3.7 BYE", "CSeq:3 BYE\r\n"},
        {SIP_HDR_CSEQ, "CSeq: 25", nullptr},
        {SIP_HDR_CSEQ, "CSeq: many INVITE", nullptr},
        {SIP_HDR_CSEQ, "CSeq: -1 INVITE", nullptr},
    };
    checkRoundTrips(cases, std::size(cases));
}

TEST(SipCSeq, WithoutSpaceStaysRaw) {
    Req req(sipReqNew());
    // A CSeq without a method makes the whole parse return SIP_PARSE_HDR_BASE + 10, and the line,
    // CRLF included, is kept verbatim as an unknown header.
    EXPECT_EQ(sipReqParse(req.get(), "BYE sip:x SIP/2.0\r\nCSeq: 25\r\n\r\n"), SIP_PARSE_HDR_BASE + 10);
    EXPECT_EQ(text(sipReqGetHdr(req.get(), SIP_HDR_UNKNOWN)), "CSeq: 25\r\n");
}

TEST(SipExpires, SecondsAndDates) {
    HdrValue zero = parseHdr(SIP_HDR_EXPIRES, "Expires:0\r\n");
    ASSERT_NE(zero.value, nullptr);
    EXPECT_EQ(zero.as<SipExpires>()->seconds, 0);
    HdrValue date = parseHdr(SIP_HDR_EXPIRES, "Expires: Sat, 13 Nov 2010 23:29:00 GMT");
    ASSERT_NE(date.value, nullptr);
    // A date leaves seconds at -1 and fills date instead.
    EXPECT_EQ(date.as<SipExpires>()->seconds, -1);
    ASSERT_NE(date.as<SipExpires>()->date, nullptr);
    // Leading zeros collapse ("000" prints as 0), day and month names are capitalised on printing,
    // and only the GMT zone is accepted.
    const RoundTrip cases[] = {
        {SIP_HDR_EXPIRES, "Expires: 3600", "Expires:3600\r\n"},
        {SIP_HDR_EXPIRES, "Expires: 000", "Expires:0\r\n"},
        {SIP_HDR_EXPIRES, "Expires: thu, 01 dec 1994 16:00:00 GMT",
         "Expires:Thu, 01 Dec 1994 16:00:00 GMT\r\n"},
        {SIP_HDR_EXPIRES, "Expires: soon", nullptr},
        {SIP_HDR_EXPIRES, "Expires: -1", nullptr},
        {SIP_HDR_EXPIRES, "Expires: Sat, 13 Nov 2010 23:29:00 UTC", nullptr},
        // Longer than the 32-character working buffer.
        {SIP_HDR_EXPIRES, "Expires: Sat, 13 November 2010 23:29:00 GMT", nullptr},
    };
    checkRoundTrips(cases, std::size(cases));
}

TEST(SipContentType, TypeSubtypeParameters) {
    HdrValue v = parseHdr(SIP_HDR_CONTENT_TYPE, "Content-Type:application/sdp\r\n");
    ASSERT_NE(v.value, nullptr);
    EXPECT_STREQ(v.as<SipContentType>()->type, "application");
    EXPECT_STREQ(v.as<SipContentType>()->subtype, "sdp");
    EXPECT_EQ(v.as<SipContentType>()->paramCount, 0);
    // The compact "c:" name prints as Content-Type; spaces around ';' and '=' are dropped; the ';'
    // inside the quoted boundary does not split it; a second media type, or a type without a
    // subtype, is refused.
    const RoundTrip cases[] = {
        {SIP_HDR_CONTENT_TYPE, "Content-Type:application/sdp", "Content-Type:application/sdp\r\n"},
        {SIP_HDR_COMPACT_CONTENT_TYPE, "c: multipart/mixed ; boundary=\"a;b\" ;charset = utf-8",
         "Content-Type:multipart/mixed;boundary=\"a;b\";charset=utf-8\r\n"},
        {SIP_HDR_CONTENT_TYPE, "Content-Type: text/plain, text/html", nullptr},
        {SIP_HDR_CONTENT_TYPE, "Content-Type: sdp", nullptr},
    };
    checkRoundTrips(cases, std::size(cases));
}

TEST(SipCodingList, ThreeGrammars) {
    HdrValue single = parseHdr(SIP_HDR_CONTENT_ENCODING, "Content-Encoding: gzip");
    ASSERT_NE(single.value, nullptr);
    EXPECT_EQ(single.as<SipCodingList>()->count, 1);
    EXPECT_STREQ(single.as<SipCodingList>()->first->token, "gzip");
    EXPECT_EQ(single.as<SipCodingList>()->first->q, nullptr);
    // Content-Encoding takes any parameter but prints it as q (level=9 becomes q=9).
    // Accept-Encoding refuses any other parameter and a q without a value. An empty
    // Accept-Encoding is accepted and prints empty. Accept-Language also rewrites a parameter name
    // to q (x= 0.8 becomes q=0.8).
    const RoundTrip cases[] = {
        {SIP_HDR_CONTENT_ENCODING, "Content-Encoding: gzip", "Content-Encoding:gzip\r\n"},
        {SIP_HDR_COMPACT_CONTENT_ENCODING, "e: gzip;level=9, deflate",
         "Content-Encoding:gzip;q=9,deflate\r\n"},
        {SIP_HDR_ACCEPT_ENCODING, "Accept-Encoding: gzip;q=0.5, identity",
         "Accept-Encoding:gzip;q=0.5,identity\r\n"},
        {SIP_HDR_ACCEPT_ENCODING, "Accept-Encoding: gzip;level=1", nullptr},
        {SIP_HDR_ACCEPT_ENCODING, "Accept-Encoding: gzip;q", nullptr},
        {SIP_HDR_ACCEPT_ENCODING, "Accept-Encoding:", "Accept-Encoding:\r\n"},
        {SIP_HDR_ACCEPT_LANGUAGE, "Accept-Language: da, en-gb;x= 0.8 , en;q=0.7",
         "Accept-Language:da,en-gb;q=0.8,en;q=0.7\r\n"},
        {SIP_HDR_ACCEPT_LANGUAGE, "Accept-Language: en;q", nullptr},
    };
    checkRoundTrips(cases, std::size(cases));
}

TEST(SipTextKinds, CallIdKeepsThePartBeforeAComma) {
    Req req = parseReq("BYE sip:x SIP/2.0\r\nCall-ID: abc@h, def\r\nMax-Forwards: 0\r\n\r\n");
    // The Call-ID value stops at the comma, and the header after it is still parsed; Max-Forwards
    // 0 is stored and printed as 0, not dropped.
    EXPECT_EQ(text(sipReqGetHdr(req.get(), SIP_HDR_CALL_ID)), "abc@h");
    EXPECT_EQ(*static_cast<int*>(sipReqGetHdr(req.get(), SIP_HDR_MAX_FORWARDS)), 0);
    EXPECT_NE(printed(req.get()).find("Max-Forwards:0\r\n"), std::string::npos);
}
} // namespace
