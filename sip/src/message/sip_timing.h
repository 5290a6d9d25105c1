// Timing headers: Date, Retry-After, Session-Expires and Timestamp.
#pragma once

#include "message/sip_date.h"
#include "message/sip_param.h"

struct SipDateHdr {
    SipDate date;
};

struct SipRetryAfter {
    int seconds;   // -1 when a date is given
    SipDate* date; // owned, or null
    char* comment; // owned, without its parentheses, or null
    int duration;  // -1 when absent
};

struct SipSessionExpires {
    int seconds; // -1 until set
    int paramCount;
    SipParam* params;
};

struct SipTimestamp {
    char* value; // owned
    char* delay; // owned, or null
};
