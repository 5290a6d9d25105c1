// The header-kind table: for every kind its name, the message types with a slot for it, how it is
// stored and repeated, the parse status its failure gives, and the family of operations that parse,
// print, copy and free its value. Each header family lives in a file of its own and exports its
// operations here.
#pragma once

#include "message/sip_hdr_line.h"
#include "message/sip_hdr_type.h"

// How a message keeps the value of a kind.
enum SipHdrStore {
    SIP_STORE_RECORD, // a record of the kind's family, owned by the message
    SIP_STORE_TEXT,   // an owned text
    SIP_STORE_INT,    // an int inside the message
    SIP_STORE_INDEX,  // a word index inside the message
};

// What a second occurrence does.
enum SipHdrRepeat {
    SIP_REPEAT_REPLACE, // the later one wins
    SIP_REPEAT_CHAIN,   // the later entries are appended behind the earlier ones
};

// Operations of one header family. A value is the kind's record, an owned text for text kinds, or a
// heap int for int and index kinds.
struct SipHdrOps {
    // 1 with a new value (owned by the caller) in *value; 0 when the line does not parse.
    int (*parse)(const SipHdrLine* line, int kind, void** value);
    // Writes the complete header lines of the value into buffer. *length receives the length the text
    // needs without its terminator; 1 when it fitted (terminated), 0 when it did not (the buffer then
    // holds a cut text).
    int (*print)(int kind, const void* value, char* buffer, int size, int* length);
    void* (*dup)(const void* value);
    void (*release)(void* value);
    // Chain kinds: takes over from, whose entries go behind the entries of to.
    void (*chain)(void* to, void* from);
};

struct SipHdrKindInfo {
    SipHdrType kind;
    const char* name;    // the long name, the compact letter, or null (54)
    SipHdrType longKind; // the long kind a compact form stands for; the kind itself otherwise
    bool inReq;
    bool inRsp;
    SipHdrStore store;
    SipHdrRepeat repeat;
    int failStatus;       // parse status when its value does not parse
    const SipHdrOps* ops; // null: the kind has no parser
};

// The row of a kind 0 to 56, or null.
const SipHdrKindInfo* sipHdrKindInfo(int kind);
// The order in which a request (req true) or a response prints its headers; *count receives its length.
const SipHdrType* sipHdrPrintOrder(bool req, int* count);
// The long kind a kind stands for (a compact form's long kind; the kind itself otherwise).
int sipHdrLongKind(int kind);

// The header families, one file each.
extern const SipHdrOps kSipHdrOpsText;           // Call-ID, Organization, Subject
extern const SipHdrOps kSipHdrOpsInt;            // Content-Length, Max-Forwards
extern const SipHdrOps kSipHdrOpsIndex;          // Hide, Priority
extern const SipHdrOps kSipHdrOpsParty;          // From, To, Referred-By
extern const SipHdrOps kSipHdrOpsContact;        // Contact
extern const SipHdrOps kSipHdrOpsVia;            // Via
extern const SipHdrOps kSipHdrOpsRoute;          // Route, Record-Route
extern const SipHdrOps kSipHdrOpsCSeq;           // CSeq
extern const SipHdrOps kSipHdrOpsExpires;        // Expires
extern const SipHdrOps kSipHdrOpsContentType;    // Content-Type
extern const SipHdrOps kSipHdrOpsCoding;         // Content-Encoding, Accept-Encoding, Accept-Language
extern const SipHdrOps kSipHdrOpsAccept;         // Accept
extern const SipHdrOps kSipHdrOpsAllow;          // Allow
extern const SipHdrOps kSipHdrOpsTagList;        // Require, Proxy-Require, Unsupported
extern const SipHdrOps kSipHdrOpsProduct;        // Server, User-Agent
extern const SipHdrOps kSipHdrOpsWarning;        // Warning
extern const SipHdrOps kSipHdrOpsDate;           // Date
extern const SipHdrOps kSipHdrOpsRetryAfter;     // Retry-After
extern const SipHdrOps kSipHdrOpsSessionExpires; // Session-Expires
extern const SipHdrOps kSipHdrOpsTimestamp;      // Timestamp
extern const SipHdrOps kSipHdrOpsKey;            // Encryption, Response-Key
extern const SipHdrOps kSipHdrOpsEvent;          // Event
extern const SipHdrOps kSipHdrOpsReferTo;        // Refer-To
extern const SipHdrOps kSipHdrOpsRpid;           // Remote-Party-ID
extern const SipHdrOps kSipHdrOpsReplaces;       // Replaces
extern const SipHdrOps kSipHdrOpsCred;           // Authorization, Proxy-Authorization
extern const SipHdrOps kSipHdrOpsChallenge;      // WWW-Authenticate, Proxy-Authenticate
