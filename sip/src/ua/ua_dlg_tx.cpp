// Library-internal dialog helpers: state, texts and the attached transactions.
#include "ua/ua_dlg_tx.h"

#include "transaction/sip_tx_lib.h"
#include "ua/ua_lock.h"
#include "ua/ua_records.h"
#include "ua/ua_text.h"

namespace {
// Adapts sipTxFree to the untyped element function dxLstFree expects, so uaDlgResetTx frees each
// listed transaction together with the list.
void freeTx(void* tx) {
    sipTxFree(static_cast<SipTx*>(tx));
}
} // namespace

int uaDlgSetState(UaDlg* dlg, int state) {
    UaLock lock;
    if (!dlg) return UA_DLG_NULL;
    dlg->state = state;
    return 0;
}

int uaDlgSetCallID(UaDlg* dlg, const char* text) {
    UaLock lock;
    if (!dlg) return UA_DLG_NULL;
    if (!text) return UA_DLG_CALLID_NULL;
    uaTextSet(dlg->callId, text);
    return 0;
}

int uaDlgSetUser(UaDlg* dlg, const char* text) {
    UaLock lock;
    if (!dlg) return UA_DLG_NULL;
    if (!text) return UA_DLG_USER_NULL;
    uaTextSet(dlg->userName, text);
    return 0;
}

int uaDlgAddTx(UaDlg* dlg, SipTx* tx) {
    UaLock lock;
    if (!dlg) return UA_DLG_NULL;
    if (!tx) return UA_TX_FAILED;
    // The pending count grows only after the append succeeds, so a refused transaction is neither
    // listed nor counted.
    if (dxLstPutTail(dlg->txLst, tx) != 0) return UA_TX_FAILED;
    ++dlg->pendingTx;
    return 0;
}

int uaDlgDelTx(UaDlg* dlg, SipTx* tx) {
    UaLock lock;
    if (!dlg) return UA_DLG_NULL;
    for (int i = 0; i < dxLstGetSize(dlg->txLst); ++i) {
        // Matches by pointer and returns at the first hit, so only one entry is removed and the
        // index shift after the removal never matters; the transaction itself is not freed.
        if (dxLstPeekAt(dlg->txLst, i) == tx) {
            dxLstGetAt(dlg->txLst, i);
            // The floor at 0 is needed because uaDlgDecTxCount lowers the same counter while the
            // transaction stays listed.
            if (dlg->pendingTx > 0) --dlg->pendingTx;
            return 0;
        }
    }
    return UA_TX_NOT_FOUND;
}

int uaDlgDecTxCount(UaDlg* dlg) {
    UaLock lock;
    if (!dlg) return UA_DLG_NULL;
    if (dlg->pendingTx <= 0) return UA_DLG_TX_COUNT_ZERO;
    --dlg->pendingTx;
    return 0;
}

int uaDlgResetTx(UaDlg* dlg) {
    UaLock lock;
    if (!dlg) return UA_DLG_NULL;
    dxLstFree(dlg->txLst, freeTx);
    // A fresh empty list replaces the freed one, so later adds and scans find a list rather than
    // null.
    dlg->txLst = dxLstNew(DX_ELEM_PTR);
    dlg->pendingTx = 0;
    dlg->released = 0;
    return 0;
}

SipTx* uaDlgFindTx(UaDlg* dlg, int txType, int method) {
    UaLock lock;
    if (!dlg) return nullptr;
    // List order decides: with two matching transactions, the one attached first is returned; null
    // entries are skipped.
    for (int i = 0; i < dxLstGetSize(dlg->txLst); ++i) {
        auto* tx = static_cast<SipTx*>(dxLstPeekAt(dlg->txLst, i));
        // The method the transaction was made for (its request may be gone).
        if (tx && tx->type == txType && tx->method == method) return tx;
    }
    return nullptr;
}

SipTx* uaDlgGetInviteTx(UaDlg* dlg) {
    UaLock lock;
    if (!dlg) return nullptr;
    for (int i = 0; i < dxLstGetSize(dlg->txLst); ++i) {
        auto* tx = static_cast<SipTx*>(dxLstPeekAt(dlg->txLst, i));
        int type = sipTxGetType(tx);
        if (type == TX_CLIENT_INVITE || type == TX_SERVER_INVITE) return tx;
    }
    return nullptr;
}

// This is the list size, which can differ from the pending count: uaDlgDecTxCount lowers that
// count but leaves the transaction listed.
int uaDlgGetTxCount(UaDlg* dlg) {
    UaLock lock;
    return dlg ? dxLstGetSize(dlg->txLst) : 0;
}

SipTx* uaDlgGetTxAt(UaDlg* dlg, int index) {
    UaLock lock;
    if (!dlg || index < 0 || index >= dxLstGetSize(dlg->txLst)) return nullptr;
    return static_cast<SipTx*>(dxLstPeekAt(dlg->txLst, index));
}

int uaDlgGetPendingTx(const UaDlg* dlg) {
    UaLock lock;
    return dlg ? dlg->pendingTx : 0;
}

int uaDlgIsReleased(const UaDlg* dlg) {
    UaLock lock;
    return dlg ? dlg->released : 0;
}
