/*
 * Converts between method numbers and names through one table indexed by SipMethodType. The
 * table's last entry is the text given for unknown or out-of-range numbers.
 */
#include "message/sip_method.h"

#include "adt/c_str.h"

namespace {
constexpr const char* kNames[] = {"INVITE",    "ACK",         "OPTIONS", "BYE",     "CANCEL",
                                  "REGISTER",  "INFO",        "PRACK",   "COMET",   "REFER",
                                  "SUBSCRIBE", "UNSUBSCRIBE", "NOTIFY",  "MESSAGE", "UNKN_METHOD"};
// Keeps the table and the enum in step: adding a method without a name stops the build.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == UNKN_METHOD + 1, "one name per method");
} // namespace

SipMethodType sipMethodOf(char* name) {
    if (!name) return UNKN_METHOD;
    cStrTrim(name);
    // The loop stops before UNKN_METHOD, so the literal text "UNKN_METHOD" is never recognised as
    // a method.
    for (int m = 0; m < SIP_METHOD_KNOWN_COUNT; ++m) {
        if (cStrICmp(name, kNames[m]) == 0) return static_cast<SipMethodType>(m);
    }
    return UNKN_METHOD;
}

const char* sipMethodName(int method) {
    return method >= 0 && method <= UNKN_METHOD ? kNames[method] : kNames[UNKN_METHOD];
}

const char* sipMethodDigestName(int method) {
    return method >= 0 && method < SIP_METHOD_KNOWN_COUNT ? kNames[method] : "";
}
