// Which transaction an incoming message belongs to.
#pragma once

#include "transaction/sip_tx.h"

// The transaction table the matching reads: 128 entries, a free entry has a null tx.
struct TxLookupEntry {
    const char* key; // Call-ID, borrowed from the transaction
    SipTx* tx;
};

// The first entry of table (count entries) whose transaction matches; null when none.
SipTx* sipTxMatchRsp(TxLookupEntry* table, int count, SipRsp* rsp);
SipTx* sipTxMatchReq(TxLookupEntry* table, int count, SipReq* req);
