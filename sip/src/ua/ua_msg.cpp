// Event messages and the registered contacts read from a dialog's latest response.
#include "ua/ua_msg.h"

#include "adt/c_str.h"
#include "message/sip_contact.h"
#include "sdp/sdp_text.h"
#include "transaction/sip_tx_lib.h"
#include "ua/ua_dlg_tx.h"
#include "ua/ua_lock.h"
#include "ua/ua_records.h"

#include <cstdlib>

UaMsg* uaMsgNew(UaDlg* dlg, int kind, int cseq, SdpSess* sdp) {
    UaLock lock;
    if (!dlg) return nullptr;
    auto* msg = static_cast<UaMsg*>(std::calloc(1, sizeof(UaMsg)));
    if (!msg) return nullptr;
    msg->dlg = dlg;
    msg->kind = kind;
    // The state is copied at creation, so later changes to the dialog do not show in this message.
    msg->callState = dlg->state;
    msg->cseq = cseq;
    // On a failed copy the message is dropped before sdp is taken, so sdp stays with the caller
    // (uaMgrPostNewMsg frees it then).
    if (dlg->callId && !(msg->callId = cStrDup(dlg->callId))) {
        std::free(msg);
        return nullptr;
    }
    if (sdp) {
        msg->hasSdp = 1;
        msg->sdp = sdp;
    }
    return msg;
}

UaMsg* uaMsgDup(const UaMsg* msg) {
    UaLock lock;
    if (!msg) return nullptr;
    auto* copy = static_cast<UaMsg*>(std::calloc(1, sizeof(UaMsg)));
    if (!copy) return nullptr;
    *copy = *msg;
    copy->callId = cStrDup(msg->callId);
    copy->sdp = msg->hasSdp ? sdpSessDup(msg->sdp) : nullptr;
    // A failed field is null, so uaMsgFree can clear the half-made copy.
    if ((msg->callId && !copy->callId) || (msg->hasSdp && msg->sdp && !copy->sdp)) {
        uaMsgFree(copy);
        return nullptr;
    }
    return copy;
}

int uaMsgFree(UaMsg* msg) {
    UaLock lock;
    if (!msg) return UA_MSG_NULL;
    std::free(msg->callId);
    if (msg->hasSdp && msg->sdp) sdpSessFree(msg->sdp);
    std::free(msg);
    return 0;
}

UaDlg* uaMsgGetDlg(const UaMsg* msg) {
    UaLock lock;
    return msg ? msg->dlg : nullptr;
}

int uaMsgGetCallState(const UaMsg* msg) {
    UaLock lock;
    return msg ? msg->callState : UA_STATE_UNKNOWN;
}

const char* uaMsgGetCallID(const UaMsg* msg) {
    UaLock lock;
    return msg ? msg->callId : nullptr;
}

int uaMsgGetCmdSeq(const UaMsg* msg) {
    UaLock lock;
    return msg ? msg->cseq : -1;
}

int uaMsgContainSDP(const UaMsg* msg) {
    UaLock lock;
    return msg ? msg->hasSdp : 0;
}

SdpSess* uaMsgGetSdp(const UaMsg* msg) {
    UaLock lock;
    return msg ? msg->sdp : nullptr;
}

const char* uaMsgGetUser(const UaMsg* msg) {
    UaLock lock;
    // The name is read from the dialog at call time, not copied into the message.
    return msg && msg->dlg ? msg->dlg->userName : nullptr;
}

const char* uaMsgGetRemoteParty(const UaMsg*) {
    return nullptr;
}

int uaMsgGetRspContactAddr(const UaMsg* msg, char* buffer, int* length) {
    UaLock lock;
    if (!msg) return UA_MSG_NULL;
    UaDlg* dlg = msg->dlg;
    if (!dlg) return UA_MSG_NO_DLG;
    int count = uaDlgGetTxCount(dlg);
    // With 3 attached transactions index 2 is read; with none, index 0 is asked for and null comes
    // back, giving UA_MSG_NO_TX.
    SipTx* tx = uaDlgGetTxAt(dlg, count > 0 ? count - 1 : 0);
    if (!tx) return UA_MSG_NO_TX;
    SipRsp* rsp = sipTxGetLatestRsp(tx);
    if (!rsp) return UA_MSG_NO_RSP;
    auto* contact = static_cast<SipContact*>(sipRspGetHdr(rsp, SIP_HDR_CONTACT));
    if (!contact) return UA_MSG_NO_CONTACT;
    if (!length) return UA_BUFFER_TOO_SMALL;
    int needed = 0;
    // The print's own result is unused: the caller learns whether the text fitted by comparing the
    // returned *length with the size it passed.
    sipContactAsStr(contact, buffer, *length, &needed);
    *length = needed;
    return 0;
}
