// Start lines and body of a SIP message.
#pragma once

#include "message/sip_method.h"

struct SipReqLine {
    SipMethodType method;
    char* requestURI; // owned, kept exactly as received
    char* version;    // owned, "SIP/2.0" in practice
};

struct SipStatusLine {
    char* version;    // owned
    char* statusCode; // owned, for example "200"
    char* reason;     // owned reason phrase
};

struct SipBody {
    int length; // the Content-Length value the body was read for
    char* text; // owned, NUL-terminated
};

// A copy of the body (length and text), or null for null.
SipBody* sipBodyDup(const SipBody* body);
// Frees the body and its text. Null is accepted.
void sipBodyFree(SipBody* body);
