// Capability and option headers: Accept, Allow, and the tag lists of Require, Proxy-Require and
// Unsupported.
#pragma once

#include "message/sip_method.h"
#include "message/sip_param.h"
#include "message/sip_token.h"

struct SipMediaRange {
    char* type;    // owned
    char* subtype; // owned
    int paramCount;
    SipParam* params;
    SipMediaRange* next;
};

struct SipAccept {
    int count;
    SipMediaRange* first;
};

// One flag per method INVITE to MESSAGE, 1 when allowed.
struct SipAllow {
    int allowed[SIP_METHOD_KNOWN_COUNT];
};

struct SipTagList {
    int count;
    SipToken* tags;
};
