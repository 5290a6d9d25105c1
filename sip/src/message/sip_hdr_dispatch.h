// Hands a header line to the parser of its kind.
#pragma once

#include "message/sip_hdr_line.h"

// 1 when the line's values parsed into a new value of the kind, stored in *record and owned by the
// caller (free it with the kind's release operation); 0 when they did not (nothing stored), also for
// the kinds without a parser and for a name or value element longer than SIP_HDR_ELEM_MAX; 2 when the
// line's name is not a name of that kind or the kind is outside 0 to 56 (nothing parsed).
int RFC822ToSipHeader(const SipHdrLine* line, int kind, void** record);
// As RFC822ToSipHeader for a line whose name was already looked up as a name of kind (the message
// parser's case): the name is not checked again.
int sipHdrValueParse(const SipHdrLine* line, int kind, void** record);
