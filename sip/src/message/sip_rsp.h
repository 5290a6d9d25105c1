// A SIP response in memory: status line, header slots, body, the raw lines of headers not modelled,
// and its printed form. Add and set operations copy what they are given; get operations lend.
#pragma once

#include "adt/dx_str.h"
#include "message/sip_hdr_type.h"
#include "message/sip_msg_hdrs.h"
#include "message/sip_msg_parts.h"

struct SipRsp {
    SipStatusLine* statusLine; // null until set
    SipMsgHdrs hdrs;
    SipBody* body;  // null until set
    int modified;   // set by every change, cleared by printing
    DxStr* printed; // the printed text of the last print; null until then
};

SipRsp* sipRspNew();
void sipRspFree(SipRsp* rsp);

// Copies the three texts into the response's own status line. 0.
int sipRspSetStatusLine(SipRsp* rsp, const SipStatusLine* line);
SipStatusLine* sipRspGetStatusLine(SipRsp* rsp);
// Sets the status line to "SIP/2.0", "100", "Trying". 0.
int sipRspSetTryingLine(SipRsp* rsp);

// As sipReqAddHdr. A null value stores nothing (0); a kind without a response slot is logged and
// gives -1.
int sipRspAddHdr(SipRsp* rsp, int kind, const void* value);
void* sipRspGetHdr(SipRsp* rsp, int kind);

int sipRspSetBody(SipRsp* rsp, const SipBody* body);
SipBody* sipRspGetBody(SipRsp* rsp);

// Parses text into a new response; null when the status line is malformed.
SipRsp* sipRspNewFromTxt(const char* text);
// Parses text into rsp, which must be new; returns the parse status (SipParseStatus).
int sipRspParse(SipRsp* rsp, const char* text);
int sipRspAddHdrFromTxt(SipRsp* rsp, const char* text);
const char* sipRspPrint(SipRsp* rsp);
