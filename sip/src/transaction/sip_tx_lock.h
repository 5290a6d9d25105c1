// Library-internal pieces shared by the transaction files: the stack lock guard, the watch that tells
// whether a transaction survived a callback, the server transaction constructor and the lookups used
// by the transport callbacks. Everything here runs under the stack lock.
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
    // How many guards this thread holds.
    static int depth();

  private:
    CxMutex* lock_;
};

// Watches a transaction while code that may destroy it runs (a user callback, a machine): alive()
// turns false once sipTxFree destroyed it. Watches nest.
class SipTxWatch {
  public:
    explicit SipTxWatch(SipTx* tx);
    ~SipTxWatch();
    SipTxWatch(const SipTxWatch&) = delete;
    SipTxWatch& operator=(const SipTxWatch&) = delete;
    bool alive() const;

  private:
    size_t index_;
};

SipTxEvtCB sipTxUserCallback();
// A server transaction for request (owned), appended to TxList; not entered in the lookup table.
SipTx* sipTxServerNew(SipReq* request, TcpConn* conn, int transport);
int sipTxEnterLookup(SipTx* tx);
SipTx* sipTxFindRsp(SipRsp* rsp);
SipTx* sipTxFindReq(SipReq* req);
// Whether tx is a client transaction sipTxClientNew is still starting (its free waits for that).
bool sipTxStarting(SipTx* tx);
