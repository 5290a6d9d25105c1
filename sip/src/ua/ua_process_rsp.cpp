// Responses to the UA's own requests: the INVITE, BYE, CANCEL and OPTIONS branches; REGISTER
// responses go to the registration processing.
#include "cx/cx_log.h"
#include "message/sip_contact.h"
#include "message/sip_via.h"
#include "transaction/sip_tx_lib.h"
#include "ua/ua_authz.h"
#include "ua/ua_builders.h"
#include "ua/ua_call.h"
#include "ua/ua_dlg_tx.h"
#include "ua/ua_lib.h"
#include "ua/ua_lock.h"
#include "ua/ua_process.h"
#include "ua/ua_records.h"
#include "ua/ua_register.h"
#include "ua/ua_sip_util.h"
#include "ua/ua_tx_evt.h"

#include <string>

namespace {

// Longest Request-URI taken from a redirect's Contact.
constexpr int kUriMax = 512;

void post(UaDlg* dlg, SipRsp* rsp) {
    uaMgrPostNewMsg(dlg->mgr, dlg, UA_MSG_CALL_STATE, uaRspGetCSeqNum(rsp), uaRspGetSdp(rsp));
}

// A final refusal: the state posted twice (busy, rejected) or the unchanged state once, then the end.
void refused(UaDlg* dlg, SipRsp* rsp, int state, int times) {
    if (state >= 0) uaDlgSetState(dlg, state);
    for (int i = 0; i < times; ++i)
        post(dlg, rsp);
    uaDlgSetState(dlg, UA_STATE_DISCONNECTED);
    post(dlg, rsp);
}

// The INVITE sent again to the first Contact of a redirect, with the next CSeq number, once the
// transaction has ACKed the redirect. A redirect that cannot be followed ends the call like any
// other final refusal (the INVITE transaction is over: nothing else would end the dialog).
int redirect(UaDlg* dlg, SipTx* tx, SipReq* invite, SipRsp* rsp) {
    char uri[kUriMax];
    if (uaContactSipUri(static_cast<SipContact*>(sipRspGetHdr(rsp, SIP_HDR_CONTACT)), uri, sizeof uri) != 0) {
        cxLogPrintf(1, "[uaProcessRspTx] Redirect message didn't contain Contact header!\n");
        refused(dlg, rsp, -1, 1);
        return UA_RSP_DONE;
    }
    SipReq* copy = sipReqNewFromTxt(sipReqPrint(invite));
    if (!copy) {
        refused(dlg, rsp, -1, 1);
        return UA_REQ_FAILED;
    }
    SipReqLine line{INVITE, uri, const_cast<char*>("SIP/2.0")};
    sipReqSetReqLine(copy, &line);
    std::string cseq = "CSeq:" + std::to_string(uaReqGetCSeqNum(invite) + 1) + " INVITE\r\n";
    sipReqAddHdrFromTxt(copy, cseq.c_str());
    uaDeferDlgAction(dlg, tx, UA_DEFER_REDIRECT, copy);
    return UA_RSP_DONE;
}

// The INVITE sent again with proxy credentials once the transaction has ACKed the 407.
int challenge(UaDlg* dlg, SipTx* tx, SipReq* invite, SipRsp* rsp) {
    SipReq* retry = uaAuthzMsg(dlg, tx, invite, rsp);
    uaDeferDlgAction(dlg, tx, UA_DEFER_CHALLENGE, retry);
    return retry ? UA_RSP_DONE : UA_TX_AUTHZ_FAILED;
}

int inviteRsp(UaDlg* dlg, SipTx* tx, SipReq* invite, SipRsp* rsp, int status) {
    // A dialog the application let go while dialling must not leave a call up at the far end.
    const bool released = dlg->released != 0;
    if (status < 200) {
        if (status == 100) uaDlgSetState(dlg, UA_STATE_PROCEEDING);
        if (status == 180) uaDlgSetState(dlg, UA_STATE_ALERTING);
        if (released)
            uaDlgCANCEL(dlg);
        else
            post(dlg, rsp);
        return UA_RSP_DONE;
    }
    if (status < 300) {
        // Every 2xx is ACKed (the transaction sends it after this report).
        SipReq* ack = uaACKMsg(dlg, tx);
        if (!ack) return UA_ACK_FAILED;
        sipTxSetAck(tx, ack);
        uaDlgSetState(dlg, UA_STATE_CONNECTED);
        if (released)
            uaDeferDlgAction(dlg, tx, UA_DEFER_BYE);
        else
            post(dlg, rsp);
        return UA_RSP_DONE;
    }
    if (released && (status < 400 || status == 407)) {
        // Not followed: nobody wants this call any more.
        refused(dlg, rsp, -1, 0);
        return UA_RSP_DONE;
    }
    if (status < 400) return redirect(dlg, tx, invite, rsp);
    switch (status) {
    case 407:
        return challenge(dlg, tx, invite, rsp);
    case 486:
        refused(dlg, rsp, UA_STATE_BUSY, 2);
        break;
    case 606:
        refused(dlg, rsp, UA_STATE_REJECTED, 2);
        break;
    default:
        refused(dlg, rsp, -1, 1);
        break;
    }
    return UA_RSP_DONE;
}

} // namespace

int uaDlgResendInvite(UaDlg* dlg, SipTx* old, SipReq* request) {
    UaLock lock;
    // The copy still carries the Via of the first sending; the new transaction puts its own.
    while (sipReqDelViaHdrTop(request) == 0) {
    }
    UserProfile* profile = sipTxGetUserProfile(old);
    if (!profile) {
        sipReqFree(request);
        return UA_TX_NO_PROFILE;
    }
    SipTx* tx = sipTxClientNew(request, nullptr, profile, dlg);
    if (!tx) {
        sipReqFree(request);
        return UA_TX_FAILED;
    }
    uaDlgAddTx(dlg, tx);
    uaDlgDelTx(dlg, old);
    sipTxFree(old);
    uaDlgSetState(dlg, UA_STATE_DIALING);
    return UA_RSP_DONE;
}

int uaProcessRspTx(SipTx* tx) {
    UaLock lock;
    auto* dlg = static_cast<UaDlg*>(sipTxGetUserData(tx));
    if (!dlg) return UA_TX_NO_DLG;
    SipReq* req = sipTxGetOriginalReq(tx);
    if (!req) return UA_TX_NO_REQ;
    SipRsp* rsp = sipTxGetLatestRsp(tx);
    if (!rsp) return UA_TX_NO_RSP;
    const int method = sipTxGetMethod(tx);
    const int rspMethod = uaRspGetCSeqMethod(rsp);
    if (method == UNKN_METHOD || rspMethod < 0 || rspMethod == UNKN_METHOD) return UA_TX_UNKNOWN_METHOD;
    if (!dlg->mgr) return UA_TX_DLG_NO_MGR;
    const int status = uaRspGetStatus(rsp);
    switch (method) {
    case INVITE:
        return inviteRsp(dlg, tx, req, rsp, status);
    case ACK:
        cxLogPrintf(1, "[uaProcessRspTx] Error! Should not receive ACK message !\n");
        break;
    case BYE:
    case CANCEL:
        if (status == 100) break;
        if (status != 200) cxLogPrintf(1, "[uaProcessPspTx] Error! BYE receive (%d) response!\n", status);
        uaDlgSetState(dlg, UA_STATE_DISCONNECTED);
        post(dlg, rsp);
        break;
    case REGISTER:
        return uaProcessRegRsp(dlg, tx, status);
    default: // OPTIONS and the rest
        break;
    }
    return UA_RSP_DONE;
}
