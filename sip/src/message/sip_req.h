// A SIP request in memory: request line, header slots, body, the raw lines of headers not modelled,
// and its printed form. Add and set operations copy what they are given; get operations lend.
#pragma once

#include "adt/dx_str.h"
#include "message/sip_hdr_type.h"
#include "message/sip_msg_hdrs.h"
#include "message/sip_msg_parts.h"

struct SipReq {
    SipReqLine* reqLine; // null until set
    SipMsgHdrs hdrs;
    SipBody* body;  // null until set
    int modified;   // set by every change, cleared by printing
    DxStr* printed; // the printed text of the last print; null until then
};

SipReq* sipReqNew();
void sipReqFree(SipReq* req);

// Copies the method and both texts into the request's own request line. 0.
int sipReqSetReqLine(SipReq* req, const SipReqLine* line);
SipReqLine* sipReqGetReqLine(SipReq* req);

// Stores a copy of value in the kind's slot (replace or chain by kind). Call-ID, Organization and
// Subject take a text; Content-Length and Max-Forwards a pointer to an int; Hide and Priority the
// index itself, cast to a pointer. A kind without a request slot is logged and ignored. 0.
int sipReqAddHdr(SipReq* req, int kind, const void* value);
// The slot's value (borrowed); a pointer to the request's own int for Content-Length and Max-Forwards;
// the index for Hide and Priority; the raw lines for SIP_HDR_UNKNOWN. Null when absent or no slot.
void* sipReqGetHdr(SipReq* req, int kind);

// Stores a copy of the body; the Content-Length slot is not touched. 0.
int sipReqSetBody(SipReq* req, const SipBody* body);
SipBody* sipReqGetBody(SipReq* req);

// Parses text into a new request, never null; a malformed text yields what was parsed before the fault.
SipReq* sipReqNewFromTxt(const char* text);
// Parses text into req, which must be new; returns the parse status (SipParseStatus).
int sipReqParse(SipReq* req, const char* text);
// Parses one complete header line ("Name:value\r\n") and stores it. 0.
int sipReqAddHdrFromTxt(SipReq* req, const char* text);
// The message text (owned by the request; rebuilt only after a change), or null for a request never
// changed since it was created.
const char* sipReqPrint(SipReq* req);
