// Which transaction an incoming message belongs to, and the few header reads it needs.
#pragma once

#include "transaction/sip_tx.h"

// The transaction table the matching reads: 128 entries, a free entry has a null tx.
struct TxLookupEntry {
    const char* key; // Call-ID, borrowed from the transaction
    SipTx* tx;
};

// CSeq of a message, read from its text: 1 with number and method (at most size-1 characters), or 0.
int sipTxReadCSeq(const char* messageText, unsigned* number, char* method, int size);
// A header value from a message text ("Content-Type" and the like), copied up to size-1 characters
// without leading blanks; 1 when found.
int sipTxReadHdr(const char* messageText, const char* name, char* value, int size);

// The first entry of table (count entries) whose transaction matches; null when none.
SipTx* sipTxMatchRsp(TxLookupEntry* table, int count, SipRsp* rsp);
SipTx* sipTxMatchReq(TxLookupEntry* table, int count, SipReq* req);
