// Call-transfer headers: Refer-To, Remote-Party-ID and Replaces (Referred-By is a SipPartyHdr). Each
// chains: the message slot holds the first entry.
#pragma once

#include "message/sip_name_addr.h"
#include "message/sip_param.h"

struct SipURL;

struct SipReferTo {
    SipURL* url; // owned
    SipReferTo* next;
};

struct SipRpid {
    SipNameAddr* addr;
    int paramCount;
    SipParam* params;
    SipRpid* next;
};

struct SipReplaces {
    char* callId; // owned
    int paramCount;
    SipParam* params;
    SipReplaces* next;
};
