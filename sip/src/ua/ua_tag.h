// The tag rule of From (requests) and To (responses): a header without a tag gets one made from its
// address, the same for every message made for that address.
#pragma once

#include "message/sip_party.h"
#include "message/sip_req.h"
#include "message/sip_rsp.h"

// A copy of party with the parameter names in upper case and, when none is "TAG", a parameter "tag"
// appended whose value is the tag text of the address. Null for null or when memory runs out.
SipPartyHdr* uaTagPartyDup(const SipPartyHdr* party);
// The tag text of a URI text: its Base64 form (of "KIV_SIP_UA" when uri is null or empty) without
// "=" and line breaks, "/" replaced by "_". Written into out (size bytes); its length, or -1.
int uaTagText(const char* uri, char* out, int size);
// Replaces From of req (To of rsp) by its tagged copy. 0; -1 when there is none or it fails.
int uaReqTagFrom(SipReq* req);
int uaRspTagTo(SipRsp* rsp);
