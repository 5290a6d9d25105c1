// Call commands: dial, cancel, hang up and answer.
#include "ua/ua_call.h"

#include "cx/cx_log.h"
#include "transaction/sip_tx_lib.h"
#include "ua/ua_builders.h"
#include "ua/ua_dlg_tx.h"
#include "ua/ua_lib.h"
#include "ua/ua_lock.h"
#include "ua/ua_mgr.h"
#include "ua/ua_process.h"
#include "ua/ua_records.h"
#include "ua/ua_sip_util.h"

#include <string>

namespace {
// Sends req on a new client transaction of dlg; req is freed when it never reached the layer.
int send(UaDlg* dlg, SipReq* req, const char* txid, UserProfile* profile) {
    // uaDlgSendReq returns these two codes before the request reaches the transaction layer. When
    // the layer refuses the request, uaDlgSendReq frees it itself, so only these two cases are
    // freed here.
    int result = uaDlgSendReq(dlg, req, txid, profile, nullptr);
    if (result == UA_DLG_NULL || result == UA_NO_CFG_PROFILE) sipReqFree(req);
    return result;
}

int answerCode(int type, int status) {
    // A status is kept only when it is 400 or more. For reject, 403 sends 403 and 200 sends 606;
    // for busy, 0 sends 486. Accept ignores status, and unknown types give -1.
    bool usable = status >= 400;
    switch (type) {
    case UA_ACCEPT_CALL:
        return 200;
    case UA_REJECT_CALL:
        return usable ? status : 606;
    case UA_BUSY_HERE:
        return usable ? status : 486;
    default:
        return -1;
    }
}
} // namespace

// The checks run in the order dialog, manager, user, configuration, so the first gap decides the
// code returned.
int uaDlgDial(UaDlg* dlg, const char* requestUri, SdpSess* sdp) {
    UaLock lock;
    if (!dlg) return UA_DLG_NULL;
    UaMgr* mgr = dlg->mgr;
    if (!mgr) return UA_MGR_NULL;
    if (!mgr->user) return UA_USER_NULL;
    if (!mgr->cfg) return UA_CFG_NULL;
    SipReq* invite = uaINVITEMsg(dlg, requestUri, sdp);
    if (!invite) return UA_REQ_FAILED;
    // Read what the report needs before the request belongs to the transaction layer.
    int cseq = uaReqGetCSeqNum(invite);
    // offer is freed when sending fails; otherwise it goes with the posted message.
    SdpSess* offer = uaReqGetSdp(invite);
    auto* callId = static_cast<const char*>(sipReqGetHdr(invite, SIP_HDR_CALL_ID));
    // The Call-ID is copied into a string because the header text belongs to the request, which
    // send hands over.
    std::string callIdCopy = callId ? callId : "";
    int result = send(dlg, invite, nullptr, nullptr);
    if (result != 0) {
        sdpSessFree(offer);
        return result;
    }
    uaDlgSetCallID(dlg, callIdCopy.c_str());
    uaDlgSetState(dlg, UA_STATE_DIALING);
    // Listed before the report, so the application finds it in its manager from the callback on.
    if (uaMgrGetDlgState(mgr, dlg) == UA_STATE_UNKNOWN) dxLstPutTail(mgr->dlgLst, dlg);
    uaMgrPostNewMsg(mgr, dlg, UA_MSG_CALL_STATE, cseq, offer);
    return 0;
}

int uaDlgCANCEL(UaDlg* dlg) {
    UaLock lock;
    if (!dlg) return UA_DLG_NULL;
    if (dlg->state != UA_STATE_DIALING && dlg->state != UA_STATE_PROCEEDING &&
        dlg->state != UA_STATE_ALERTING)
        return UA_DLG_WRONG_STATE;
    if (!dlg->mgr) return UA_MGR_NULL;
    SipTx* inviteTx = nullptr;
    // Takes the first client INVITE transaction that has not reached the completed state; a
    // completed one can no longer be cancelled.
    for (int i = 0; i < uaDlgGetTxCount(dlg) && !inviteTx; ++i) {
        SipTx* tx = uaDlgGetTxAt(dlg, i);
        if (sipTxGetType(tx) == TX_CLIENT_INVITE && sipTxGetState(tx) < TX_STATE_COMPLETED) inviteTx = tx;
    }
    if (!inviteTx) return 0; // the INVITE is answered already: nothing left to cancel
    SipReq* cancel = uaCANCELMsg(dlg, sipTxGetOriginalReq(inviteTx), sipTxGetLatestRsp(inviteTx));
    if (!cancel) return UA_TX_FAILED;
    // The CANCEL reuses the INVITE transaction's txid and profile. Without a profile, the CANCEL
    // is freed here because it never reached send.
    UserProfile* profile = sipTxGetUserProfile(inviteTx);
    if (!profile) {
        sipReqFree(cancel);
        return UA_TX_NO_PROFILE;
    }
    int cseq = uaReqGetCSeqNum(cancel);
    int result = send(dlg, cancel, sipTxGetTxid(inviteTx), profile);
    if (result != 0) return result;
    // State and report change only after a successful send, so a failed CANCEL leaves the dialog
    // state as it was.
    uaDlgSetState(dlg, UA_STATE_CANCEL);
    uaMgrPostNewMsg(dlg->mgr, dlg, UA_MSG_CALL_STATE, cseq, nullptr);
    return 0;
}

int uaDlgDisconnect(UaDlg* dlg) {
    UaLock lock;
    if (!dlg) return UA_DLG_NULL;
    if (dlg->state != UA_STATE_CONNECTED) return UA_DLG_WRONG_STATE;
    if (!dlg->mgr) return UA_DLG_NO_MGR;
    SipReq* bye = uaBYEMsg(dlg);
    if (!bye) return UA_DLG_BYE_FAILED;
    int result = send(dlg, bye, nullptr, nullptr);
    if (result != 0) return result;
    // The state becomes disconnected once the BYE is on a transaction; unlike the other commands,
    // nothing is posted here.
    uaDlgSetState(dlg, UA_STATE_DISCONNECTED);
    return 0;
}

int uaDlgAnswer(UaDlg* dlg, int type, int status, SdpSess* sdp) {
    UaLock lock;
    if (!dlg) return UA_DLG_NULL;
    if (dlg->state != UA_STATE_INCOMING) return UA_DLG_WRONG_STATE;
    if (!dlg->mgr) return UA_DLG_NO_MGR;
    SipTx* tx = uaDlgFindTx(dlg, TX_SERVER_INVITE, INVITE);
    if (!tx) return UA_DLG_NO_SERVER_TX;
    SipReq* invite = sipTxGetOriginalReq(tx);
    if (!invite) return UA_DLG_TX_NO_REQ;
    int code = answerCode(type, status);
    // An unknown type is logged and gives 0, with nothing sent and the state unchanged.
    if (code < 0) {
        cxLogPrintf(1, "[uaDlgAnswer] Error! Unknow UAAnswerType(%d)\n", type);
        return 0;
    }
    SipRsp* rsp = uaRspMsg(invite, code, uaMgrGetContactAddr(dlg->mgr), sdp);
    if (!rsp) {
        // Nothing was sent: the call stays where it was so the application can try again.
        if (type == UA_ACCEPT_CALL)
            cxLogPrintf(1, "[uaDlgAnswer] UA_ACCEPT_CALL, can't create response message!\n");
        else if (type == UA_REJECT_CALL)
            cxLogPrintf(1, "[uaDlgAnswer] UA_REJECT_CALL, can't create response message!\n");
        else
            cxLogPrintf(1, "[uaDlgAnswer] UA_BUSY_HERE, can't create response message!\n");
        return UA_TX_RSP_FAILED;
    }
    // The CSeq and the answer SDP are read before the response is handed to sipTxSendRsp.
    int cseq = uaRspGetCSeqNum(rsp);
    SdpSess* answer = uaRspGetSdp(rsp);
    sipTxSendRsp(tx, rsp);
    // Accept leads to accepted; reject and busy both lead to rejected.
    uaDlgSetState(dlg, type == UA_ACCEPT_CALL ? UA_STATE_ACCEPTED : UA_STATE_REJECTED);
    uaMgrPostNewMsg(dlg->mgr, dlg, UA_MSG_CALL_STATE, cseq, answer);
    return 0;
}
