// The authentication headers as the message keeps them: Authorization and Proxy-Authorization chain
// SipCredHdr entries (the slot holds the first), WWW-Authenticate and Proxy-Authenticate hold a
// SipChallengeList. Parameter values keep their quotes.
#pragma once

#include "message/sip_param.h"

struct SipCredHdr {
    char* scheme; // owned, for example "Digest"
    int paramCount;
    SipParam* params;
    SipCredHdr* next;
};

struct SipChallengeHdr {
    char* scheme; // owned
    int paramCount;
    SipParam* params;
    SipChallengeHdr* next;
};

struct SipChallengeList {
    int count;
    SipChallengeHdr* first;
    SipChallengeHdr* last;
};

// A new entry holding a copy of scheme and no parameter; null when memory runs out.
SipCredHdr* sipCredHdrNew(const char* scheme);
// Frees the entry and every entry chained behind it. Null is accepted.
void sipCredHdrFree(SipCredHdr* cred);
SipChallengeHdr* sipChallengeHdrNew(const char* scheme);
void sipChallengeHdrFree(SipChallengeHdr* challenge);
void sipChallengeListFree(SipChallengeList* list);
