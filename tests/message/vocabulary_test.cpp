/*
 * Checks the SIP vocabulary lookups: method names to the enum and back, status codes to reason
 * phrases, header names (long and one-letter compact) to kinds, and compact kinds to their long
 * kind and info entry. The table-driven tests print the input name on failure, so the broken case
 * can be seen at once.
 */
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_type.h"
#include "message/sip_method.h"
#include "message/sip_status_phrase.h"

#include <gtest/gtest.h>
#include <string>

namespace {
TEST(SipMethod, NamesMatchTrimmedInAnyCase) {
    struct Case {
        std::string name;
        SipMethodType method;
    } cases[] = {
        {"INVITE", INVITE},   {"  invite \t", INVITE},      {"Register", REGISTER},
        {"MESSAGE", MESSAGE}, {"UNSUBSCRIBE", UNSUBSCRIBE}, {"PUBLISH", UNKN_METHOD},
        {"", UNKN_METHOD},    {"INVITEX", UNKN_METHOD},
    };
    // Surrounding spaces, tabs and letter case are ignored. An extra letter ("INVITEX") or a name
    // missing from the enum ("PUBLISH") gives UNKN_METHOD.
    for (Case& c : cases)
        EXPECT_EQ(sipMethodOf(c.name.data()), c.method) << c.name;
    // A null pointer is accepted and treated like an unknown name.
    EXPECT_EQ(sipMethodOf(nullptr), UNKN_METHOD);
}

TEST(SipMethod, PrintedNamesAndDigestNames) {
    EXPECT_STREQ(sipMethodName(INVITE), "INVITE");
    EXPECT_STREQ(sipMethodName(MESSAGE), "MESSAGE");
    EXPECT_STREQ(sipMethodName(UNKN_METHOD), "UNKN_METHOD");
    // An out-of-range value prints the same text as UNKN_METHOD and does not fail.
    EXPECT_STREQ(sipMethodName(99), "UNKN_METHOD");
    EXPECT_STREQ(sipMethodDigestName(ACK), "ACK");
    // Unlike printed names, digest names are empty for unknown or negative methods.
    EXPECT_STREQ(sipMethodDigestName(UNKN_METHOD), "");
    EXPECT_STREQ(sipMethodDigestName(-1), "");
}

TEST(SipStatusPhrase, KnownAndUnknownCodes) {
    EXPECT_STREQ(sipStatusPhrase(100), "Trying");
    EXPECT_STREQ(sipStatusPhrase(488), "NOt Acceptable Here");
    EXPECT_STREQ(sipStatusPhrase(600), "Busy_Everywhere");
    EXPECT_STREQ(sipStatusPhrase(606), "Not Acceptable");
    // Codes the table does not list, like 412, get the same fallback phrase as an out-of-range
    // code.
    EXPECT_STREQ(sipStatusPhrase(412), "Error Status Code");
    EXPECT_STREQ(sipStatusPhrase(999), "Error Status Code");
}

TEST(SipHdrType, LongNamesCompactLettersAndUnknown) {
    struct Case {
        std::string name;
        int kind;
    } cases[] = {
        {"Call-ID", SIP_HDR_CALL_ID},
        {"call-id ", SIP_HDR_CALL_ID},
        {" WWW-AUTHENTICATE", SIP_HDR_WWW_AUTHENTICATE},
        {"v", SIP_HDR_COMPACT_VIA},
        {"T", SIP_HDR_COMPACT_TO},
        {"l", SIP_HDR_COMPACT_CONTENT_LENGTH},
        {"k", SIP_HDR_COMPACT_K},
        {"Via:", SIP_HDR_UNKNOWN},
        {"X-Custom", SIP_HDR_UNKNOWN},
        {"a", SIP_HDR_UNKNOWN},
        {"", SIP_HDR_UNKNOWN},
    };
    // Compact letters match in any case ("T"). A trailing colon, or an unassigned letter such as
    // "a", leaves the name unknown.
    for (Case& c : cases)
        EXPECT_EQ(sipHdrTypeOf(c.name.data()), c.kind) << c.name;
}

TEST(SipHdrKind, CompactFormsStandForTheirLongKind) {
    EXPECT_EQ(sipHdrLongKind(SIP_HDR_COMPACT_VIA), SIP_HDR_VIA);
    EXPECT_EQ(sipHdrLongKind(SIP_HDR_COMPACT_CALL_ID), SIP_HDR_CALL_ID);
    // A compact kind with no long counterpart maps to itself.
    EXPECT_EQ(sipHdrLongKind(SIP_HDR_COMPACT_K), SIP_HDR_COMPACT_K);
    EXPECT_EQ(sipHdrKindInfo(SIP_HDR_COMPACT_SUBJECT)->inRsp, false);
    // Unassigned compact kinds still have an info entry, but with no name. SIP_HDR_UNKNOWN and
    // negative kinds have no entry at all.
    EXPECT_EQ(sipHdrKindInfo(SIP_HDR_COMPACT_UNASSIGNED)->name, nullptr);
    EXPECT_EQ(sipHdrKindInfo(SIP_HDR_UNKNOWN), nullptr);
    EXPECT_EQ(sipHdrKindInfo(-1), nullptr);
}
} // namespace
