// Helpers of the message text form shared by the transport and the parser.
#pragma once

#include "message/sip_hdr_line.h"
#include "message/sip_msg_parts.h"

enum SipMsgKind { SIP_MSG_UNKNOWN = 0, SIP_MSG_REQUEST = 1, SIP_MSG_RESPONSE = 2 };

// SIP_MSG_RESPONSE when text starts with "SIP"; SIP_MSG_REQUEST when it starts with one of the method
// names INVITE to MESSAGE (exact case) and a space; otherwise SIP_MSG_UNKNOWN.
int sipMsgKindOf(const char* text);

// Reads the body that starts at bodyText for the first Content-Length (or "l") line of the chain into
// body: its length is that value; when it is above 0 the text is a new copy of that many characters
// (fewer when bodyText ends first), else null. 1, or 0 when the chain has no Content-Length line.
int sipMsgReadBody(const char* bodyText, const SipHdrLine* firstLine, SipBody* body);
