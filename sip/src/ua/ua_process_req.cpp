// Requests received: new server transactions, the request check and the response builder.
#include "adt/c_str.h"
#include "cx/cx_log.h"
#include "message/sip_content_type.h"
#include "message/sip_status_phrase.h"
#include "message/sip_url.h"
#include "sdp/sdp_text.h"
#include "transaction/sip_tx_lib.h"
#include "ua/ua_dlg.h"
#include "ua/ua_dlg_tx.h"
#include "ua/ua_lib.h"
#include "ua/ua_lock.h"
#include "ua/ua_lookup.h"
#include "ua/ua_process.h"
#include "ua/ua_records.h"
#include "ua/ua_sip_util.h"
#include "ua/ua_tag.h"
#include "ua/ua_tx_evt.h"
#include "ua/ua_user.h"

#include <string>

namespace {

// Sent only with a 405, through uaRspMsg.
constexpr const char* kAllow = "Allow:INVITE,ACK,OPTIONS,BYE,CANCEL,REGISTER,INFO,PRACK,COMET,REFER,"
                               "SUBSCRIBE,UNSUBSCRIBE,NOTIFY,MESSAGE\r\n";

// The manager whose user the Request-URI names, or null.
UaMgr* mgrOfRequest(SipReq* req) {
    SipReqLine* line = sipReqGetReqLine(req);
    SipURL* url = line ? sipURLNewFromTxt(line->requestURI) : nullptr;
    // The user part of the Request-URI picks the manager, which uaLibFindMgr compares without
    // regard to case.
    UaMgr* mgr = url ? uaLibFindMgr(sipURLGetUser(url)) : nullptr;
    sipURLFree(url);
    return mgr;
}

// Builds a response to the transaction's request and queues it. False when it cannot be built.
bool answer(SipTx* tx, int status, const char* contact = nullptr, SdpSess* sdp = nullptr) {
    SipRsp* rsp = uaRspMsg(sipTxGetOriginalReq(tx), status, contact, sdp);
    if (!rsp) return false;
    sipTxSendRsp(tx, rsp);
    return true;
}

int newCall(SipTx* tx, SipReq* req, UaMgr* mgr) {
    UaDlg* dlg = uaDlgNew(mgr);
    if (!dlg) return UA_DLG_NULL;
    uaDlgAddTx(dlg, tx);
    uaDlgSetState(dlg, UA_STATE_INCOMING);
    uaDlgSetCallID(dlg, sipTxGetCallid(tx));
    // Setting the dialog as user data is what keeps uaProcessReqTx from freeing this transaction
    // and lets a later ACK reach the dialog through uaProcessAckTx.
    sipTxSetUserData(tx, dlg);
    // The 180 goes out before the dialog is listed or the application hears of it; a failed build
    // is ignored.
    answer(tx, 180);
    // Listing makes the dialog findable by Call-ID, so a following CANCEL or BYE of the same call
    // reaches it.
    dxLstPutTail(mgr->dlgLst, dlg);
    // Last: the application may free the dialog from its callback.
    uaMgrPostNewMsg(mgr, dlg, UA_MSG_CALL_STATE, uaReqGetCSeqNum(req), uaReqGetSdp(req));
    return 0;
}

int options(SipTx* tx, UaMgr* mgr, UaDlg* dlg) {
    // A dialog with the same Call-ID lends its local description; the new object is freed once the
    // response is built.
    SdpSess* sdp = dlg ? uaDlgGetLocalSdp(dlg) : nullptr;
    answer(tx, 200, uaUserGetContactAddr(mgr->user), sdp);
    if (sdp) sdpSessFree(sdp);
    return 0;
}

int bye(SipTx* tx, SipReq* req, UaMgr* mgr, UaDlg* dlg) {
    // Without a dialog the 404 comes with UA_TX_NO_MATCH_DLG; a dialog in the wrong state gets the
    // same 404 but result 0.
    if (!dlg) {
        answer(tx, 404);
        return UA_TX_NO_MATCH_DLG;
    }
    if (dlg->state != UA_STATE_CONNECTED) {
        answer(tx, 404);
        return 0;
    }
    answer(tx, 200);
    uaDlgSetState(dlg, UA_STATE_DISCONNECTED);
    // The dialog is only marked for reaping here, so it still exists when the message below hands
    // it to the callback.
    uaDeferDlgAction(dlg, nullptr, UA_DEFER_REAP);
    uaMgrPostNewMsg(mgr, dlg, UA_MSG_CALL_STATE, uaReqGetCSeqNum(req), nullptr);
    return 0;
}

int cancel(SipTx* tx, SipReq* req, UaMgr* mgr, UaDlg* dlg) {
    if (!dlg) {
        answer(tx, 404);
        return UA_TX_NO_MATCH_DLG;
    }
    // Only a call still ringing in (INCOMING) can be cancelled.
    if (dlg->state != UA_STATE_INCOMING) {
        answer(tx, 404);
        return 0;
    }
    SipTx* invite = uaDlgFindTx(dlg, TX_SERVER_INVITE, INVITE);
    if (!invite) return UA_TX_NOT_FOUND;
    if (!sipTxGetOriginalReq(invite)) return UA_TX_NO_REQ;
    // The INVITE gets its 487 before the CANCEL gets its 200; if the 487 cannot be built, the
    // CANCEL is left unanswered and the dialog keeps its state.
    if (!answer(invite, 487)) return UA_TX_NO_RSP;
    answer(tx, 200);
    uaDlgSetState(dlg, UA_STATE_DISCONNECTED);
    uaDeferDlgAction(dlg, nullptr, UA_DEFER_REAP);
    uaMgrPostNewMsg(mgr, dlg, UA_MSG_CALL_STATE, uaReqGetCSeqNum(req), nullptr);
    return 0;
}

int processRequest(SipTx* tx) {
    // Unknown methods get 405 with the Allow list before any user lookup.
    if (sipTxGetMethod(tx) == UNKN_METHOD) {
        if (!answer(tx, 405)) {
            cxLogPrintf(1, "[uaProcessReqTx] Create Response NULL!\n");
            return UA_TX_RSP_FAILED;
        }
        return 0;
    }
    SipReq* req = sipTxGetOriginalReq(tx);
    if (!req) {
        cxLogPrintf(1, "[uaProcessReqTx] Get Original Request NULL!\n");
        return UA_TX_NO_REQ;
    }
    UaMgr* mgr = mgrOfRequest(req);
    if (!mgr) {
        if (!answer(tx, 404)) {
            cxLogPrintf(1, "[uaProcessReqTx] Create Response NULL, When can't match a user!\n");
            return UA_TX_RSP_FAILED;
        }
        cxLogPrintf(1, "[uaProcessReqTx] Create Not Found Response, Since not found user!\n");
        return UA_USER_NOT_FOUND;
    }
    // A refused request is answered with the check's status, yet the result is UA_TX_RSP_FAILED
    // even when the response went out.
    const int check = uaReqChecking(req);
    if (check != 200) {
        SipRsp* rsp = uaRspMsg(req, check, nullptr, nullptr);
        if (!rsp) {
            cxLogPrintf(1, "[uaProcessReqTx] Create Response NULL, when syntax acceptable\n");
            return UA_TX_RSP_FAILED;
        }
        // A 420 names the extensions it refuses, so that the caller can try without them.
        if (check == 420) sipRspAddHdr(rsp, SIP_HDR_UNSUPPORTED, sipReqGetHdr(req, SIP_HDR_REQUIRE));
        sipTxSendRsp(tx, rsp);
        cxLogPrintf(1, "[uaProcessReqTx] Create Response, request syntax error!\n");
        return UA_TX_RSP_FAILED;
    }
    // Every method looks up its dialog by Call-ID; a new INVITE is the only case that makes one.
    UaDlg* dlg = uaMgrFindDlg(mgr, sipTxGetCallid(tx));
    switch (sipTxGetMethod(tx)) {
    case INVITE:
        if (!dlg) return newCall(tx, req, mgr);
        // A second INVITE for a known Call-ID is answered 200 without Contact or body and is
        // reported as UA_MSG_REINVITE with the offered description.
        answer(tx, 200);
        uaMgrPostNewMsg(mgr, dlg, UA_MSG_REINVITE, uaReqGetCSeqNum(req), uaReqGetSdp(req));
        return 0;
    case ACK:
        cxLogPrintf(1, "[uaProcessReqTx] Error! Receive ACK Message!\n");
        return 0;
    case OPTIONS:
        return options(tx, mgr, dlg);
    case BYE:
        return bye(tx, req, mgr, dlg);
    case CANCEL:
        return cancel(tx, req, mgr, dlg);
    case REGISTER:
        cxLogPrintf(1, "[uaProcessReqTx] Error! Receive REGISTER Message!\n");
        return 0;
    default: // INFO, PRACK, COMET, REFER, SUBSCRIBE, UNSUBSCRIBE, NOTIFY, MESSAGE
        return 0;
    }
}

} // namespace

int uaProcessReqTx(SipTx* tx) {
    UaLock lock;
    const int result = processRequest(tx);
    // A request that opened no call is done with once answered: handed back now, its transaction is
    // freed when it ends (over TCP it ends without TX_DESTROY).
    if (tx && !sipTxGetUserData(tx)) sipTxFree(tx);
    return result;
}

// Checks run in a fixed order and the first failure decides: an INVITE with a Require header and a
// text/plain Content-Type gets 415, not 420.
int uaReqChecking(SipReq* request) {
    SipReqLine* line = request ? sipReqGetReqLine(request) : nullptr;
    if (!line) return 400;
    if (line->method < 0 || line->method >= SIP_METHOD_KNOWN_COUNT) return 405;
    if (!line->version || cStrICmp(line->version, "SIP/2.0") != 0) return 505;
    SipURL* url = sipURLNewFromTxt(line->requestURI);
    if (!url) return 400;
    sipURLFree(url);
    // If any of these five headers is missing, the result is 400.
    for (int kind : {SIP_HDR_CALL_ID, SIP_HDR_CSEQ, SIP_HDR_FROM, SIP_HDR_TO, SIP_HDR_VIA})
        if (!sipReqGetHdr(request, kind)) return 400;
    auto* type = static_cast<SipContentType*>(sipReqGetHdr(request, SIP_HDR_CONTENT_TYPE));
    // Only INVITE Content-Types are checked, and a missing Content-Type passes.
    if (line->method == INVITE && type &&
        (!type->type || !type->subtype || cStrICmp(type->type, "application") != 0 ||
         cStrICmp(type->subtype, "sdp") != 0))
        return 415;
    // Any Require header is refused, whatever extensions it names.
    if (sipReqGetHdr(request, SIP_HDR_REQUIRE)) {
        cxLogPrintf(1, "[uaReqChecking] Get ununderstand Require Header!\n");
        return 420;
    }
    if (line->method != INVITE) return 200;
    SipBody* body = sipReqGetBody(request);
    if (!body) return 200;
    // The body must parse as SDP or the INVITE is refused with 606; the parsed copy is freed,
    // since only its success counts.
    SdpSess* sdp = uaBodyGetSdp(body);
    if (!sdp) return 606;
    sdpSessFree(sdp);
    return 200;
}

SipRsp* uaRspMsg(SipReq* request, int status, const char* contact, SdpSess* sdp) {
    if (!request) return nullptr;
    SipRsp* rsp = sipRspNew();
    if (!rsp) return nullptr;
    // code stays in scope so that its text is valid while the status line points into it.
    std::string code = std::to_string(status);
    SipStatusLine line{const_cast<char*>("SIP/2.0"), code.data(), const_cast<char*>(sipStatusPhrase(status))};
    if (sipRspSetStatusLine(rsp, &line) != 0) {
        sipRspFree(rsp);
        return nullptr;
    }
    for (int kind : {SIP_HDR_CALL_ID, SIP_HDR_FROM, SIP_HDR_TO, SIP_HDR_CSEQ})
        sipRspAddHdr(rsp, kind, sipReqGetHdr(request, kind));
    // Contact is added after the copied headers and before Via and Record-Route.
    if (contact) sipRspAddHdrFromTxt(rsp, ("Contact:" + std::string(contact) + "\r\n").c_str());
    sipRspAddHdr(rsp, SIP_HDR_VIA, sipReqGetHdr(request, SIP_HDR_VIA));
    sipRspAddHdr(rsp, SIP_HDR_RECORD_ROUTE, sipReqGetHdr(request, SIP_HDR_RECORD_ROUTE));
    // A body that cannot be set drops the whole response.
    if (sdp && uaRspSetSdpBody(rsp, sdp) != 0) {
        sipRspFree(rsp);
        return nullptr;
    }
    // Only a 100 keeps the To header untagged.
    if (status != 100) uaRspTagTo(rsp);
    if (status == 405) sipRspAddHdrFromTxt(rsp, kAllow);
    return rsp;
}

SdpSess* uaDlgGetLocalSdp(UaDlg* dlg) {
    UaLock lock;
    // A null dialog gives a count of 0 and so null. Transactions are read in attach order and the
    // first description found wins: for a client INVITE its request, or its ACK when the request
    // has none; for a server INVITE the latest response; other types give nothing.
    for (int i = 0; i < uaDlgGetTxCount(dlg); ++i) {
        SipTx* tx = uaDlgGetTxAt(dlg, i);
        SdpSess* sdp = nullptr;
        if (sipTxGetType(tx) == TX_CLIENT_INVITE) {
            sdp = uaReqGetSdp(sipTxGetOriginalReq(tx));
            if (!sdp) sdp = uaReqGetSdp(sipTxGetAck(tx));
        } else if (sipTxGetType(tx) == TX_SERVER_INVITE) {
            sdp = uaRspGetSdp(sipTxGetLatestRsp(tx));
        }
        if (sdp) return sdp;
    }
    return nullptr;
}
