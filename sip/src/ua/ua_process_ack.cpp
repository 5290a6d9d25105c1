// The ACK a server INVITE transaction received: it confirms an accepted call or closes a refused one.
#include "sdp/sdp_sess.h"
#include "transaction/sip_tx_lib.h"
#include "ua/ua_dlg_tx.h"
#include "ua/ua_lib.h"
#include "ua/ua_lock.h"
#include "ua/ua_process.h"
#include "ua/ua_records.h"
#include "ua/ua_sip_util.h"

int uaProcessAckTx(SipTx* tx) {
    UaLock lock;
    if (!tx) return UA_TX_FAILED;
    auto* dlg = static_cast<UaDlg*>(sipTxGetUserData(tx));
    if (!dlg) return UA_DLG_NULL;
    if (!dlg->mgr) return UA_MGR_NULL;
    SipReq* ack = sipTxGetAck(tx);
    if (!ack) return UA_TX_NO_ACK;
    // The description is owned here: it is either handed to uaMgrPostNewMsg, which takes it, or
    // freed below.
    SdpSess* sdp = uaReqGetSdp(ack);
    // ACCEPTED becomes CONNECTED and REJECTED becomes DISCONNECTED; an ACK in any other state
    // changes nothing and posts no message.
    if (dlg->state == UA_STATE_ACCEPTED || dlg->state == UA_STATE_REJECTED) {
        uaDlgSetState(dlg, dlg->state == UA_STATE_ACCEPTED ? UA_STATE_CONNECTED : UA_STATE_DISCONNECTED);
        uaMgrPostNewMsg(dlg->mgr, dlg, UA_MSG_CALL_STATE, uaReqGetCSeqNum(ack), sdp);
    } else if (sdp) {
        sdpSessFree(sdp);
    }
    return 0;
}
