// CSeq: the sequence number and method of a request.
#pragma once

#include "message/sip_method.h"

struct SipCSeq {
    int seq;
    SipMethodType method;
    char* unknownMethod; // owned: the name of an UNKN_METHOD method as written; null otherwise
};
