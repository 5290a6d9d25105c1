// Contact: one entry per address, each with its expiry (seconds or a date), parameters and comment.
#pragma once

#include "message/sip_date.h"
#include "message/sip_name_addr.h"
#include "message/sip_param.h"

struct SipContactAddr {
    int addrCount; // always 1
    SipNameAddr* addr;
    int expires;          // seconds; -1 when absent or given as a date
    SipDate* expiresDate; // owned; null unless the expiry was given as a date
    int paramCount;
    SipParam* params; // every parameter but the expiry
    char* comment;    // owned, without its parentheses; null when none
    SipContactAddr* next;
};

struct SipContact {
    int count;
    SipContactAddr* first;
    SipContactAddr* last; // the entry appends go behind
};

// Parses a complete header line ("Contact:" or any name and a colon, then the value); the name is not
// checked. Null when text is null or the value does not parse.
SipContact* sipContactNewFromText(const char* text);
// Prints the header, one "Contact:" line per entry, each ending in CR LF. 1 when it fitted in size
// characters (terminator included) and was copied to buffer; 0 when it did not (buffer untouched) or
// when an address is longer than its 512-character print buffer. *length receives the length of the
// printed text without terminator.
int sipContactAsStr(const SipContact* contact, char* buffer, int size, int* length);
// Frees every entry. 1; null is accepted.
int sipContactFree(SipContact* contact);
SipContact* sipContactDup(const SipContact* contact);
