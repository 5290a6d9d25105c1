// Library-internal pieces shared by the transaction files: the stack lock guard, the server
// transaction constructor and the lookup used by the transport callbacks.
#pragma once

#include "cx/cx_mutex.h"
#include "transaction/sip_tx_lib.h"

// Holds the stack lock for a scope (no-op before the library starts).
class SipTxLockGuard {
  public:
    SipTxLockGuard();
    ~SipTxLockGuard();
    SipTxLockGuard(const SipTxLockGuard&) = delete;
    SipTxLockGuard& operator=(const SipTxLockGuard&) = delete;

  private:
    CxMutex* lock_;
};

SipTxEvtCB sipTxUserCallback();
// A server transaction for request (owned), appended to TxList; not entered in the lookup table.
SipTx* sipTxServerNew(SipReq* request, TcpConn* conn, int transport);
int sipTxEnterLookup(SipTx* tx);
SipTx* sipTxFindRsp(SipRsp* rsp);
SipTx* sipTxFindReq(SipReq* req);
// Whether tx is still in TxList (not destroyed).
bool sipTxIsAlive(SipTx* tx);
