// Via: one entry per hop, each printed on a line of its own.
#pragma once

struct SipReq;

struct SipVia {
    char* protocol;  // owned, "SIP"
    char* version;   // owned, "2.0"
    char* transport; // owned, for example "UDP"; at most SIP_VIA_TRANSPORT_MAX characters
    char* sentBy;    // owned: the host, optionally followed by a colon and the port
    int hidden;      // 1 when the "hidden" parameter is present
    int ttl;         // -1 when absent
    char* maddr;     // owned texts, null when absent
    char* received;
    char* branch;
    char* comment; // owned, without its parentheses; null when none
    SipVia* next;
};

struct SipViaList {
    int count;
    SipVia* first;
    SipVia* last;
};

// Longest transport token; a longer one makes the Via refused.
constexpr int SIP_VIA_TRANSPORT_MAX = 255;

SipViaList* sipViaListDup(const SipViaList* list);
void sipViaListFree(SipViaList* list);

// Parses a complete Via header line (the long name Via, one or more values) and puts its entries in
// front of the request's Via entries, in their order. 0, or -1 (nothing changed) when the name is not
// Via or the value does not parse. Sets the modified flag.
int sipReqAddViaHdrTop(SipReq* req, const char* text);
// Removes and frees the first Via entry (the last one leaves the request without Via). 0, or -1 when
// the request has none.
int sipReqDelViaHdrTop(SipReq* req);
