/*
 * Builds at compile time the table that describes each header kind: printed name, the long kind it
 * stands for, whether requests and responses have a slot for it, how its value is stored, whether
 * a repeated line replaces or chains, its parse-failure status, and its operations. kLong holds
 * the 42 long kinds in enumeration order. kKinds appends the compact one-letter kinds as copies of
 * their long rows, so each kind number finds one row. static_asserts stop the build when a row
 * leaves its enumeration index or when a print order disagrees with the slots.
 */
#include "message/sip_hdr_kind.h"

#include "message/sip_parse_status.h"

#include <cstddef>
#include <iterator>

namespace {
// Short aliases keep each table row on one line.
constexpr bool Y = true;
constexpr bool N = false;
constexpr SipHdrStore REC = SIP_STORE_RECORD;
constexpr SipHdrStore TXT = SIP_STORE_TEXT;
constexpr SipHdrStore INT = SIP_STORE_INT;
constexpr SipHdrStore IDX = SIP_STORE_INDEX;
constexpr SipHdrRepeat REPLACE = SIP_REPEAT_REPLACE;
constexpr SipHdrRepeat CHAIN = SIP_REPEAT_CHAIN;
// Parse-failure status of the kinds outside the older numbered set: Event, Refer-To, Referred-By,
// Remote-Party-ID, Replaces and Session-Expires.
constexpr int NEWER = SIP_PARSE_UNSUPPORTED;

// n numbers the headers of the older set alphabetically.
constexpr int older(int n) {
    // The numbering skips the newer kinds. Expires is older(13) even though Event sits between it
    // and Encryption, which is older(12).
    return SIP_PARSE_HDR_BASE + n;
}

// A long row's longKind is its own kind, which tableMatchesEnumeration checks.
constexpr SipHdrKindInfo row(SipHdrType kind, const char* name, bool inReq, bool inRsp, SipHdrStore store,
                             SipHdrRepeat repeat, int failStatus, const SipHdrOps* ops) {
    return {kind, name, kind, inReq, inRsp, store, repeat, failStatus, ops};
}

// Copies the whole long row, including longKind, storage, repeat rule, failure status and ops, and
// replaces only kind and name. A compact line therefore parses and stores as its long kind does,
// and printers that look the name up through sipHdrLongKind write the long name.
constexpr SipHdrKindInfo compact(SipHdrType kind, const char* letter, const SipHdrKindInfo& of) {
    SipHdrKindInfo info = of;
    info.kind = kind;
    info.name = letter;
    return info;
}

// A compact kind without a long form: no message has a slot for it and nothing parses it.
constexpr SipHdrKindInfo unsupported(SipHdrType kind, const char* letter) {
    // longKind stays the compact kind itself and ops is null, so sipHdrValueParse logs the kind as
    // not supported and returns 0. The unassigned row also has a null name.
    return {kind, letter, kind, N, N, REC, REPLACE, NEWER, nullptr};
}

// clang-format off
constexpr SipHdrKindInfo kLong[SIP_HDR_LONG_COUNT] = {
    row(SIP_HDR_ACCEPT,              "Accept",              Y, Y, REC, REPLACE, older(0),  &kSipHdrOpsAccept),
    row(SIP_HDR_ACCEPT_ENCODING,     "Accept-Encoding",     Y, Y, REC, REPLACE, older(1),  &kSipHdrOpsCoding),
    row(SIP_HDR_ACCEPT_LANGUAGE,     "Accept-Language",     Y, Y, REC, REPLACE, older(2),  &kSipHdrOpsCoding),
    row(SIP_HDR_ALLOW,               "Allow",               Y, Y, REC, REPLACE, older(3),  &kSipHdrOpsAllow),
    row(SIP_HDR_AUTHORIZATION,       "Authorization",       Y, N, REC, CHAIN,   older(4),  &kSipHdrOpsCred),
    row(SIP_HDR_CALL_ID,             "Call-ID",             Y, Y, TXT, REPLACE, older(5),  &kSipHdrOpsText),
    row(SIP_HDR_CONTACT,             "Contact",             Y, Y, REC, CHAIN,   older(6),  &kSipHdrOpsContact),
    row(SIP_HDR_CONTENT_ENCODING,    "Content-Encoding",    Y, Y, REC, REPLACE, older(7),  &kSipHdrOpsCoding),
    row(SIP_HDR_CONTENT_LENGTH,      "Content-Length",      Y, Y, INT, REPLACE, older(8),  &kSipHdrOpsInt),
    row(SIP_HDR_CONTENT_TYPE,        "Content-Type",        Y, Y, REC, REPLACE, older(9),  &kSipHdrOpsContentType),
    row(SIP_HDR_CSEQ,                "CSeq",                Y, Y, REC, REPLACE, older(10), &kSipHdrOpsCSeq),
    row(SIP_HDR_DATE,                "Date",                Y, Y, REC, REPLACE, older(11), &kSipHdrOpsDate),
    row(SIP_HDR_ENCRYPTION,          "Encryption",          Y, Y, REC, REPLACE, older(12), &kSipHdrOpsKey),
    row(SIP_HDR_EVENT,               "Event",               Y, Y, REC, CHAIN,   NEWER,     &kSipHdrOpsEvent),
    row(SIP_HDR_EXPIRES,             "Expires",             Y, Y, REC, REPLACE, older(13), &kSipHdrOpsExpires),
    row(SIP_HDR_FROM,                "From",                Y, Y, REC, REPLACE, older(14), &kSipHdrOpsParty),
    row(SIP_HDR_HIDE,                "Hide",                Y, N, IDX, REPLACE, older(15), &kSipHdrOpsIndex),
    row(SIP_HDR_MAX_FORWARDS,        "Max-Forwards",        Y, N, INT, REPLACE, older(16), &kSipHdrOpsInt),
    row(SIP_HDR_ORGANIZATION,        "Organization",        Y, Y, TXT, REPLACE, older(17), &kSipHdrOpsText),
    row(SIP_HDR_PRIORITY,            "Priority",            Y, N, IDX, REPLACE, older(18), &kSipHdrOpsIndex),
    row(SIP_HDR_PROXY_AUTHENTICATE,  "Proxy-Authenticate",  N, Y, REC, CHAIN,   older(19), &kSipHdrOpsChallenge),
    row(SIP_HDR_PROXY_AUTHORIZATION, "Proxy-Authorization", Y, N, REC, CHAIN,   older(20), &kSipHdrOpsCred),
    row(SIP_HDR_PROXY_REQUIRE,       "Proxy-Require",       Y, N, REC, REPLACE, older(21), &kSipHdrOpsTagList),
    row(SIP_HDR_RECORD_ROUTE,        "Record-Route",        Y, Y, REC, CHAIN,   older(22), &kSipHdrOpsRoute),
    row(SIP_HDR_REFER_TO,            "Refer-To",            Y, Y, REC, CHAIN,   NEWER,     &kSipHdrOpsReferTo),
    row(SIP_HDR_REFERRED_BY,         "Referred-By",         Y, Y, REC, REPLACE, NEWER,     &kSipHdrOpsParty),
    row(SIP_HDR_REMOTE_PARTY_ID,     "Remote-Party-ID",     Y, Y, REC, CHAIN,   NEWER,     &kSipHdrOpsRpid),
    row(SIP_HDR_REPLACES,            "Replaces",            Y, Y, REC, CHAIN,   NEWER,     &kSipHdrOpsReplaces),
    row(SIP_HDR_REQUIRE,             "Require",             Y, N, REC, REPLACE, older(23), &kSipHdrOpsTagList),
    row(SIP_HDR_RESPONSE_KEY,        "Response-Key",        Y, N, REC, REPLACE, older(24), &kSipHdrOpsKey),
    row(SIP_HDR_RETRY_AFTER,         "Retry-After",         Y, Y, REC, REPLACE, older(25), &kSipHdrOpsRetryAfter),
    row(SIP_HDR_ROUTE,               "Route",               Y, N, REC, CHAIN,   older(26), &kSipHdrOpsRoute),
    row(SIP_HDR_SERVER,              "Server",              N, Y, REC, REPLACE, older(27), &kSipHdrOpsProduct),
    row(SIP_HDR_SESSION_EXPIRES,     "Session-Expires",     Y, Y, REC, REPLACE, NEWER,     &kSipHdrOpsSessionExpires),
    row(SIP_HDR_SUBJECT,             "Subject",             Y, N, TXT, REPLACE, older(28), &kSipHdrOpsText),
    row(SIP_HDR_TIMESTAMP,           "Timestamp",           Y, Y, REC, REPLACE, older(29), &kSipHdrOpsTimestamp),
    row(SIP_HDR_TO,                  "To",                  Y, Y, REC, REPLACE, older(30), &kSipHdrOpsParty),
    row(SIP_HDR_UNSUPPORTED,         "Unsupported",         N, Y, REC, REPLACE, older(31), &kSipHdrOpsTagList),
    row(SIP_HDR_USER_AGENT,          "User-Agent",          Y, Y, REC, REPLACE, older(32), &kSipHdrOpsProduct),
    row(SIP_HDR_VIA,                 "Via",                 Y, Y, REC, CHAIN,   older(33), &kSipHdrOpsVia),
    row(SIP_HDR_WARNING,             "Warning",             N, Y, REC, REPLACE, older(34), &kSipHdrOpsWarning),
    row(SIP_HDR_WWW_AUTHENTICATE,    "WWW-Authenticate",    N, Y, REC, CHAIN,   older(35), &kSipHdrOpsChallenge),
};

// Indexed by SipHdrType: the 42 long rows first, then the 15 compact rows from SIP_HDR_LONG_COUNT
// on.
constexpr SipHdrKindInfo kKinds[SIP_HDR_KIND_COUNT] = {
    kLong[0],  kLong[1],  kLong[2],  kLong[3],  kLong[4],  kLong[5],  kLong[6],  kLong[7],  kLong[8],
    kLong[9],  kLong[10], kLong[11], kLong[12], kLong[13], kLong[14], kLong[15], kLong[16], kLong[17],
    kLong[18], kLong[19], kLong[20], kLong[21], kLong[22], kLong[23], kLong[24], kLong[25], kLong[26],
    kLong[27], kLong[28], kLong[29], kLong[30], kLong[31], kLong[32], kLong[33], kLong[34], kLong[35],
    kLong[36], kLong[37], kLong[38], kLong[39], kLong[40], kLong[41],
    compact(SIP_HDR_COMPACT_CALL_ID,          "i", kLong[SIP_HDR_CALL_ID]),
    compact(SIP_HDR_COMPACT_CONTACT,          "m", kLong[SIP_HDR_CONTACT]),
    compact(SIP_HDR_COMPACT_CONTENT_ENCODING, "e", kLong[SIP_HDR_CONTENT_ENCODING]),
    compact(SIP_HDR_COMPACT_CONTENT_LENGTH,   "l", kLong[SIP_HDR_CONTENT_LENGTH]),
    compact(SIP_HDR_COMPACT_CONTENT_TYPE,     "c", kLong[SIP_HDR_CONTENT_TYPE]),
    compact(SIP_HDR_COMPACT_FROM,             "f", kLong[SIP_HDR_FROM]),
    compact(SIP_HDR_COMPACT_REFER_TO,         "r", kLong[SIP_HDR_REFER_TO]),
    compact(SIP_HDR_COMPACT_REFERRED_BY,      "b", kLong[SIP_HDR_REFERRED_BY]),
    compact(SIP_HDR_COMPACT_EVENT,            "o", kLong[SIP_HDR_EVENT]),
    compact(SIP_HDR_COMPACT_SESSION_EXPIRES,  "x", kLong[SIP_HDR_SESSION_EXPIRES]),
    compact(SIP_HDR_COMPACT_SUBJECT,          "s", kLong[SIP_HDR_SUBJECT]),
    unsupported(SIP_HDR_COMPACT_K,            "k"),
    unsupported(SIP_HDR_COMPACT_UNASSIGNED,   nullptr),
    compact(SIP_HDR_COMPACT_TO,               "t", kLong[SIP_HDR_TO]),
    compact(SIP_HDR_COMPACT_VIA,              "v", kLong[SIP_HDR_VIA]),
};
// clang-format on

// Every row sits at the index of its kind; a compact row stands for a long kind other than itself.
constexpr bool tableMatchesEnumeration() {
    for (int i = 0; i < SIP_HDR_KIND_COUNT; ++i) {
        const SipHdrKindInfo& k = kKinds[i];
        // A row out of place would make sipHdrKindInfo return another kind's data.
        if (k.kind != i) return false;
        // Long rows stand for themselves and need both a name and ops.
        if (i < SIP_HDR_LONG_COUNT && (k.longKind != i || !k.name || !k.ops)) return false;
        // Compact names are one character or null.
        if (i >= SIP_HDR_LONG_COUNT && k.name && k.name[1] != '\0') return false;
        // A row that stands for another kind must point at a long row, so one sipHdrLongKind step
        // lands on a long kind or on an unsupported row that stands for itself.
        if (k.longKind != i && k.longKind >= SIP_HDR_LONG_COUNT) return false;
    }
    return true;
}
static_assert(tableMatchesEnumeration(), "the header-kind table must follow SipHdrType");
// Spot checks: the compact Via row maps to Via, and the unsupported "k" row maps to itself.
static_assert(kKinds[SIP_HDR_COMPACT_VIA].longKind == SIP_HDR_VIA &&
                  kKinds[SIP_HDR_COMPACT_K].longKind == SIP_HDR_COMPACT_K,
              "compact rows stand for their long kind");

// Print orders of the two message types.
constexpr SipHdrType kReqOrder[] = {
    SIP_HDR_ACCEPT,
    SIP_HDR_ACCEPT_ENCODING,
    SIP_HDR_ACCEPT_LANGUAGE,
    SIP_HDR_ALLOW,
    SIP_HDR_AUTHORIZATION,
    SIP_HDR_CALL_ID,
    SIP_HDR_CONTACT,
    SIP_HDR_CONTENT_ENCODING,
    SIP_HDR_CONTENT_LENGTH,
    SIP_HDR_CONTENT_TYPE,
    SIP_HDR_CSEQ,
    SIP_HDR_DATE,
    SIP_HDR_ENCRYPTION,
    SIP_HDR_EVENT,
    SIP_HDR_EXPIRES,
    SIP_HDR_FROM,
    SIP_HDR_HIDE,
    SIP_HDR_MAX_FORWARDS,
    SIP_HDR_ORGANIZATION,
    SIP_HDR_PRIORITY,
    SIP_HDR_PROXY_AUTHORIZATION,
    SIP_HDR_PROXY_REQUIRE,
    SIP_HDR_RECORD_ROUTE,
    SIP_HDR_REQUIRE,
    SIP_HDR_REFER_TO,
    SIP_HDR_REFERRED_BY,
    SIP_HDR_REMOTE_PARTY_ID,
    SIP_HDR_REPLACES,
    SIP_HDR_RESPONSE_KEY,
    SIP_HDR_RETRY_AFTER,
    SIP_HDR_ROUTE,
    SIP_HDR_SESSION_EXPIRES,
    SIP_HDR_SUBJECT,
    SIP_HDR_TIMESTAMP,
    SIP_HDR_TO,
    SIP_HDR_USER_AGENT,
    SIP_HDR_VIA,
};

// Response order: 32 entries, one per response slot. It leaves out request-only kinds such as
// Route and Hide and adds Server, Unsupported, Warning and the two challenge kinds.
constexpr SipHdrType kRspOrder[] = {
    SIP_HDR_ACCEPT,
    SIP_HDR_ACCEPT_ENCODING,
    SIP_HDR_ACCEPT_LANGUAGE,
    SIP_HDR_ALLOW,
    SIP_HDR_CALL_ID,
    SIP_HDR_CONTACT,
    SIP_HDR_CONTENT_ENCODING,
    SIP_HDR_CONTENT_LENGTH,
    SIP_HDR_CONTENT_TYPE,
    SIP_HDR_CSEQ,
    SIP_HDR_DATE,
    SIP_HDR_ENCRYPTION,
    SIP_HDR_EVENT,
    SIP_HDR_EXPIRES,
    SIP_HDR_FROM,
    SIP_HDR_ORGANIZATION,
    SIP_HDR_PROXY_AUTHENTICATE,
    SIP_HDR_RECORD_ROUTE,
    SIP_HDR_REFER_TO,
    SIP_HDR_REFERRED_BY,
    SIP_HDR_REMOTE_PARTY_ID,
    SIP_HDR_REPLACES,
    SIP_HDR_RETRY_AFTER,
    SIP_HDR_SESSION_EXPIRES,
    SIP_HDR_SERVER,
    SIP_HDR_TIMESTAMP,
    SIP_HDR_TO,
    SIP_HDR_UNSUPPORTED,
    SIP_HDR_USER_AGENT,
    SIP_HDR_WARNING,
    SIP_HDR_VIA,
    SIP_HDR_WWW_AUTHENTICATE,
};

// A print order names every long kind the message type has a slot for, once, and nothing else.
template <size_t N>
constexpr bool coversSlots(const SipHdrType (&order)[N], bool req) {
    // slots counts the long kinds this message type has a slot for; each one must appear exactly
    // once in the order.
    size_t slots = 0;
    for (int kind = 0; kind < SIP_HDR_LONG_COUNT; ++kind) {
        if (!(req ? kKinds[kind].inReq : kKinds[kind].inRsp)) continue;
        ++slots;
        int seen = 0;
        for (SipHdrType k : order)
            seen += k == kind ? 1 : 0;
        // A missing or duplicated kind fails here.
        if (seen != 1) return false;
    }
    // A kind without a slot, or a compact kind, in the order makes N larger than slots and fails
    // here. For example, adding Server to the request order gives 38 entries for 37 slots.
    return slots == N;
}
static_assert(coversSlots(kReqOrder, true), "the request print order must follow the request slots");
static_assert(coversSlots(kRspOrder, false), "the response print order must follow the response slots");
} // namespace

const SipHdrKindInfo* sipHdrKindInfo(int kind) {
    // Null for any kind outside the table, such as -1 or SIP_HDR_KIND_COUNT.
    return kind >= 0 && kind < SIP_HDR_KIND_COUNT ? &kKinds[kind] : nullptr;
}

const SipHdrType* sipHdrPrintOrder(bool req, int* count) {
    // count may be null. Both arrays are static, so the returned pointer stays valid. The request
    // order has 37 entries and the response order 32.
    if (count) *count = req ? static_cast<int>(std::size(kReqOrder)) : static_cast<int>(std::size(kRspOrder));
    return req ? kReqOrder : kRspOrder;
}

int sipHdrLongKind(int kind) {
    // A compact kind gives its long kind, so the "v" row gives SIP_HDR_VIA. A long kind or an
    // unsupported row gives itself, and an out-of-range value comes back unchanged.
    return kind >= 0 && kind < SIP_HDR_KIND_COUNT ? kKinds[kind].longKind : kind;
}
