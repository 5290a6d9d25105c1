// Header kinds: every header a message can carry is reached by one of these numbers.
#pragma once

enum SipHdrType {
    SIP_HDR_ACCEPT = 0,
    SIP_HDR_ACCEPT_ENCODING = 1,
    SIP_HDR_ACCEPT_LANGUAGE = 2,
    SIP_HDR_ALLOW = 3,
    SIP_HDR_AUTHORIZATION = 4,
    SIP_HDR_CALL_ID = 5,
    SIP_HDR_CONTACT = 6,
    SIP_HDR_CONTENT_ENCODING = 7,
    SIP_HDR_CONTENT_LENGTH = 8,
    SIP_HDR_CONTENT_TYPE = 9,
    SIP_HDR_CSEQ = 10,
    SIP_HDR_DATE = 11,
    SIP_HDR_ENCRYPTION = 12,
    SIP_HDR_EVENT = 13,
    SIP_HDR_EXPIRES = 14,
    SIP_HDR_FROM = 15,
    SIP_HDR_HIDE = 16,
    SIP_HDR_MAX_FORWARDS = 17,
    SIP_HDR_ORGANIZATION = 18,
    SIP_HDR_PRIORITY = 19,
    SIP_HDR_PROXY_AUTHENTICATE = 20,
    SIP_HDR_PROXY_AUTHORIZATION = 21,
    SIP_HDR_PROXY_REQUIRE = 22,
    SIP_HDR_RECORD_ROUTE = 23,
    SIP_HDR_REFER_TO = 24,
    SIP_HDR_REFERRED_BY = 25,
    SIP_HDR_REMOTE_PARTY_ID = 26,
    SIP_HDR_REPLACES = 27,
    SIP_HDR_REQUIRE = 28,
    SIP_HDR_RESPONSE_KEY = 29,
    SIP_HDR_RETRY_AFTER = 30,
    SIP_HDR_ROUTE = 31,
    SIP_HDR_SERVER = 32,
    SIP_HDR_SESSION_EXPIRES = 33,
    SIP_HDR_SUBJECT = 34,
    SIP_HDR_TIMESTAMP = 35,
    SIP_HDR_TO = 36,
    SIP_HDR_UNSUPPORTED = 37,
    SIP_HDR_USER_AGENT = 38,
    SIP_HDR_VIA = 39,
    SIP_HDR_WARNING = 40,
    SIP_HDR_WWW_AUTHENTICATE = 41,
    // Compact forms: one letter each, treated exactly like their long kind; printed with the long name.
    SIP_HDR_COMPACT_CALL_ID = 42,          // i
    SIP_HDR_COMPACT_CONTACT = 43,          // m
    SIP_HDR_COMPACT_CONTENT_ENCODING = 44, // e
    SIP_HDR_COMPACT_CONTENT_LENGTH = 45,   // l
    SIP_HDR_COMPACT_CONTENT_TYPE = 46,     // c
    SIP_HDR_COMPACT_FROM = 47,             // f
    SIP_HDR_COMPACT_REFER_TO = 48,         // r
    SIP_HDR_COMPACT_REFERRED_BY = 49,      // b
    SIP_HDR_COMPACT_EVENT = 50,            // o
    SIP_HDR_COMPACT_SESSION_EXPIRES = 51,  // x
    SIP_HDR_COMPACT_SUBJECT = 52,          // s
    SIP_HDR_COMPACT_K = 53,                // k: no long form, not supported
    SIP_HDR_COMPACT_UNASSIGNED = 54,       // no name maps to it
    SIP_HDR_COMPACT_TO = 55,               // t
    SIP_HDR_COMPACT_VIA = 56,              // v
    SIP_HDR_UNKNOWN = 57,                  // any other name
};

// Long kinds 0 to 41 each have a slot in the messages that carry them.
constexpr int SIP_HDR_LONG_COUNT = 42;
// Kinds 0 to 56 have a row in the kind table.
constexpr int SIP_HDR_KIND_COUNT = 57;

// Hide values, kept in the request itself.
enum SipHide { SIP_HIDE_ROUTE = 0, SIP_HIDE_HOP = 1, SIP_HIDE_NONE = 2 };
// Priority values, kept in the request itself.
enum SipPriority {
    SIP_PRIORITY_EMERGENCY = 0,
    SIP_PRIORITY_URGENT = 1,
    SIP_PRIORITY_NORMAL = 2,
    SIP_PRIORITY_NON_URGENT = 3,
    SIP_PRIORITY_NONE = 4,
};

// Trims name in place and compares it, ignoring case, with the long names and the compact letters;
// SIP_HDR_UNKNOWN when none matches or name is null.
SipHdrType sipHdrTypeOf(char* name);
// As sipHdrTypeOf over the first length characters of name, which is not changed.
SipHdrType sipHdrTypeOfText(const char* name, int length);
