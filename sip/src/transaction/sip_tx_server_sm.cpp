// The server machines: INVITE (with its final response retransmitted until the ACK) and non-INVITE.
#include "cx/cx_log.h"
#include "message/sip_hdr_type.h"
#include "message/sip_req.h"
#include "message/sip_rsp.h"
#include "transaction/sip_tx_sm.h"

#include <algorithm>

namespace {
// Machine names, passed to every log and state-change call so each log line shows which machine
// wrote it.
constexpr const char* kInv = "Server_Invite_SM";
constexpr const char* kNonInv = "Server_Non_Invite_SM";
// Intervals in milliseconds; kAccumLimit bounds the total time timer G may spend retransmitting,
// and that total is kept in timer H's interval field.
constexpr uint16_t kT1 = 500, kT2 = 4000, kTimerI = 5000, kTimerJ = 32000, kAccumLimit = 32000;

// 100 Trying with the request's Via, From, To, Call-ID, CSeq and Content-Type.
SipRsp* newTrying(SipReq* req) {
    SipRsp* rsp = sipRspNew();
    // On a failed allocation INIT stores null as the latest response, and sipTxSendLatestRsp then
    // returns -1, which INIT handles as a transport error.
    if (!rsp) return nullptr;
    sipRspSetTryingLine(rsp);
    for (int kind :
         {SIP_HDR_VIA, SIP_HDR_FROM, SIP_HDR_TO, SIP_HDR_CALL_ID, SIP_HDR_CSEQ, SIP_HDR_CONTENT_TYPE})
        sipRspAddHdr(rsp, kind, sipReqGetHdr(req, kind));
    return rsp;
}

// After a retransmission by timer G: G = min(2G, T2) is added to the H accumulator; past the limit
// timer H starts instead of G.
void nextRetransmission(SipTx* tx) {
    // Example: with G at 4000 and the accumulator at 30000, next = min(8000, 4000) = 4000 and sum
    // = 34000, which is over 32000, so timer H starts with 500 instead of G.
    uint16_t next = std::min<uint16_t>(sipTxInterval(tx, TX_TIMER_G) * 2, kT2);
    uint16_t& accum = sipTxInterval(tx, TX_TIMER_H);
    // The sum is taken as unsigned so the limit check sees the whole value and never a 16-bit
    // wrap.
    unsigned sum = accum + next;
    if (sum <= kAccumLimit) {
        accum = static_cast<uint16_t>(sum);
        sipTxStartTimer(tx, TX_TIMER_G, next);
    } else {
        // G is not restarted here, but its interval is still updated.
        sipTxInterval(tx, TX_TIMER_G) = next;
        sipTxStartTimer(tx, TX_TIMER_H, kT1);
    }
}

void inviteProceeding(SipTx* tx) {
    // Every event in PROCEEDING, with its message already freed, sends tx->latestRsp again.
    if (sipTxSendLatestRsp(tx) < 0) {
        sipTxFatalSendError(tx, kInv);
        return;
    }
    int status = sipTxStatus(tx);
    // A provisional status leaves the transaction in PROCEEDING with no timer running.
    if (status < 200) return;
    sipTxSetState(tx, TX_STATE_COMPLETED, kInv);
    sipTxStartTimer(tx, TX_TIMER_G, kT1);
    // The accumulated G time counts the first retransmission interval before G has fired.
    sipTxInterval(tx, TX_TIMER_H) += kT1;
    // Only a status of exactly 200 is reported as TX_2XX here; 201 to 699 are not reported.
    if (status == 200) sipTxReport(tx, TX_2XX);
}

// Returns true when message was kept.
bool inviteCompleted(SipTx* tx, int event, void* message) {
    switch (event) {
    case TX_REQ_RECEIVED:
        cxLogPrintf(1, "*** [%s] REQ Received\n", kInv);
        // A retransmitted INVITE is answered with the stored final response.
        if (sipTxSendLatestRsp(tx) < 0) sipTxFatalSendError(tx, kInv);
        return false;
    case TX_TIMER_G:
        cxLogPrintf(1, "*** [%s] Process Timer G\n", kInv);
        if (sipTxSendLatestRsp(tx) < 0) {
            // G has just fired, so its slot is zeroed and nothing later tries to delete that id.
            sipTxClearTimer(tx, TX_TIMER_G);
            sipTxFatalSendError(tx, kInv);
            return false;
        }
        nextRetransmission(tx);
        return false;
    case TX_TIMER_H:
        cxLogPrintf(1, "*** [%s] Process Timer H\n", kInv);
        // False means the callback destroyed tx, so nothing of tx may be touched after this.
        if (!sipTxReport(tx, TX_TIMER_H)) return false;
        sipTxTerminate(tx, kInv);
        sipTxReport(tx, TX_DESTROY);
        return false;
    case TX_ACK_RECEIVED:
        cxLogPrintf(1, "*** [%s] ACK Received\n", kInv);
        // A repeated ACK replaces the stored one; tx->ack now owns message, so true is returned
        // even when the report destroys tx.
        if (tx->ack) sipReqFree(tx->ack);
        tx->ack = static_cast<SipReq*>(message);
        if (!sipTxReport(tx, TX_ACK_RECEIVED)) return true;
        sipTxStopTimer(tx, TX_TIMER_G);
        sipTxStopTimer(tx, TX_TIMER_H);
        // Over UDP, CONFIRMED absorbs further ACKs until timer I (5000 ms); over other transports
        // the transaction ends at once.
        if (tx->transport == SIP_TRANSPORT_UDP) {
            sipTxSetState(tx, TX_STATE_CONFIRMED, kInv);
            sipTxStartTimer(tx, TX_TIMER_I, kTimerI);
        } else {
            sipTxTerminate(tx, kInv);
        }
        return true;
    default:
        return false;
    }
}
} // namespace

void Server_Invite_SM(SipTx* tx, int event, void* message) {
    SipTxMachineLog log(kInv);
    switch (tx->state) {
    case TX_STATE_INIT:
        cxLogPrintf(1, "*** [%s] Tx -> INIT\n", kInv);
        // The request is the transaction's originalReq.
        tx->latestRsp = newTrying(tx->originalReq);
        // If the 100 cannot be sent, the error is reported; if tx survives, it is terminated and
        // TX_TRANSPORT_ERROR is reported once more.
        if (sipTxSendLatestRsp(tx) < 0) {
            if (!sipTxReport(tx, TX_TRANSPORT_ERROR)) return;
            sipTxTerminate(tx, kInv);
            sipTxReport(tx, TX_TRANSPORT_ERROR);
            return;
        }
        sipTxSetState(tx, TX_STATE_PROCEEDING, kInv);
        // The report comes after the state change, so the callback already sees PROCEEDING.
        sipTxReport(tx, TX_REQ_RECEIVED);
        return;
    case TX_STATE_PROCEEDING:
        sipTxFreeMessage(event, message);
        inviteProceeding(tx);
        return;
    case TX_STATE_COMPLETED:
        // The message is freed only when inviteCompleted did not keep it, and only an ACK is kept.
        if (!inviteCompleted(tx, event, message)) sipTxFreeMessage(event, message);
        return;
    case TX_STATE_CONFIRMED:
        if (event == TX_TIMER_G || event == TX_TIMER_H) {
            cxLogPrintf(1, "*** [%s] Process Timer %c\n", kInv, event == TX_TIMER_G ? 'G' : 'H');
            sipTxClearTimer(tx, event);
        } else if (event == TX_TIMER_I) {
            cxLogPrintf(1, "*** [%s] Process Timer I\n", kInv);
            sipTxTerminate(tx, kInv);
            sipTxReport(tx, TX_DESTROY);
        }
        break;
    default:
        break;
    }
    // Every path that breaks out of the switch frees message here; paths that return have already
    // freed it or kept it.
    sipTxFreeMessage(event, message);
}

void Server_Non_Invite_SM(SipTx* tx, int event, void* message) {
    SipTxMachineLog log(kNonInv);
    switch (tx->state) {
    case TX_STATE_INIT:
        cxLogPrintf(1, "*** [%s] Tx -> INIT\n", kNonInv);
        sipTxSetState(tx, TX_STATE_TRYING, kNonInv);
        sipTxReport(tx, TX_REQ_RECEIVED);
        return; // the request is the transaction's originalReq
    case TX_STATE_TRYING:
    case TX_STATE_PROCEEDING: {
        sipTxFreeMessage(event, message);
        // This is read before any state change, because the transition below depends on the state
        // in which the event arrived.
        bool trying = tx->state == TX_STATE_TRYING;
        if (sipTxSendLatestRsp(tx) < 0) {
            sipTxFatalSendError(tx, kNonInv);
            return;
        }
        if (sipTxStatus(tx) < 200) {
            if (trying) sipTxSetState(tx, TX_STATE_PROCEEDING, kNonInv);
        } else if (trying && tx->transport == SIP_TRANSPORT_TCP) {
            sipTxTerminate(tx, kNonInv);
        } else {
            sipTxSetState(tx, TX_STATE_COMPLETED, kNonInv);
            sipTxStartTimer(tx, TX_TIMER_J, kTimerJ);
        }
        return;
    }
    case TX_STATE_COMPLETED:
        // A retransmitted request is answered with the stored final response.
        if (event == TX_REQ_RECEIVED) {
            cxLogPrintf(1, "*** [%s] REQ Received\n", kNonInv);
            sipTxFreeMessage(event, message);
            if (sipTxSendLatestRsp(tx) < 0) sipTxFatalSendError(tx, kNonInv);
            return;
        }
        if (event == TX_TIMER_J) {
            cxLogPrintf(1, "*** [%s] Process Timer J\n", kNonInv);
            sipTxTerminate(tx, kNonInv);
            // After TX_DESTROY tx may be gone; after that only message, which is null for a timer,
            // is freed.
            sipTxReport(tx, TX_DESTROY);
        }
        break;
    default:
        break;
    }
    sipTxFreeMessage(event, message);
}
