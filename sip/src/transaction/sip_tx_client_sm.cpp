// The client machines: INVITE (which sends the ACK for every final response) and non-INVITE.
#include "cx/cx_log.h"
#include "message/sip_cseq.h"
#include "message/sip_hdr_type.h"
#include "message/sip_req.h"
#include "message/sip_rsp.h"
#include "transaction/sip_tx_sm.h"

#include <algorithm>

namespace {
// These names appear in the trace lines and are passed to each sipTx helper as the machine's name.
constexpr const char* kInv = "Client_Invite_SM";
constexpr const char* kNonInv = "Client_Non_Invite_SM";
// Timer A doubles from kT1 after each retransmission: 500, 1000, 2000, 4000, 8000, 16000. When it
// fires at kTimerALast, timer B starts instead of another A. kAccumLimit caps the non-INVITE F
// accumulator.
constexpr uint16_t kT1 = 500, kT2 = 4000, kTimerALast = 16000, kTimerD = 32000, kTimerK = 5000,
                   kAccumLimit = 32000;

// The ACK for a non-2xx final response: originalReq's Request-URI, Via, From and Call-ID, the
// response's To and originalReq's CSeq number with method ACK.
SipReq* newNon2xxAck(SipTx* tx) {
    SipReq* orig = tx->originalReq;
    SipReqLine* origLine = sipReqGetReqLine(orig);
    SipReq* ack = sipReqNew();
    if (!ack) return nullptr;
    SipReqLine line{ACK, origLine ? origLine->requestURI : nullptr, origLine ? origLine->version : nullptr};
    sipReqSetReqLine(ack, &line);
    sipReqAddHdr(ack, SIP_HDR_VIA, sipReqGetHdr(orig, SIP_HDR_VIA));
    sipReqAddHdr(ack, SIP_HDR_FROM, sipReqGetHdr(orig, SIP_HDR_FROM));
    sipReqAddHdr(ack, SIP_HDR_TO, sipRspGetHdr(tx->latestRsp, SIP_HDR_TO));
    sipReqAddHdr(ack, SIP_HDR_CALL_ID, sipReqGetHdr(orig, SIP_HDR_CALL_ID));
    // The CSeq is added only when the original has one; it keeps the sequence number and takes ACK
    // as its method.
    if (auto* cseq = static_cast<SipCSeq*>(sipReqGetHdr(orig, SIP_HDR_CSEQ))) {
        SipCSeq ackCSeq{cseq->seq, ACK, nullptr};
        sipReqAddHdr(ack, SIP_HDR_CSEQ, &ackCSeq);
    }
    return ack;
}

void takeResponse(SipTx* tx, void* message) {
    // The previous response is freed and the new one owned by tx, so latestRsp always holds the
    // newest message.
    if (tx->latestRsp) sipRspFree(tx->latestRsp);
    tx->latestRsp = static_cast<SipRsp*>(message);
}

void useNon2xxAck(SipTx* tx) {
    // A new ACK is built for each non-2xx final in CALLING or PROCEEDING. Retransmitted finals in
    // COMPLETED resend whichever ACK was kept.
    if (tx->ack) sipReqFree(tx->ack);
    tx->ack = newNon2xxAck(tx);
}

bool sendAck(SipTx* tx) {
    return sipTxSendReq(tx, tx->ack, kInv, true) == 0;
}

void waitForRetransmissions(SipTx* tx) {
    sipTxSetState(tx, TX_STATE_COMPLETED, kInv);
    sipTxStartTimer(tx, TX_TIMER_D, kTimerD);
}

// A final response in CALLING or PROCEEDING, already reported: the ACK and the wait in COMPLETED.
void inviteFinal(SipTx* tx, int status, bool calling) {
    if (status < 300) {
        // Whenever a report returns false, nothing more is done to tx.
        if (!sipTxReport(tx, TX_2XX)) return;
        if (!sendAck(tx)) {
            sipTxFatalSendError(tx, kInv);
            return;
        }
        // Only a 2xx received in CALLING over TCP ends at once; a 2xx in PROCEEDING, or any over
        // UDP, waits in COMPLETED for timer D.
        if (calling && tx->transport == SIP_TRANSPORT_TCP)
            sipTxTerminate(tx, kInv);
        else
            waitForRetransmissions(tx);
        return;
    }
    useNon2xxAck(tx);
    if (!sendAck(tx)) {
        // In PROCEEDING a failed ACK is fatal. In CALLING it is reported before and after
        // terminating, and the flow then still starts timer D.
        if (!calling) {
            sipTxFatalSendError(tx, kInv);
            return;
        }
        // Reported twice; a transaction its user keeps still waits in COMPLETED for timer D.
        if (!sipTxReport(tx, TX_TRANSPORT_ERROR)) return;
        sipTxTerminate(tx, kInv);
        if (!sipTxReport(tx, TX_TRANSPORT_ERROR)) return;
    }
    waitForRetransmissions(tx);
}

// A response in CALLING or PROCEEDING: kept as latestRsp and reported, then handled by its status.
void inviteResponse(SipTx* tx, void* message, bool calling) {
    cxLogPrintf(1, "*** [%s] RSP Received\n", kInv);
    if (calling) {
        // Any response in CALLING, a 1xx included, ends the retransmissions and the timer B wait.
        sipTxStopTimer(tx, TX_TIMER_A);
        sipTxStopTimer(tx, TX_TIMER_B);
    }
    takeResponse(tx, message);
    if (!sipTxReport(tx, TX_RSP_RECEIVED)) return;
    int status = sipTxStatus(tx);
    // A 1xx in CALLING moves the state to PROCEEDING; a 1xx in PROCEEDING is only reported.
    if (status >= 200)
        inviteFinal(tx, status, calling);
    else if (calling)
        sipTxSetState(tx, TX_STATE_PROCEEDING, kInv);
}

void inviteCalling(SipTx* tx, int event) {
    if (event == TX_TIMER_A) {
        cxLogPrintf(1, "*** [%s] Process Timer A\n", kInv);
        uint16_t a = sipTxInterval(tx, TX_TIMER_A);
        // nth counts the retransmission being sent, the first send having been made in INIT. For a
        // = 500, v = 1 and nth = 2; for a = 1000, nth = 3; for a = 4000, v runs 8, 4, 2, giving
        // nth = 5.
        int nth = 2;
        for (unsigned v = a / kT1; v > 1; v /= 2)
            ++nth;
        cxLogPrintf(1, "*** [%s] %dth re-transmit\n", kInv, nth);
        if (sipTxSendReq(tx, tx->originalReq, kInv, false) < 0) {
            sipTxClearTimer(tx, TX_TIMER_A);
            if (!sipTxReport(tx, TX_TRANSPORT_ERROR)) return;
            sipTxTerminate(tx, kInv);
            sipTxReport(tx, TX_TRANSPORT_ERROR);
            return;
        }
        if (a >= kTimerALast)
            sipTxStartTimer(tx, TX_TIMER_B, kT1);
        else
            sipTxStartTimer(tx, TX_TIMER_A, static_cast<uint16_t>(a * 2));
    } else if (event == TX_TIMER_B) {
        cxLogPrintf(1, "*** [%s] Process Timer B\n", kInv);
        if (!sipTxReport(tx, TX_TIMER_B)) return;
        sipTxTerminate(tx, kInv);
        sipTxReport(tx, TX_DESTROY);
    }
}

// A retransmitted final response in COMPLETED: not reported; its ACK is sent again.
void inviteCompletedResponse(SipTx* tx, void* message) {
    cxLogPrintf(1, "*** [%s] RSP Received\n", kInv);
    takeResponse(tx, message);
    // A provisional response in COMPLETED is stored, but no ACK is sent.
    if (sipTxStatus(tx) < 200) return;
    if (!sendAck(tx)) {
        sipTxFatalSendError(tx, kInv);
        return;
    }
    cxLogPrintf(1, "*** [%s] Tx -> COMPLETED\n", kInv);
}

// After a retransmission by timer E: E = min(2E, T2) is added to the F accumulator; past the limit
// timer F starts instead of E.
void nextRetransmission(SipTx* tx) {
    // The sum is kept in unsigned so it cannot wrap before the comparison. Trace: F starts at 500
    // from INIT, then grows by 1000, 2000 and then 4000 per firing: 1500, 3500, 7500, 11500 and on
    // to 31500. The next step, 35500, is past 32000, so timer F starts.
    uint16_t next = std::min<uint16_t>(sipTxInterval(tx, TX_TIMER_E) * 2, kT2);
    uint16_t& accum = sipTxInterval(tx, TX_TIMER_F);
    unsigned sum = accum + next;
    if (sum <= kAccumLimit) {
        accum = static_cast<uint16_t>(sum);
        sipTxStartTimer(tx, TX_TIMER_E, next);
    } else {
        sipTxInterval(tx, TX_TIMER_E) = next;
        sipTxStartTimer(tx, TX_TIMER_F, kT1);
    }
}

void nonInviteResponse(SipTx* tx, void* message) {
    cxLogPrintf(1, "*** [%s] RSP Received\n", kNonInv);
    takeResponse(tx, message);
    if (!sipTxReport(tx, TX_RSP_RECEIVED)) return;
    if (sipTxStatus(tx) < 200) {
        if (tx->state == TX_STATE_TRYING) sipTxSetState(tx, TX_STATE_PROCEEDING, kNonInv);
        return;
    }
    sipTxStopTimer(tx, TX_TIMER_E);
    sipTxStopTimer(tx, TX_TIMER_F);
    // Over UDP the transaction waits in COMPLETED for timer K; over TCP it ends as soon as the
    // final response arrives.
    if (tx->transport == SIP_TRANSPORT_UDP) {
        sipTxSetState(tx, TX_STATE_COMPLETED, kNonInv);
        sipTxStartTimer(tx, TX_TIMER_K, kTimerK);
    } else {
        sipTxTerminate(tx, kNonInv);
    }
}
} // namespace

void Client_Invite_SM(SipTx* tx, int event, void* message) {
    SipTxMachineLog log(kInv);
    switch (tx->state) {
    case TX_STATE_INIT:
        // Other events in INIT fall through to the free at the end.
        if (event != TX_SEND_REQ) break;
        if (sipTxSendReq(tx, tx->originalReq, kInv, false) < 0) {
            if (!sipTxReport(tx, TX_TRANSPORT_ERROR)) return;
            sipTxTerminate(tx, kInv);
            sipTxReport(tx, TX_TRANSPORT_ERROR);
            return;
        }
        sipTxSetState(tx, TX_STATE_CALLING, kInv);
        // Over TCP no timer is started, so the transaction leaves CALLING only when a response
        // arrives.
        if (tx->transport == SIP_TRANSPORT_UDP) sipTxStartTimer(tx, TX_TIMER_A, kT1);
        break;
    case TX_STATE_CALLING:
        if (event == TX_RSP_RECEIVED) {
            inviteResponse(tx, message, true);
            return;
        }
        inviteCalling(tx, event);
        break;
    case TX_STATE_PROCEEDING:
        if (event == TX_RSP_RECEIVED) {
            inviteResponse(tx, message, false);
            return;
        }
        break;
    case TX_STATE_COMPLETED:
        if (event == TX_RSP_RECEIVED) {
            inviteCompletedResponse(tx, message);
            return;
        }
        if (event == TX_TIMER_D) {
            cxLogPrintf(1, "*** [%s] Process Timer D\n", kInv);
            // The destroy report's result is not checked, because nothing follows it but the free
            // of message.
            sipTxTerminate(tx, kInv);
            sipTxReport(tx, TX_DESTROY);
        }
        break;
    default:
        break;
    }
    // The response branches return before this line because their message now belongs to
    // latestRsp. Every other path hands message to sipTxFreeMessage along with its event.
    sipTxFreeMessage(event, message);
}

void Client_Non_Invite_SM(SipTx* tx, int event, void* message) {
    SipTxMachineLog log(kNonInv);
    switch (tx->state) {
    case TX_STATE_INIT:
        if (event != TX_SEND_REQ) break;
        if (sipTxSendReq(tx, tx->originalReq, kNonInv, false) < 0) {
            sipTxFatalSendError(tx, kNonInv);
            return;
        }
        sipTxSetState(tx, TX_STATE_TRYING, kNonInv);
        if (tx->transport == SIP_TRANSPORT_UDP) {
            sipTxStartTimer(tx, TX_TIMER_E, kT1);
            // The F accumulator gains the first interval here, so nextRetransmission adds each
            // later one to it.
            sipTxInterval(tx, TX_TIMER_F) += kT1;
        }
        break;
    case TX_STATE_TRYING:
    case TX_STATE_PROCEEDING:
        if (event == TX_RSP_RECEIVED) {
            nonInviteResponse(tx, message);
            return;
        }
        if (event == TX_TIMER_E) {
            cxLogPrintf(1, "*** [%s] Process Timer E\n", kNonInv);
            cxLogPrintf(1, "*** [%s] TimerF = %d\n", kNonInv, sipTxInterval(tx, TX_TIMER_F));
            if (sipTxSendReq(tx, tx->originalReq, kNonInv, false) < 0) {
                // Timer E is cleared before the fatal report, so no retransmission can follow it.
                sipTxClearTimer(tx, TX_TIMER_E);
                sipTxFatalSendError(tx, kNonInv);
                return;
            }
            nextRetransmission(tx);
        } else if (event == TX_TIMER_F) {
            cxLogPrintf(1, "*** [%s] Process Timer F\n", kNonInv);
            if (!sipTxReport(tx, TX_TIMER_F)) return;
            sipTxTerminate(tx, kNonInv);
            sipTxReport(tx, TX_DESTROY);
        }
        break;
    case TX_STATE_COMPLETED:
        if (event == TX_TIMER_K) {
            cxLogPrintf(1, "*** [%s] Process Timer K\n", kNonInv);
            sipTxTerminate(tx, kNonInv);
            sipTxReport(tx, TX_DESTROY);
        }
        break;
    default:
        break;
    }
    sipTxFreeMessage(event, message);
}
