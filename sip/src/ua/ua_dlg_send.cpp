// Sending a request of a dialog on a new client transaction.
#include "transaction/sip_tx_lib.h"
#include "ua/ua_cfg.h"
#include "ua/ua_dlg_tx.h"
#include "ua/ua_lock.h"
#include "ua/ua_records.h"

int uaDlgSendReq(UaDlg* dlg, SipReq* req, const char* txid, UserProfile* profile, SipTx** tx) {
    UaLock lock;
    if (tx) *tx = nullptr;
    if (!dlg) return UA_DLG_NULL;
    UserProfile* own = nullptr;
    if (!profile) {
        own = uaCfgNewUserProfile(dlg->mgr ? dlg->mgr->cfg : nullptr);
        if (!own) return UA_NO_CFG_PROFILE;
        profile = own;
    }
    SipTx* client = sipTxClientNew(req, txid, profile, dlg);
    UserProfileFree(own);
    if (!client) {
        sipReqFree(req); // the transaction layer gives it back
        return UA_TX_FAILED;
    }
    uaDlgAddTx(dlg, client);
    if (tx) *tx = client;
    return 0;
}
