// Building blocks of the address headers (parameters, name-addr, SIP date) and From and To.
#include "addr_hdr_fixtures.h"
#include "message/sip_date.h"
#include "message/sip_name_addr.h"
#include "message/sip_param.h"
#include "message/sip_party.h"

#include <gtest/gtest.h>
#include <string>

namespace {
std::string orNull(const char* text) {
    return text ? text : "(null)";
}

TEST(SipNameAddr, Forms) {
    struct Case {
        const char* text;
        const char* display;
        const char* url;
        int angle;
    } cases[] = {
        {"sip:bob@biloxi.com", nullptr, "sip:bob@biloxi.com", 0},
        {" <sip:bob@biloxi.com> ", nullptr, "sip:bob@biloxi.com", 1},
        {"Bob <sip:bob@biloxi.com>", "Bob", "sip:bob@biloxi.com", 1},
        {"\"Bob Smith\"< sip:bob@biloxi.com >;tag=1", "\"Bob Smith\"", "sip:bob@biloxi.com", 1},
        // Angle brackets inside a quoted display name are part of the name.
        {"\"a <b> c\" <sip:c@d>", "\"a <b> c\"", "sip:c@d", 1},
        // ">" inside a quoted string within the URL does not end it.
        {"<sip:h;x=\"<y>\">;z", nullptr, "sip:h;x=\"<y>\"", 1},
    };
    for (const Case& c : cases) {
        SipNameAddr* a = sipNameAddrNewFromText(c.text);
        ASSERT_NE(a, nullptr) << c.text;
        EXPECT_EQ(orNull(a->displayName), orNull(c.display)) << c.text;
        EXPECT_STREQ(a->url, c.url) << c.text;
        EXPECT_EQ(a->angle, c.angle) << c.text;
        sipNameAddrFree(a);
    }
    // No closing ">", or a quoted string that never closes.
    for (const char* text : {"Bob <sip:bob@biloxi.com", "\"Bob <sip:bob@h>", "<sip:a\"b>", "sip:a\"b"})
        EXPECT_EQ(sipNameAddrNewFromText(text), nullptr) << text;
    EXPECT_EQ(sipNameAddrNewFromText(nullptr), nullptr);
}

TEST(SipParam, FromTextSplitsAtTheFirstEquals) {
    SipParam* p = sipParamNewFromText("  q = 0.7=x ");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name, "q");
    EXPECT_STREQ(p->value, "0.7=x");
    sipParamFree(p);
    p = sipParamNewFromText("lr");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->value, nullptr);
    sipParamFree(p);
    EXPECT_EQ(sipParamNewFromText("  "), nullptr);
}

TEST(SipDate, ParsesAndPrints) {
    SipDate d;
    ASSERT_EQ(sipDateParse("  Sat, 13 Nov 2010 23:29:00 GMT ", &d), 1);
    EXPECT_EQ(d.weekday, 5);
    EXPECT_EQ(d.month, 10);
    EXPECT_STREQ(d.day, "13");
    EXPECT_STREQ(d.year, "2010");
    EXPECT_STREQ(d.time, "23:29:00");
    char buffer[64];
    SipHdrWriter out(buffer, sizeof buffer);
    sipDatePut(out, &d);
    ASSERT_EQ(out.finish(nullptr), 1);
    EXPECT_STREQ(buffer, "Sat, 13 Nov 2010 23:29:00 GMT");
    ASSERT_EQ(sipDateParse("thu, 01 dec 1994 16:00:00 GMT", &d), 1);
    EXPECT_EQ(d.weekday, 3);
    EXPECT_EQ(d.month, 11);
}

TEST(SipDate, Refusals) {
    SipDate d;
    for (const char* text : {"Sat 13 Nov 2010 23:29:00 GMT", "Sab, 13 Nov 2010 23:29:00 GMT",
                             "Sat, 13 November 2010 23:29:00 GMT", "Sat, 13 Nov 2010 23:29:00 UTC",
                             "Sat, 13 Nov 2010 23:29:00", "Sat, 13 Nov", "Sat,", "Sat, 13", ""}) {
        EXPECT_EQ(sipDateParse(text, &d), 0) << text;
    }
    // Without a space after the time the year and time are emptied.
    ASSERT_EQ(sipDateParse("Sat, 13 Nov 2010 23:29:00", &d), 0);
    EXPECT_STREQ(d.year, "");
    EXPECT_STREQ(d.time, "");
    // Over-long year and time are cut to their fields.
    ASSERT_EQ(sipDateParse("Sat, 13 Nov 201000 23:29:00.123 GMT", &d), 1);
    EXPECT_STREQ(d.year, "2010");
    EXPECT_STREQ(d.time, "23:29:00");
}

TEST(SipPartyHdr, ToWithDisplayNameAngleAndTag) {
    HdrValue to = parseHdr(SIP_HDR_TO, "To: Bob <sip:bob@biloxi.com>;tag=a6c85cf");
    ASSERT_NE(to.value, nullptr);
    SipPartyHdr* p = to.as<SipPartyHdr>();
    EXPECT_EQ(p->addrCount, 1);
    EXPECT_STREQ(p->addr->displayName, "Bob");
    EXPECT_STREQ(p->addr->url, "sip:bob@biloxi.com");
    EXPECT_EQ(p->addr->angle, 1);
    ASSERT_EQ(p->paramCount, 1);
    EXPECT_STREQ(p->params->name, "tag");
    EXPECT_STREQ(sipPartyHdrGetTag(p), "a6c85cf");
    EXPECT_EQ(printHdr(SIP_HDR_TO, p), "To:Bob<sip:bob@biloxi.com>;tag=a6c85cf\r\n");
}

TEST(SipPartyHdr, Forms) {
    struct Case {
        int kind;
        const char* line;
        const char* printed;
    } cases[] = {
        // Without angle brackets the parameters still follow after ";".
        {SIP_HDR_FROM, "From: sip:alice@atlanta.com;tag=88sja8x",
         "From:sip:alice@atlanta.com;tag=88sja8x\r\n"},
        // A parameter without value is printed with "=".
        {SIP_HDR_TO, "To: <sip:bob@biloxi.com>;x-flag", "To:<sip:bob@biloxi.com>;x-flag=\r\n"},
        // A ";" inside the angle brackets belongs to the URL.
        {SIP_HDR_FROM, "From: <sip:a@h;transport=tcp>;tag=1", "From:<sip:a@h;transport=tcp>;tag=1\r\n"},
        // Compact forms print with the long name; only the first value is used.
        {SIP_HDR_COMPACT_FROM, "f: \"A, B\" <sip:ab@h>;tag=2, <sip:other@h>",
         "From:\"A, B\"<sip:ab@h>;tag=2\r\n"},
        // A ";" inside a quoted display name does not start the parameters.
        {SIP_HDR_TO, "t: \"Bob; Jr\" <sip:bob@h>", "To:\"Bob; Jr\"<sip:bob@h>\r\n"},
    };
    for (const Case& c : cases) {
        HdrValue v = parseHdr(c.kind, c.line);
        ASSERT_NE(v.value, nullptr) << c.line;
        EXPECT_EQ(printHdr(c.kind, v.value), c.printed) << c.line;
    }
    EXPECT_EQ(parseHdr(SIP_HDR_FROM, "From: Bob <sip:bob@h;tag=1").value, nullptr);
}

TEST(SipPartyHdr, AddressBeyondItsPrintBufferIsRefused) {
    std::string fits(SIP_ADDR_PRINT_MAX - 3, 'u'), tooLong(SIP_ADDR_PRINT_MAX - 2, 'u'); // + "<>"
    SipPartyHdr* p = sipPartyHdrNewFromText(("<" + fits + ">;tag=1").c_str());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(printHdr(SIP_HDR_FROM, p), "From:<" + fits + ">;tag=1\r\n");
    std::free(p->addr->url);
    p->addr->url = strdup(tooLong.c_str());
    EXPECT_EQ(printHdr(SIP_HDR_FROM, p), "(refused)");
    sipPartyHdrFree(p);
}

TEST(SipPartyHdr, DupIsDeep) {
    SipPartyHdr* p = sipPartyHdrNewFromText("\"Al\" <sip:al@h>;tag=9;x=y");
    SipPartyHdr* copy = sipPartyHdrDup(p);
    std::string before = printHdr(SIP_HDR_FROM, p);
    sipPartyHdrFree(p);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->paramCount, 2);
    EXPECT_EQ(printHdr(SIP_HDR_FROM, copy), before);
    sipPartyHdrFree(copy);
}
} // namespace
