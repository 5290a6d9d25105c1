// SIP request methods: the numbers the whole stack uses and their names.
#pragma once

enum SipMethodType {
    INVITE = 0,
    ACK = 1,
    OPTIONS = 2,
    BYE = 3,
    CANCEL = 4,
    REGISTER = 5,
    INFO = 6,
    PRACK = 7,
    COMET = 8,
    REFER = 9,
    SUBSCRIBE = 10,
    UNSUBSCRIBE = 11,
    NOTIFY = 12,
    MESSAGE = 13,
    UNKN_METHOD = 14, // any other method name
};

// Methods INVITE to MESSAGE: the ones with a name of their own.
constexpr int SIP_METHOD_KNOWN_COUNT = 14;

// Trims name in place and compares it, ignoring case, with the method names; UNKN_METHOD when none
// matches or name is null.
SipMethodType sipMethodOf(char* name);
// The name of 0 to 14 ("UNKN_METHOD" for 14); "UNKN_METHOD" for any other value too.
const char* sipMethodName(int method);
// The name of 0 to 13, the empty text for any other value (the digest computation hashes it).
const char* sipMethodDigestName(int method);
