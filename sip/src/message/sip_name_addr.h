// The name-addr of address headers: an optional display name and a URL, written inside angle
// brackets or bare. The URL is kept as text; sipURLNewFromTxt takes it apart when its parts are needed.
#pragma once

#include "message/sip_hdr_writer.h"
#include "message/sip_text_view.h"

struct SipNameAddr {
    char* displayName; // owned; null when none; kept with its quotes when quoted
    char* url;         // owned; as written
    int angle;         // 1 when the address was written inside angle brackets
    SipNameAddr* next; // the following address of a route list
};

// Longest printed address of a header (its print buffer, terminator included); Record-Route has a
// larger one.
constexpr int SIP_ADDR_PRINT_MAX = 512;
constexpr int SIP_RECORD_ROUTE_ADDR_PRINT_MAX = 1024;

// Parses a name-addr: without "<" the whole trimmed text is the URL; with "<" the display name is the
// text before it (null when none) and the URL the text up to the first ">" after it, both trimmed;
// anything after ">" is ignored. "<" and ">" inside quoted strings do not count. Null when "<" has no
// ">" after it, when a quoted string does not close within the display name, the URL or the whole
// text (or memory runs out).
SipNameAddr* sipNameAddrNewFromText(const char* text);
SipNameAddr* sipNameAddrParse(sipText::View text);
// A copy of one address (its next is null), or null for null.
SipNameAddr* sipNameAddrDup(const SipNameAddr* addr);
// Frees the address and every address chained behind it. Null is accepted.
void sipNameAddrFree(SipNameAddr* addr);

// Writes the display name, then "<", the URL and ">" (or the bare URL without angle brackets). An
// address whose text needs limit characters or more (terminator included) is refused: nothing is
// written and the writer reports failure.
void sipNameAddrPut(SipHdrWriter& out, const SipNameAddr* addr, int limit = SIP_ADDR_PRINT_MAX);
