// From, To (and Referred-By): one address and its parameters; the tag is the parameter named "tag".
#pragma once

#include "message/sip_name_addr.h"
#include "message/sip_param.h"

struct SipPartyHdr {
    int addrCount; // always 1
    SipNameAddr* addr;
    int paramCount;
    SipParam* params;
};

// Parses the value of a From or To header (the first of comma-separated values): a name-addr, then
// ";"-separated parameters. Null when the address does not parse.
SipPartyHdr* sipPartyHdrNewFromText(const char* value);
SipPartyHdr* sipPartyHdrDup(const SipPartyHdr* party);
void sipPartyHdrFree(SipPartyHdr* party);
// The value of the tag parameter (borrowed), or null.
const char* sipPartyHdrGetTag(const SipPartyHdr* party);
