// The header slots shared by requests and responses: one slot per long kind, the int and index kinds
// held inline, and the raw lines of every header that is not modelled. Which slots a message type
// may use is told by the kind table; SipReq and SipRsp check it before they come here.
#pragma once

#include "adt/dx_str.h"
#include "message/sip_hdr_type.h"

struct SipHdrLine;

struct SipMsgHdrs {
    void* slot[SIP_HDR_LONG_COUNT]; // record or owned text of each record and text kind; null: absent
    int contentLength;              // 0 in a new message; -1 suppresses the line
    int maxForwards;                // -1: absent
    int hide;                       // SIP_HIDE_NONE: absent
    int priority;                   // SIP_PRIORITY_NONE: absent
    DxStr* unknown;                 // complete raw lines, each ending in CR LF; null when none
};

void sipMsgHdrsInit(SipMsgHdrs* hdrs);
// Frees every value and the raw lines; the slots are absent afterwards.
void sipMsgHdrsClear(SipMsgHdrs* hdrs);

// Stores a value that kind's parser made (taken over): replace kinds free the old value, chain kinds
// move the new entries behind the slot's (taking the value as the slot when it was empty).
void sipMsgHdrsTake(SipMsgHdrs* hdrs, int kind, void* value);
// Stores a copy of a caller's value the same way. Text kinds take a text, int kinds a pointer to an
// int, index kinds the index itself in the pointer. A null value of another kind stores nothing.
void sipMsgHdrsAddCopy(SipMsgHdrs* hdrs, int kind, const void* value);
// The slot's value (borrowed), a pointer to the inline int, or the index itself; SIP_HDR_UNKNOWN gives
// the raw lines. Null when absent.
void* sipMsgHdrsGet(SipMsgHdrs* hdrs, int kind);

// Appends text (complete lines) or the raw form of a parsed line to the raw lines.
void sipMsgHdrsAddRaw(SipMsgHdrs* hdrs, const char* text);
void sipMsgHdrsAddRawLine(SipMsgHdrs* hdrs, const SipHdrLine* line);

// Appends every present header of the given kinds, in that order, each through its kind's printer
// into a scratch buffer of SIP_HDR_PRINT_MAX characters, then the raw lines. A header whose text does
// not fit the scratch buffer is left out and logged with who as the prefix, except a chain kind (many
// Via or Contact lines, a long route), which gets a buffer of the size it needs.
constexpr int SIP_HDR_PRINT_MAX = 2048;
void sipMsgHdrsPrint(const SipMsgHdrs* hdrs, const SipHdrType* order, int count, DxStr* out, const char* who);
