// Registration: the REGISTER command, its builder and the handling of the registrar's answers.
#include "ua/ua_register.h"

#include "cx/cx_log.h"
#include "message/sip_method.h"
#include "transaction/sip_branch.h"
#include "transaction/sip_tx_lib.h"
#include "ua/ua_authz.h"
#include "ua/ua_authz_refused.h"
#include "ua/ua_cfg.h"
#include "ua/ua_dlg.h"
#include "ua/ua_dlg_tx.h"
#include "ua/ua_lib.h"
#include "ua/ua_lock.h"
#include "ua/ua_mgr.h"
#include "ua/ua_records.h"
#include "ua/ua_reg_fail.h"
#include "ua/ua_sip_util.h"

#include <string>

namespace {

bool addLine(SipReq* req, const std::string& line) {
    return sipReqAddHdrFromTxt(req, (line + "\r\n").c_str()) == 0;
}

// Request line, Call-ID, To and From, CSeq of a REGISTER; false when a part is missing.
bool fillRegister(SipReq* req, UaMgr* mgr, SipReq* previous) {
    // The Request-URI is the registrar with its port, so port 5060 gives "sip:<registrar>:5060". A
    // refresh (previous given) reuses the earlier Call-ID and counts its CSeq up by one. A new
    // registration makes a Call-ID from the user's local host and address and takes the manager's
    // next CSeq. cfg and user are not checked here because uaREGmsg checks both first.
    const UaCfg* cfg = mgr->cfg;
    const UaUser* user = mgr->user;
    if (!cfg->registrar) return false;
    std::string uri = "sip:" + std::string(cfg->registrar) + ":" + std::to_string(cfg->registrarPort);
    SipReqLine line = {REGISTER, uri.data(), const_cast<char*>("SIP/2.0")};
    if (sipReqSetReqLine(req, &line) != 0) return false;

    if (previous) {
        const auto* callId = static_cast<const char*>(sipReqGetHdr(previous, SIP_HDR_CALL_ID));
        if (!callId || sipReqAddHdr(req, SIP_HDR_CALL_ID, callId) != 0) return false;
    } else {
        if (!user->name || !user->localAddr || !user->localHost) return false;
        std::string localAddr(user->localAddr);
        const char* callId = sipCallIDGen(user->localHost, localAddr.c_str());
        if (!callId || !addLine(req, std::string("Call-ID:") + callId)) return false;
    }

    const char* publicAddr = uaMgrGetPublicAddr(mgr);
    if (!publicAddr) return false;
    std::string aor(publicAddr);
    if (!addLine(req, "To:" + aor) || !addLine(req, "From:" + aor)) return false;

    int seq = 0;
    if (previous) {
        // A previous REGISTER with CSeq 5 gives 6, so the numbers under one Call-ID keep rising.
        seq = uaReqGetCSeqNum(previous) + 1;
    } else {
        // The counter is shared by every request of the manager, so it is advanced before it is
        // read.
        uaMgrAddCmdSeq(mgr);
        seq = uaMgrGetCmdSeq(mgr);
    }
    return addLine(req, "CSeq:" + std::to_string(seq) + " REGISTER");
}

// The dialog's REGISTER transaction (the newest one is the only one attached), or null.
SipTx* registerTx(UaDlg* dlg) {
    return uaDlgFindTx(dlg, TX_CLIENT_NON_INVITE, REGISTER);
}

// The registration ends: a REGISTER could not be sent or was never answered.
void regFailed(UaDlg* dlg, int cseq) {
    uaDlgSetState(dlg, UA_STATE_REG_FAILED);
    uaMgrPostNewMsg(dlg->mgr, dlg, UA_MSG_CALL_STATE, cseq, nullptr);
}

// 401: the REGISTER again with credentials, on a new transaction that replaces tx.
int answerChallenge(UaDlg* dlg, SipTx* tx) {
    // The state goes back to REGISTERING before anything can fail. When the credentials cannot be
    // built for a reason other than a second refusal, the registration is left in progress and
    // nothing is posted.
    uaDlgSetState(dlg, UA_STATE_REGISTERING);
    SipReq* request = sipTxGetOriginalReq(tx);
    SipRsp* response = sipTxGetLatestRsp(tx);
    if (!request || !response) return UA_TX_NO_REQ;
    SipReq* retry = uaAuthzMsg(dlg, tx, request, response);
    if (!retry) {
        if (uaAuthzRefusedAgain(request, response)) {
            // The registrar refused the credentials it was given (wrong password): give up.
            cxLogPrintf(1, "[uaProcessRegRsp] Credentials refused, registration failed\n");
            regFailed(dlg, uaRspGetCSeqNum(response));
        }
        return UA_TX_AUTHZ_FAILED;
    }
    UserProfile* profile = sipTxGetUserProfile(tx);
    if (!profile) {
        sipReqFree(retry);
        return UA_TX_NO_PROFILE;
    }
    // Read before the request is handed to a transaction, so the failure message can still name
    // it.
    const int retryCSeq = uaReqGetCSeqNum(retry);
    SipTx* next = sipTxClientNew(retry, nullptr, profile, dlg);
    if (!next) {
        sipReqFree(retry); // not taken by the transaction layer
        cxLogPrintf(1, "[uaProcessRegRsp] REGISTER with credentials could not be sent\n");
        regFailed(dlg, retryCSeq);
        return UA_TX_FAILED;
    }
    // The new transaction is attached before the old one is removed. NEED_AUTH marks the
    // credentialed REGISTER as outstanding, a state uaRegTxFailed still treats as pending.
    uaDlgAddTx(dlg, next);
    uaDlgSetState(dlg, UA_STATE_NEED_AUTH);
    // The CSeq and session description come from the 401 and are read before sipTxFree releases
    // the transaction the response was taken from.
    const int cseq = uaRspGetCSeqNum(response);
    SdpSess* sdp = uaRspGetSdp(response);
    uaDlgDelTx(dlg, tx);
    sipTxFree(tx);
    uaMgrPostNewMsg(dlg->mgr, dlg, UA_MSG_CALL_STATE, cseq, sdp);
    return UA_RSP_DONE;
}

} // namespace

// The registration dialog is made on the first call and reused afterwards. Only a registered
// dialog refreshes, with its last REGISTER supplying the Call-ID and CSeq; in any other state the
// REGISTER starts over with a new Call-ID. On a build failure a dialog made by this call is freed
// again, returning 7501 when the REGISTER could not be built and 7904 when no user profile came
// from the configuration.
int uaMgrRegister(UaMgr* mgr, int type) {
    UaLock lock;
    if (!mgr) return UA_MGR_NULL;
    UaDlg* dlg = mgr->regDlg;
    const bool fresh = !dlg;
    if (fresh && !(dlg = uaDlgNew(mgr))) return UA_DLG_NULL;

    SipTx* previousTx = nullptr;
    SipReq* previous = nullptr;
    if (!fresh && dlg->state == UA_STATE_REGISTERED) {
        previousTx = registerTx(dlg);
        previous = previousTx ? sipTxGetOriginalReq(previousTx) : nullptr;
        // A transaction without its request counts as no previous REGISTER at all.
        if (!previous) previousTx = nullptr;
    }
    SipReq* reg = uaREGmsg(dlg, previousTx, previous, type);
    UserProfile* profile = reg ? uaCfgNewUserProfile(mgr->cfg) : nullptr;
    if (!profile) {
        if (reg) sipReqFree(reg);
        if (fresh) uaDlgFree(dlg);
        return reg ? UA_NO_CFG_PROFILE : UA_REQ_FAILED;
    }
    const int cseq = uaReqGetCSeqNum(reg);
    SipTx* tx = sipTxClientNew(reg, nullptr, profile, dlg);
    // The profile made here is released whether or not the transaction was made.
    UserProfileFree(profile);
    if (!tx) {
        sipReqFree(reg); // not taken by the transaction layer
        // The REGISTER is gone unsent (its first send failed): the registration has failed.
        cxLogPrintf(1, "[uaMgrRegister] REGISTER could not be sent\n");
        // Even a dialog made by this call is kept as the registration dialog, so the failed state
        // stays readable and the next call reuses it.
        mgr->regDlg = dlg;
        regFailed(dlg, cseq);
        return UA_TX_FAILED;
    }

    // The Call-ID text is copied out of reg before the dialog's transactions are reset.
    const std::string callId(static_cast<const char*>(sipReqGetHdr(reg, SIP_HDR_CALL_ID)));
    // Earlier transactions are dropped first, so registerTx later finds only this REGISTER.
    uaDlgResetTx(dlg);
    uaDlgAddTx(dlg, tx);
    uaDlgSetState(dlg, UA_STATE_REGISTERING);
    // The message still names the registration's previous Call-ID; the dialog takes the new one after.
    uaMgrPostNewMsg(mgr, dlg, UA_MSG_CALL_STATE, cseq, nullptr);

    uaDlgSetCallID(dlg, callId.c_str());
    if (mgr->user && mgr->user->name) uaDlgSetUser(dlg, mgr->user->name);
    mgr->regDlg = dlg;
    return 0;
}

// Every REGISTER ends with Content-Length 0 and carries no body. An unknown type is logged and
// then built like UA_REG_QUERY, with neither Contact nor Expires. The result is null when the
// manager lacks a configuration or user, or when any part cannot be added, and the half-built
// request is freed.
SipReq* uaREGmsg(UaDlg* dlg, SipTx* tx, SipReq* previous, int type) {
    UaLock lock;
    (void)tx;
    UaMgr* mgr = dlg ? dlg->mgr : nullptr;
    if (!mgr || !mgr->cfg || !mgr->user) return nullptr;
    SipReq* req = sipReqNew();
    if (!req) return nullptr;
    bool ok = fillRegister(req, mgr, previous);
    if (ok) {
        switch (type) {
        case UA_REG_REGISTER: {
            const char* contact = uaMgrGetContactAddr(mgr);
            ok = contact && addLine(req, std::string("Contact:") + contact) &&
                 addLine(req, "Expires:" + std::to_string(mgr->user->expires));
            break;
        }
        case UA_REG_UNREGISTER_ALL:
            ok = addLine(req, "Contact:*") && addLine(req, "Expires:0");
            break;
        case UA_REG_QUERY:
            break;
        default:
            cxLogPrintf(1, "[uaREGmsg] Wrong Register Type !\n");
            break;
        }
    }
    int zero = 0;
    if (!ok || sipReqAddHdr(req, SIP_HDR_CONTENT_LENGTH, &zero) != 0) {
        sipReqFree(req);
        return nullptr;
    }
    return req;
}

// Only 100 is passed over. 200 registers and 401 is answered with credentials. Every other status
// ends the registration and posts the failed state twice with the response's CSeq.
int uaProcessRegRsp(UaDlg* dlg, SipTx* tx, int status) {
    UaLock lock;
    if (!dlg || !tx) return UA_TX_NO_DLG;
    SipRsp* response = sipTxGetLatestRsp(tx);
    if (status == 100) return UA_RSP_DONE;
    if (status == 200) {
        uaDlgSetState(dlg, UA_STATE_REGISTERED);
        uaMgrPostNewMsg(dlg->mgr, dlg, UA_MSG_CALL_STATE, uaRspGetCSeqNum(response), uaRspGetSdp(response));
        return UA_RSP_DONE;
    }
    if (status == 401) return answerChallenge(dlg, tx);
    cxLogPrintf(1, "[uaProcessPspTx] Error! REGISTER receive (%d) response!\n", status);
    uaDlgSetState(dlg, UA_STATE_REG_FAILED);
    for (int i = 0; i < 2; ++i)
        uaMgrPostNewMsg(dlg->mgr, dlg, UA_MSG_CALL_STATE, uaRspGetCSeqNum(response), uaRspGetSdp(response));
    return UA_RSP_DONE;
}

void uaRegTxFailed(UaDlg* dlg, SipTx* tx, int event) {
    UaLock lock;
    // These checks ignore a transaction of another dialog, one already replaced, and a
    // registration an answer already ended (registered or failed). So a failure is posted at most
    // once and never after an answer.
    if (!dlg || !dlg->mgr || dlg->mgr->regDlg != dlg || !tx || registerTx(dlg) != tx) return;
    if (dlg->state != UA_STATE_REGISTERING && dlg->state != UA_STATE_NEED_AUTH) return;
    cxLogPrintf(1, "[uaRegTxFailed] REGISTER %s, registration failed\n",
                event == TX_TIMER_F ? "timed out" : "could not be sent");
    // The message carries the CSeq of the REGISTER that went unanswered.
    regFailed(dlg, uaReqGetCSeqNum(sipTxGetOriginalReq(tx)));
}
