// The transaction-event function: hands each transaction event to the processing it needs, ends
// calls whose requests fail or time out, and frees finished transactions and dialogs.
//
// The user data of a transaction that still reports is always a live dialog: a dialog that is freed
// hands its transactions back with sipTxFree (nothing is reported for them afterwards), and a
// transaction detached from its dialog is handed back the same way.
#include "ua/ua_tx_evt.h"

#include "cx/cx_log.h"
#include "cx/cx_timer.h"
#include "transaction/sip_tx_lib.h"
#include "ua/ua_call.h"
#include "ua/ua_dlg.h"
#include "ua/ua_dlg_tx.h"
#include "ua/ua_lib.h"
#include "ua/ua_lock.h"
#include "ua/ua_lookup.h"
#include "ua/ua_process.h"
#include "ua/ua_records.h"
#include "ua/ua_reg_fail.h"
#include "ua/ua_result.h"
#include "ua/ua_sip_util.h"

#include <vector>

namespace {

struct Deferred {
    UaDlg* dlg;
    SipTx* tx;
    int action;
    SipReq* request; // owned until used
    int method;      // of tx when the action was put off (tx may be gone by then)
    int cseq;
};

// Guarded by the stack lock, like everything here.
std::vector<Deferred> g_deferred;

bool isCallRequest(int method) {
    return method == INVITE || method == BYE || method == CANCEL;
}

// Ends the call once its failing request is known by method and CSeq number.
void endCall(UaDlg* dlg, int method, int cseq) {
    if (!dlg || !dlg->mgr || dlg == dlg->mgr->regDlg || !isCallRequest(method)) return;
    if (dlg->state == UA_STATE_DISCONNECTED && method != BYE) return;
    uaDlgSetState(dlg, UA_STATE_DISCONNECTED);
    uaMgrPostNewMsg(dlg->mgr, dlg, UA_MSG_CALL_STATE, cseq, nullptr);
}

// TX_DESTROY (or an end without it): the dialog's part of the transaction is over.
void txDestroyed(SipTx* tx, UaDlg* dlg) {
    cxLogPrintf(1, "[TxEvtCB] ref count : %d\n", static_cast<int16_t>(sipTxGetRefCount(tx)));
    cxLogPrintf(1, "[TxEvtCB] Destroy transaction\n");
    // A transaction that belongs to no dialog (or whose command never attached it) goes at once.
    if (!dlg || !uaDlgHasTx(dlg, tx)) {
        sipTxFree(tx);
        return;
    }
    const int method = sipTxGetMethod(tx);
    if (method != INVITE && method != REGISTER && !uaDlgRelease(dlg)) return;
    uaDlgDecTxCount(dlg);
    if (dlg->state == UA_STATE_DISCONNECTED && dlg->pendingTx == 0 && dlg->released) uaDlgFree(dlg);
}

// A send of tx failed. While the command that made tx runs, tx is not attached yet: the end of the
// call is then reported after the command's own report.
void txTransportError(SipTx* tx, UaDlg* dlg) {
    // Terminated already: no TX_DESTROY follows (a failed first send or Timer A retransmission).
    const bool gone = sipTxGetState(tx) == TX_STATE_TERMINATED;
    if (!dlg) {
        if (gone) sipTxFree(tx);
        return;
    }
    if (uaDlgHasTx(dlg, tx)) {
        uaDlgEndCall(dlg, tx);
        if (gone) txDestroyed(tx, dlg);
        return;
    }
    uaDeferDlgAction(dlg, tx, UA_DEFER_END_CALL);
    if (gone) uaDeferDlgAction(dlg, tx, UA_DEFER_TX_GONE);
}

void dropRequest(SipReq* request) {
    if (request) sipReqFree(request);
}

// The INVITE of tx goes again after a 3xx or 407 (request null: no retry could be made).
void resend(const Deferred& d) {
    if (!uaDlgHasTx(d.dlg, d.tx)) {
        dropRequest(d.request);
        return;
    }
    SipRsp* rsp = sipTxGetLatestRsp(d.tx);
    bool sent = false;
    if (d.dlg->released)
        dropRequest(d.request); // a dialog the application let go meanwhile is not dialled again
    else if (d.request)
        sent = uaDlgResendInvite(d.dlg, d.tx, d.request) == UA_RSP_DONE;
    else
        uaDlgSetState(d.dlg, UA_STATE_DIALING);
    // A redirect is not reported; a challenge is, unless its retry could not be handed over.
    if (d.action == UA_DEFER_CHALLENGE && !d.dlg->released && (sent || !d.request))
        uaMgrPostNewMsg(d.dlg->mgr, d.dlg, UA_MSG_CALL_STATE, uaRspGetCSeqNum(rsp), uaRspGetSdp(rsp));
    // Not dialled again (let go, no retry, or refused by the transaction layer): the call is over.
    if (!sent) {
        uaDlgSetState(d.dlg, UA_STATE_DISCONNECTED);
        uaMgrPostNewMsg(d.dlg->mgr, d.dlg, UA_MSG_CALL_STATE, uaRspGetCSeqNum(rsp), nullptr);
    }
}

bool allEnded(UaDlg* dlg) {
    for (int i = 0; i < dxLstGetSize(dlg->txLst); ++i)
        if (sipTxGetState(static_cast<SipTx*>(dxLstPeekAt(dlg->txLst, i))) != TX_STATE_TERMINATED)
            return false;
    return true;
}

void runDeferred(const Deferred& d) {
    if (!uaDlgIsLive(d.dlg)) {
        dropRequest(d.request);
        return;
    }
    switch (d.action) {
    case UA_DEFER_END_CALL:
        endCall(d.dlg, d.method, d.cseq);
        break;
    case UA_DEFER_TX_GONE:
        if (uaDlgHasTx(d.dlg, d.tx)) txDestroyed(d.tx, d.dlg);
        break;
    case UA_DEFER_BYE:
        if (d.dlg->state != UA_STATE_CONNECTED) break;
        if (uaDlgDisconnect(d.dlg) != 0) endCall(d.dlg, BYE, d.cseq);
        break;
    case UA_DEFER_REDIRECT:
    case UA_DEFER_CHALLENGE:
        resend(d);
        break;
    case UA_DEFER_REAP:
        // Over TCP transactions end without TX_DESTROY: a finished call is freed once all have ended.
        if (d.dlg->released && d.dlg->state == UA_STATE_DISCONNECTED && allEnded(d.dlg)) uaDlgFree(d.dlg);
        break;
    default:
        break;
    }
}

int flushDeferred(void*) {
    UaLock lock;
    // Each action may put off further ones; they wait for their own pass.
    std::vector<Deferred> due;
    due.swap(g_deferred);
    for (const Deferred& d : due)
        runDeferred(d);
    return 0;
}

} // namespace

bool uaDlgHasTx(UaDlg* dlg, const SipTx* tx) {
    if (!dlg || !tx) return false;
    for (int i = 0; i < dxLstGetSize(dlg->txLst); ++i)
        if (dxLstPeekAt(dlg->txLst, i) == tx) return true;
    return false;
}

bool uaDlgIsLive(const UaDlg* dlg) {
    DxLst* mgrs = uaLibGetMgrLst();
    if (!dlg || !mgrs) return false;
    for (int i = 0; i < dxLstGetSize(mgrs); ++i) {
        auto* mgr = static_cast<UaMgr*>(dxLstPeekAt(mgrs, i));
        if (mgr->regDlg == dlg) return true;
        for (int j = 0; j < dxLstGetSize(mgr->dlgLst); ++j)
            if (dxLstPeekAt(mgr->dlgLst, j) == dlg) return true;
    }
    return false;
}

void uaDeferDlgAction(UaDlg* dlg, SipTx* tx, int action, SipReq* request) {
    UaLock lock;
    const int method = sipTxGetMethod(tx);
    const int cseq = uaReqGetCSeqNum(sipTxGetOriginalReq(tx));
    g_deferred.push_back(Deferred{dlg, tx, action, request, method, cseq});
    // One zero-delay timer per action: the first to fire runs them all, the others find none left.
    if (sipTimerSet(0, flushDeferred, nullptr) < 0)
        cxLogPrintf(1, "[TxEvtCB] No timer for the deferred dialog action %d\n", action);
}

void uaDlgEndCall(UaDlg* dlg, SipTx* tx) {
    endCall(dlg, sipTxGetMethod(tx), uaReqGetCSeqNum(sipTxGetOriginalReq(tx)));
}

void TxEvtCB(SipTx* tx, int event) {
    UaLock lock;
    if (!tx) return;
    auto* dlg = static_cast<UaDlg*>(sipTxGetUserData(tx));
    if (dlg && sipTxGetMethod(tx) == REGISTER && (event == TX_TRANSPORT_ERROR || event == TX_TIMER_F))
        uaRegTxFailed(dlg, tx, event);
    switch (event) {
    case TX_REQ_RECEIVED:
        cxLogPrintf(1, "[TxEvtCB] Receive REQ\n");
        if (uaProcessReqTx(tx) != 0) cxLogPrintf(1, "[TxEvtCB] Error, uaProcessReqTx Fail!\n");
        break;
    case TX_RSP_RECEIVED:
        uaProcessRspTx(tx);
        break;
    case TX_ACK_RECEIVED:
        uaProcessAckTx(tx);
        cxLogPrintf(1, "[TxEvtCB] Receive ACK\n");
        break;
    case TX_TRANSPORT_ERROR:
        txTransportError(tx, dlg);
        break;
    case TX_TIMER_B: // INVITE never answered
    case TX_TIMER_F: // BYE or CANCEL never answered
    case TX_TIMER_H: // our final response to an INVITE never ACKed
        if (dlg && uaDlgHasTx(dlg, tx)) uaDlgEndCall(dlg, tx);
        break;
    case TX_DESTROY:
        txDestroyed(tx, dlg);
        return;
    default:
        break;
    }
    // Over TCP the transaction may end right after this report without telling.
    if (dlg && tx->transport == SIP_TRANSPORT_TCP) uaDeferDlgAction(dlg, nullptr, UA_DEFER_REAP);
}
