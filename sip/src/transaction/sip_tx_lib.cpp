// Transaction records, their list and lookup table, the response queue and the library frame.
#include "transaction/sip_tx_lib.h"

#include "adt/dx_lst.h"
#include "cx/cx_log.h"
#include "message/sip_hdr_type.h"
#include "message/sip_via.h"
#include "transaction/sip_branch.h"
#include "transaction/sip_send.h"
#include "transaction/sip_tx_local.h"
#include "transaction/sip_tx_lock.h"
#include "transaction/sip_tx_match.h"
#include "transaction/sip_tx_sm.h"
#include "transaction/sip_udp.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {
// Set only from a non-null callback in sipTxLibInit, and reset to null when the library ends or
// fails to start.
SipTxEvtCB g_callback = nullptr;
// Every live transaction. Client ones are appended only after their first send, and sipTxLibEnd
// walks this list to free them all.
DxLst* g_txList = nullptr;
// Transactions whose latest response waits for the next dispatch. sipTxSendRsp adds each one at
// most once, and destroy removes it.
DxLst* g_rspQueue = nullptr;
// Fixed table the matchers scan. A slot is free while its tx is null, and its key points into the
// transaction's own Call-ID header rather than holding a copy.
TxLookupEntry g_lookup[SIP_TX_LOOKUP_SIZE];
// Atomic so sipTxCount can read it without the stack lock. It is raised before a record is
// allocated, lowered again if that allocation fails, and lowered in destroy.
std::atomic<int> g_count{0};
CxMutex* g_lock = nullptr;
// The stack's UDP endpoint, also handed to sipTxSetLocal and freed by sipTxLibEnd.
SipUDP* g_udp = nullptr;
// Client transactions sipTxClientNew is starting (nested when a callback starts another): a free
// asked for from their callbacks waits until sipTxClientNew is done with them.
std::vector<SipTx*> g_starting;
// Transactions watched by SipTxWatch; a destroyed one is replaced by null.
std::vector<SipTx*> g_watched;
// Guards held on this thread. sipTxEvtDispatch asserts it is zero, so the dispatcher never waits
// for events while owning the lock.
thread_local int t_lockDepth = 0;

// Malloc'd copy, released with free by its owner; null for null input or when memory runs out.
char* dupText(const char* s) {
    if (!s) return nullptr;
    size_t n = std::strlen(s) + 1;
    char* d = static_cast<char*>(std::malloc(n));
    if (d) std::memcpy(d, s, n);
    return d;
}

// Linear scan by pointer identity; -1 when data is absent.
int indexIn(DxLst* list, void* data) {
    int n = dxLstGetSize(list);
    for (int i = 0; i < n; ++i)
        if (dxLstPeekAt(list, i) == data) return i;
    return -1;
}

// Removes every occurrence, searching again after each removal because indexes shift; a null list
// is ignored.
void removeFrom(DxLst* list, void* data) {
    if (!list) return;
    for (int i = indexIn(list, data); i >= 0; i = indexIn(list, data))
        dxLstGetAt(list, i);
}

// First slot with a null tx, or null once all SIP_TX_LOOKUP_SIZE slots are taken.
TxLookupEntry* freeLookupEntry() {
    for (auto& e : g_lookup)
        if (!e.tx) return &e;
    return nullptr;
}

// Returns -1 when the transaction has no Call-ID or the table is full. The key is the
// transaction's Call-ID pointer, not a copy.
int enterLookup(SipTx* tx) {
    TxLookupEntry* e = tx->callId ? freeLookupEntry() : nullptr;
    if (!e) return -1;
    e->key = tx->callId;
    e->tx = tx;
    return 0;
}

// Releases everything a transaction holds and the record itself.
void destroy(SipTx* tx) {
    // Unhooks the record from the table, both lists, its timers and every watch before freeing it,
    // so no later lookup, dispatch or alive() check reaches freed memory.
    for (auto& e : g_lookup)
        if (e.tx == tx) e = TxLookupEntry{nullptr, nullptr};
    removeFrom(g_txList, tx);
    removeFrom(g_rspQueue, tx);
    sipTxStopAllTimers(tx);
    std::replace(g_watched.begin(), g_watched.end(), tx, static_cast<SipTx*>(nullptr));
    // Frees the txid copy, the owned request, ACK, latest response and profile copy, and drops the
    // TCP connection reference.
    std::free(tx->txid);
    sipReqFree(tx->originalReq);
    sipReqFree(tx->ack);
    sipRspFree(tx->latestRsp);
    UserProfileFree(tx->profile);
    tcpConnRelease(tx->conn);
    std::free(tx);
    // Logs the count that remains after this destruction.
    cxLogPrintf(1, "*** [sipTxFree] Transaction count: %d\n", --g_count);
}

// Reads the count through a signed 16-bit view, so a count above 32767 comes back negative.
int16_t asShort(uint16_t v) {
    return static_cast<int16_t>(v);
}

// Zeroed record that owns request. callId points into the request's Call-ID header, method falls
// back to UNKN_METHOD without a request line, and refCount starts at 1. The callers set type, txid
// and connection.
SipTx* newRecord(SipReq* request) {
    auto* tx = static_cast<SipTx*>(std::calloc(1, sizeof(SipTx)));
    if (!tx) return nullptr;
    tx->originalReq = request;
    tx->callId = static_cast<const char*>(sipReqGetHdr(request, SIP_HDR_CALL_ID));
    SipReqLine* line = sipReqGetReqLine(request);
    tx->method = line ? line->method : UNKN_METHOD;
    tx->state = TX_STATE_INIT;
    tx->transport = SIP_TRANSPORT_UDP;
    tx->refCount = 1;
    return tx;
}
} // namespace

SipTxEvtCB sipTxUserCallback() {
    return g_callback;
}

CxMutex* sipTxStackLock() {
    return g_lock;
}

// A failed lock leaves lock_ null, so the destructor does not unlock; depth counts the guard
// either way. Before sipTxLibInit, g_lock is null and the guard only counts.
SipTxLockGuard::SipTxLockGuard() : lock_(g_lock) {
    if (lock_ && cxMutexLock(lock_) != 0) lock_ = nullptr;
    ++t_lockDepth;
}

SipTxLockGuard::~SipTxLockGuard() {
    --t_lockDepth;
    if (lock_) cxMutexUnlock(lock_);
}

int SipTxLockGuard::depth() {
    return t_lockDepth;
}

// Remembers the slot it pushes into. destroy nulls that slot, and inner watches push above it.
SipTxWatch::SipTxWatch(SipTx* tx) : index_(g_watched.size()) {
    g_watched.push_back(tx);
}

// Shrinking to its own index drops this watch and any inner one above it, so watches must end in
// reverse order of creation.
SipTxWatch::~SipTxWatch() {
    g_watched.resize(index_);
}

bool SipTxWatch::alive() const {
    return g_watched[index_] != nullptr;
}

// Linear search, because sipTxClientNew calls can nest through callbacks.
bool sipTxStarting(SipTx* tx) {
    return std::find(g_starting.begin(), g_starting.end(), tx) != g_starting.end();
}

int sipTxCount() {
    return g_count.load();
}

// Deep copy with the proxy URL duplicated, so the caller keeps its own profile. Null when profile
// is null or calloc fails.
UserProfile* UserProfileDup(const UserProfile* profile) {
    if (!profile) return nullptr;
    auto* copy = static_cast<UserProfile*>(std::calloc(1, sizeof(UserProfile)));
    if (!copy) return nullptr;
    copy->useProxy = profile->useProxy;
    copy->proxyUrl = dupText(profile->proxyUrl);
    return copy;
}

void UserProfileFree(UserProfile* profile) {
    if (!profile) return;
    std::free(profile->proxyUrl);
    std::free(profile);
}

int sipTxLibInit(SipTxCfg* cfg) {
    if (!cfg) return -1;
    // Lock and both lists are created before the transport starts, and their failure is checked
    // together with the transport's below.
    g_lock = cxMutexNew(CX_MUTEX_LOCAL, 0);
    g_rspQueue = dxLstNew(DX_ELEM_PTR);
    g_txList = dxLstNew(DX_ELEM_PTR);
    cxLogPrintf(1, "*** [sipTxLibInit] size of RspSendQ = %d\n", dxLstGetSize(g_rspQueue));
    for (auto& e : g_lookup)
        e = TxLookupEntry{nullptr, nullptr};
    // A null callback leaves g_callback unchanged.
    if (cfg->callback) g_callback = cfg->callback;
    // Only when the transport started is the lock handed to the dispatcher and the UDP endpoint
    // opened.
    const bool transport = sipLibInit(7, TCPEventHandle, UDPEventHandle, cfg->transport) == 0;
    char localAddr[sizeof cfg->transport.localAddr];
    std::memcpy(localAddr, cfg->transport.localAddr, sizeof localAddr);
    // Forces a terminator into the last byte, so an address filling the whole field is cut one
    // byte short.
    localAddr[sizeof localAddr - 1] = '\0';
    if (transport) {
        // Readers, callbacks and expired timers all run under the stack lock.
        sipEvtSetLock(g_lock);
        g_udp = sipUDPNew(localAddr, cfg->transport.port);
    }
    // A phone without its SIP sockets would run deaf: the port is taken, or the transport runs already.
    if (!g_lock || !g_rspQueue || !g_txList || !transport || !g_udp || !sipLibGetListener()) {
        cxLogPrintf(1, "*** [sipTxLibInit] SIP port %u cannot be used\n", cfg->transport.port);
        sipUDPFree(g_udp);
        g_udp = nullptr;
        // The lock is taken back from the dispatcher and the transport cleaned only if the
        // transport had started.
        if (transport) {
            sipEvtSetLock(nullptr);
            sipLibClean();
        }
        dxLstFree(g_txList, nullptr);
        dxLstFree(g_rspQueue, nullptr);
        g_txList = g_rspQueue = nullptr;
        cxMutexFree(g_lock);
        g_lock = nullptr;
        g_callback = nullptr;
        return -1;
    }
    // Recorded only after everything has started, so sends never see a half-started stack.
    sipTxSetLocal(localAddr, cfg->transport.port, g_udp);
    return 0;
}

int sipTxLibEnd() {
    {
        SipTxLockGuard guard;
        cxLogPrintf(1, "*** [sipTxLibEnd] TxList size = %d\n", dxLstGetSize(g_txList));
        // Always takes the tail again. Marking it terminated makes sipTxFree destroy it at once,
        // and destroy removes it from the list, so the size drops by one each pass.
        for (int i = dxLstGetSize(g_txList) - 1; g_txList && i >= 0; i = dxLstGetSize(g_txList) - 1) {
            auto* tx = static_cast<SipTx*>(dxLstPeekAt(g_txList, i));
            tx->state = TX_STATE_TERMINATED;
            sipTxFree(tx);
        }
        dxLstFree(g_txList, nullptr);
        g_txList = nullptr;
        dxLstFree(g_rspQueue, nullptr);
        g_rspQueue = nullptr;
        for (auto& e : g_lookup)
            e = TxLookupEntry{nullptr, nullptr};
        sipTxClearLocal();
        sipUDPFree(g_udp);
        g_udp = nullptr;
        cxLogPrintf(1, "*** [sipTxLibEnd] Transaction count: %d\n", g_count.load());
    }
    // Runs outside the guard, because g_lock must not be held when it is freed below.
    sipEvtSetLock(nullptr);
    sipLibClean();
    cxMutexFree(g_lock);
    g_lock = nullptr;
    g_callback = nullptr;
    return 0;
}

int sipTxEvtDispatch(int timeoutMs) {
    // The dispatcher waits without the stack lock and takes it for every handler and timer it runs.
    assert(SipTxLockGuard::depth() == 0);
    // Waits for and runs transport events first, without the lock; the queued work below runs
    // under the guard.
    int result = sipEvtDispatch(timeoutMs);
    SipTxLockGuard guard;
    sipTxRunLateTimers();
    while (dxLstGetSize(g_rspQueue) > 0) {
        cxLogPrintf(1, "*** [sipTxEvtDispatch] Process RspSendQ : size = %d ***\n", dxLstGetSize(g_rspQueue));
        // Each pass dequeues the head, so the loop ends once the queue is empty. An entry of any
        // other type is dropped unsent.
        auto* tx = static_cast<SipTx*>(dxLstGetHead(g_rspQueue));
        if (tx->type == TX_SERVER_INVITE || tx->type == TX_SERVER_NON_INVITE)
            sipTxRunMachine(tx, TX_SEND_RSP, nullptr);
    }
    return result;
}

SipTx* sipTxClientNew(SipReq* request, const char* txid, UserProfile* profile, void* userData) {
    if (!request) return nullptr;
    SipTxLockGuard guard;
    // Without a Call-ID or a free lookup entry the transaction could never be found again: refused
    // before anything is sent, the request stays the caller's.
    if (!sipReqGetHdr(request, SIP_HDR_CALL_ID) || !freeLookupEntry()) {
        cxLogPrintf(1, "*** [sipTxClientNew] No Call-ID or no free lookup entry\n");
        return nullptr;
    }
    // The count rises before allocation and falls back if newRecord fails.
    cxLogPrintf(1, "*** [sipTxClientNew] Transaction count: %d\n", ++g_count);
    SipTx* tx = newRecord(request);
    if (!tx) {
        --g_count;
        return nullptr;
    }
    tx->profile = UserProfileDup(profile);
    tx->userData = userData;
    SipReq* unused = nullptr;
    // PrepareRoute's second result is not used.
    PrepareRoute(request, &unused);
    tx->txid = dupText(txid ? txid : sipTxBranchGen(request)); // the generated branch is a per-thread buffer
    FillVia(request, tx);
    // INVITE gives an INVITE client transaction; every other method gives a non-INVITE one.
    tx->type = tx->method == INVITE ? TX_CLIENT_INVITE : TX_CLIENT_NON_INVITE;
    // Entered before the first send, so a transaction a callback starts meanwhile cannot take the entry.
    enterLookup(tx);
    // While listed, a sipTxFree from a callback only marks the transaction. The erase removes this
    // call's own entry and leaves any nested call's entry in place.
    g_starting.push_back(tx);
    sipTxRunMachine(tx, TX_SEND_REQ, nullptr);
    g_starting.erase(std::find(g_starting.begin(), g_starting.end(), tx));
    // Appended only after the first send, so TxList does not hold the transaction during that
    // send.
    dxLstPutTail(g_txList, tx);
    if (tx->freePending && tx->state == TX_STATE_TERMINATED) {
        // Its user freed it while it reported its failed first send: the request goes back to the
        // caller with the null result.
        tx->originalReq = nullptr;
        tx->callId = nullptr;
        destroy(tx);
        return nullptr;
    }
    return tx;
}

SipTx* sipTxServerNew(SipReq* request, TcpConn* conn, int transport) {
    cxLogPrintf(1, "*** [sipTxServerNew] Transaction count: %d\n", ++g_count);
    SipTx* tx = newRecord(request);
    if (!tx) {
        --g_count;
        return nullptr;
    }
    // Takes over the caller's connection reference, which destroy releases.
    tx->conn = conn;
    tx->transport = transport;
    // INVITE and ACK get their own types, and any other method, for example BYE, becomes a
    // non-INVITE server transaction.
    tx->type = tx->method == INVITE ? TX_SERVER_INVITE
               : tx->method == ACK  ? TX_SERVER_ACK
                                    : TX_SERVER_NON_INVITE;
    // Not entered in the lookup table here; the request handler enters it unless it is an ACK.
    dxLstPutTail(g_txList, tx);
    return tx;
}

int sipTxEnterLookup(SipTx* tx) {
    return enterLookup(tx);
}

// Both lookups scan the whole table under the matcher rules.
SipTx* sipTxFindRsp(SipRsp* rsp) {
    return sipTxMatchRsp(g_lookup, SIP_TX_LOOKUP_SIZE, rsp);
}

SipTx* sipTxFindReq(SipReq* req) {
    return sipTxMatchReq(g_lookup, SIP_TX_LOOKUP_SIZE, req);
}

int sipTxFree(SipTx* tx) {
    if (!tx) return 0;
    SipTxLockGuard guard;
    // A live transaction, or one still being started, is only marked; its machine or
    // sipTxClientNew destroys it once it terminates.
    if (tx->state != TX_STATE_TERMINATED || sipTxStarting(tx)) {
        tx->freePending = 1;
        return 0;
    }
    destroy(tx);
    return 0;
}

int sipTxSendRsp(SipTx* tx, SipRsp* response) {
    if (!tx) return -1;
    int result = 0;
    {
        SipTxLockGuard guard;
        // The previous response is freed unless the same pointer is set again.
        if (tx->latestRsp && tx->latestRsp != response) sipRspFree(tx->latestRsp);
        tx->latestRsp = response;
        // Queued once: a second response before the next dispatch replaces the first.
        if (indexIn(g_rspQueue, tx) < 0) result = dxLstPutTail(g_rspQueue, tx);
    }
    // Woken after the lock is released, so the dispatcher can take it and send without waiting for
    // this thread.
    sipEvtWake();
    return result;
}

int sipTxSetAck(SipTx* tx, SipReq* ack) {
    if (!tx || !ack) return -1;
    SipTxLockGuard guard;
    // The ACK goes out with the INVITE's own Via, whatever Via it came with.
    while (sipReqDelViaHdrTop(ack) == 0) {
    }
    sipReqAddHdr(ack, SIP_HDR_VIA, sipReqGetHdr(tx->originalReq, SIP_HDR_VIA));
    // Setting the same pointer again keeps it; a different one frees the old ACK.
    if (tx->ack && tx->ack != ack) sipReqFree(tx->ack);
    tx->ack = ack;
    return 0;
}

// Getters return null or -1 for a null tx. Returned pointers stay owned by the transaction and are
// gone once it is destroyed.
SipReq* sipTxGetOriginalReq(SipTx* tx) {
    SipTxLockGuard guard;
    return tx ? tx->originalReq : nullptr;
}
SipRsp* sipTxGetLatestRsp(SipTx* tx) {
    SipTxLockGuard guard;
    return tx ? tx->latestRsp : nullptr;
}
SipReq* sipTxGetAck(SipTx* tx) {
    SipTxLockGuard guard;
    return tx ? tx->ack : nullptr;
}
int sipTxGetState(SipTx* tx) {
    SipTxLockGuard guard;
    return tx ? tx->state : -1;
}
int sipTxGetType(SipTx* tx) {
    SipTxLockGuard guard;
    return tx ? tx->type : -1;
}
const char* sipTxGetTxid(SipTx* tx) {
    SipTxLockGuard guard;
    return tx ? tx->txid : nullptr;
}
const char* sipTxGetCallid(SipTx* tx) {
    SipTxLockGuard guard;
    return tx ? tx->callId : nullptr;
}
void* sipTxGetUserData(SipTx* tx) {
    SipTxLockGuard guard;
    return tx ? tx->userData : nullptr;
}
UserProfile* sipTxGetUserProfile(SipTx* tx) {
    SipTxLockGuard guard;
    return tx ? tx->profile : nullptr;
}
// Read from the original request each time, not from the stored method field.
int sipTxGetMethod(SipTx* tx) {
    SipTxLockGuard guard;
    SipReqLine* line = tx ? sipReqGetReqLine(tx->originalReq) : nullptr;
    return line ? line->method : UNKN_METHOD;
}
// Null data is refused, so this call cannot clear the user data back to null.
int sipTxSetUserData(SipTx* tx, void* data) {
    if (!tx || !data) return -1;
    SipTxLockGuard guard;
    tx->userData = data;
    return 0;
}
// Copies before releasing the old profile, so a failed copy keeps the current one.
int sipTxSetUserProfile(SipTx* tx, UserProfile* profile) {
    if (!tx || !profile) return -1;
    SipTxLockGuard guard;
    UserProfile* copy = UserProfileDup(profile);
    if (!copy) return -1;
    UserProfileFree(tx->profile);
    tx->profile = copy;
    return 0;
}
int sipTxGetRefCount(SipTx* tx) {
    SipTxLockGuard guard;
    return tx ? asShort(tx->refCount) : -1;
}
// Increment and decrement return the count after the change.
int sipTxIncRefCount(SipTx* tx) {
    SipTxLockGuard guard;
    return tx ? asShort(++tx->refCount) : -1;
}
int sipTxDecRefCount(SipTx* tx) {
    SipTxLockGuard guard;
    return tx ? asShort(--tx->refCount) : -1;
}
