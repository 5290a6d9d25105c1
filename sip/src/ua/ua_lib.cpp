// The library frame: manager list, application callback, start and end, the event pump and posting.
#include "ua/ua_lib.h"

#include "adt/c_str.h"
#include "transaction/sip_tx_lib.h"
#include "ua/ua_lock.h"
#include "ua/ua_lookup.h"
#include "ua/ua_mgr.h"
#include "ua/ua_msg.h"
#include "ua/ua_process.h"
#include "ua/ua_records.h"

#include <cassert>
#include <cstring>

namespace {
DxLst* g_mgrLst = nullptr;
UaEvtCB g_callback = nullptr;
} // namespace

int uaLibInit(UaEvtCB callback, SipTransportCfg config) {
    if (!g_mgrLst) g_mgrLst = dxLstNew(DX_ELEM_PTR);
    if (!callback) return UA_LIB_NO_CALLBACK;
    g_callback = callback;
    SipTxCfg txCfg{};
    txCfg.callback = TxEvtCB;
    txCfg.transport = config;
    int result = sipTxLibInit(&txCfg);
    if (result != 0) {
        // Nothing stays started: a later uaLibInit begins afresh.
        g_callback = nullptr;
        if (dxLstGetSize(g_mgrLst) == 0) {
            dxLstFree(g_mgrLst, nullptr);
            g_mgrLst = nullptr;
        }
    }
    return result;
}

int uaLibClean() {
    {
        // The managers go first: their dialogs hand their transactions back to the transaction
        // layer, which is still there to take them.
        UaLock lock;
        while (dxLstGetSize(g_mgrLst) > 0)
            uaMgrFree(static_cast<UaMgr*>(dxLstPeekAt(g_mgrLst, 0)));
        dxLstFree(g_mgrLst, nullptr);
        g_mgrLst = nullptr;
    }
    if (sipTxStackLock()) sipTxLibEnd();
    g_callback = nullptr;
    return 0;
}

int uaEvtDispatch(int timeout) {
    // The transaction layer takes the stack lock around the handlers it runs and sends the queued
    // responses before it returns.
    sipTxEvtDispatch(timeout);
    return 0;
}

int uaMgrPostNewMsg(UaMgr* mgr, UaDlg* dlg, int kind, int cseq, SdpSess* sdp) {
    UaLock lock;
    UaMsg* msg = uaMsgNew(dlg, kind, cseq, sdp);
    if (!msg) {
        // The message would have owned the description.
        if (sdp) sdpSessFree(sdp);
        return UA_MSG_NULL;
    }
    if (mgr && g_callback) g_callback(kind, msg);
    return uaMsgFree(msg);
}

int uaMgrPostMsg(UaMgr* mgr, UaMsg* msg) {
    (void)mgr;
    UaLock lock;
    if (!msg) return UA_MSG_NULL;
    if (g_callback) g_callback(msg->kind, msg);
    return 0;
}

DxLst* uaLibGetMgrLst() {
    return g_mgrLst;
}

UaEvtCB uaLibGetCallback() {
    return g_callback;
}

UaMgr* uaLibFindMgr(const char* userName) {
    UaLock lock;
    if (!userName) return nullptr;
    for (int i = 0; i < dxLstGetSize(g_mgrLst); ++i) {
        auto* mgr = static_cast<UaMgr*>(dxLstPeekAt(g_mgrLst, i));
        const char* name = uaMgrGetUserName(mgr);
        if (name && cStrICmp(name, userName) == 0) return mgr;
    }
    return nullptr;
}

UaDlg* uaMgrFindDlg(UaMgr* mgr, const char* callId) {
    UaLock lock;
    if (!mgr || !callId) return nullptr;
    for (int i = 0; i < dxLstGetSize(mgr->dlgLst); ++i) {
        auto* dlg = static_cast<UaDlg*>(dxLstPeekAt(mgr->dlgLst, i));
        if (dlg->callId && std::strcmp(dlg->callId, callId) == 0) return dlg;
    }
    return nullptr;
}
