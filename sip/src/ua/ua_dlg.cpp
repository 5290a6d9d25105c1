// Dialogs: creation, release, freeing and the accessors.
#include "ua/ua_dlg.h"

#include "transaction/sip_tx_lib.h"
#include "ua/ua_lock.h"
#include "ua/ua_mgr.h"
#include "ua/ua_records.h"
#include "ua/ua_text.h"
#include "ua/ua_user.h"

#include <cstdlib>

namespace {
// Adapter so that dxLstFree can free each attached transaction with sipTxFree.
void freeTx(void* tx) {
    sipTxFree(static_cast<SipTx*>(tx));
}
} // namespace

UaDlg* uaDlgNew(UaMgr* mgr) {
    UaLock lock;
    const char* name = uaMgrGetUserName(mgr);
    if (!mgr || !uaMgrGetUser(mgr)) return nullptr;
    // calloc leaves callId, pendingTx and released at zero.
    auto* dlg = static_cast<UaDlg*>(std::calloc(1, sizeof(UaDlg)));
    if (!dlg) return nullptr;
    dlg->mgr = mgr;
    // A partly built dialog is undone whole when the transaction list or the copy of the user name
    // fails.
    dlg->state = UA_STATE_IDLE;
    dlg->txLst = dxLstNew(DX_ELEM_PTR);
    if (!dlg->txLst || uaTextSet(dlg->userName, name) != 0) {
        dxLstFree(dlg->txLst, nullptr);
        std::free(dlg);
        return nullptr;
    }
    return dlg;
}

void uaDlgFree(UaDlg* dlg) {
    UaLock lock;
    if (!dlg) return;
    std::free(dlg->callId);
    // The dialog is unlinked from its manager before its memory goes.
    if (dlg->mgr) uaMgrDelDlgLink(dlg->mgr, dlg);
    std::free(dlg->userName);
    dxLstFree(dlg->txLst, freeTx);
    std::free(dlg);
}

UaDlg* uaDlgRelease(UaDlg* dlg) {
    UaLock lock;
    if (!dlg) return nullptr;
    dlg->released = 1;
    // A pendingTx of zero or less frees the dialog at once. Otherwise it stays, flagged released,
    // and is returned.
    if (dlg->pendingTx <= 0) {
        uaDlgFree(dlg);
        return nullptr;
    }
    return dlg;
}

int uaDlgGetState(const UaDlg* dlg) {
    UaLock lock;
    return dlg ? dlg->state : UA_STATE_UNKNOWN;
}

UaMgr* uaDlgGetMgr(const UaDlg* dlg) {
    UaLock lock;
    return dlg ? dlg->mgr : nullptr;
}

const char* uaDlgGetCallID(const UaDlg* dlg) {
    UaLock lock;
    return dlg ? dlg->callId : nullptr;
}

const char* uaDlgGetUser(const UaDlg* dlg) {
    UaLock lock;
    return dlg ? dlg->userName : nullptr;
}

const char* uaDlgGetUserID(const UaDlg* dlg) {
    // Gives the same text as uaDlgGetUser.
    return uaDlgGetUser(dlg);
}
