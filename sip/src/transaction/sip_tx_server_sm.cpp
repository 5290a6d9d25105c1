// The server machines: INVITE (with its 2xx retransmission until the ACK) and non-INVITE.
#include "cx/cx_log.h"
#include "message/sip_hdr_type.h"
#include "message/sip_req.h"
#include "message/sip_rsp.h"
#include "transaction/sip_tx_match.h"
#include "transaction/sip_tx_sm.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr const char* kInv = "Server_Invite_SM";
constexpr const char* kNonInv = "Server_Non_Invite_SM";
constexpr uint16_t kT1 = 500, kT2 = 4000, kTimerI = 5000, kTimerJ = 32000, kAccumLimit = 32000;

void copyTextHdr(SipReq* req, SipRsp* rsp, const char* name) {
    char value[512];
    if (!sipTxReadHdr(sipReqPrint(req), name, value, sizeof value)) return;
    char line[600];
    std::snprintf(line, sizeof line, "%s: %s\r\n", name, value);
    sipRspAddHdrFromTxt(rsp, line);
}

SipRsp* newTrying(SipReq* req) {
    SipRsp* rsp = sipRspNew();
    if (!rsp) return nullptr;
    sipRspSetTryingLine(rsp);
    sipRspAddHdr(rsp, SIP_HDR_VIA, sipReqGetHdr(req, SIP_HDR_VIA));
    sipRspAddHdr(rsp, SIP_HDR_FROM, sipReqGetHdr(req, SIP_HDR_FROM));
    sipRspAddHdr(rsp, SIP_HDR_TO, sipReqGetHdr(req, SIP_HDR_TO));
    sipRspAddHdr(rsp, SIP_HDR_CALL_ID, sipReqGetHdr(req, SIP_HDR_CALL_ID));
    copyTextHdr(req, rsp, "CSeq");
    copyTextHdr(req, rsp, "Content-Type");
    return rsp;
}

// G = min(2G, T2) added to the H accumulator; past the limit H starts instead of G.
void nextRetransmission(SipTx* tx, int retransmitTimer, int timeoutTimer) {
    uint16_t next = std::min<uint16_t>(sipTxInterval(tx, retransmitTimer) * 2, kT2);
    uint16_t& accum = sipTxInterval(tx, timeoutTimer);
    unsigned sum = accum + next;
    if (sum <= kAccumLimit) {
        accum = static_cast<uint16_t>(sum);
        sipTxStartTimer(tx, retransmitTimer, next);
    } else {
        sipTxInterval(tx, retransmitTimer) = next;
        sipTxStartTimer(tx, timeoutTimer, kT1);
    }
}

void inviteResponseSent(SipTx* tx, int status) {
    if (status < 200) return;
    sipTxSetState(tx, TX_STATE_COMPLETED, kInv);
    sipTxStartTimer(tx, TX_TIMER_G, kT1);
    sipTxInterval(tx, TX_TIMER_H) += kT1;
    if (status == 200) sipTxReport(tx, TX_2XX);
}
} // namespace

void Server_Invite_SM(SipTx* tx, int event, void* message) {
    cxLogPrintf(1, "*** [%s] Entering\n", kInv);
    switch (tx->state) {
    case TX_STATE_INIT: {
        cxLogPrintf(1, "*** [%s] Tx -> INIT\n", kInv);
        message = nullptr; // the request is the transaction's originalReq
        tx->latestRsp = newTrying(tx->originalReq);
        if (sipTxSendLatestRsp(tx) < 0) {
            sipTxReport(tx, TX_TRANSPORT_ERROR);
            sipTxTerminate(tx, kInv);
            sipTxReport(tx, TX_TRANSPORT_ERROR);
            return;
        }
        sipTxSetState(tx, TX_STATE_PROCEEDING, kInv);
        sipTxReport(tx, TX_REQ_RECEIVED);
        return;
    }
    case TX_STATE_PROCEEDING:
        sipTxFreeMessage(event, message);
        message = nullptr;
        if (sipTxSendLatestRsp(tx) < 0) {
            sipTxFatalSendError(tx, kInv);
            break;
        }
        inviteResponseSent(tx, sipTxStatus(tx));
        break;
    case TX_STATE_COMPLETED:
        switch (event) {
        case TX_REQ_RECEIVED:
            cxLogPrintf(1, "*** [%s] REQ Received\n", kInv);
            if (sipTxSendLatestRsp(tx) < 0) {
                sipTxFreeMessage(event, message);
                sipTxFatalSendError(tx, kInv);
                return;
            }
            break;
        case TX_TIMER_G:
            cxLogPrintf(1, "*** [%s] Process Timer G\n", kInv);
            if (sipTxSendLatestRsp(tx) < 0) {
                sipTxClearTimer(tx, TX_TIMER_G);
                sipTxFatalSendError(tx, kInv);
                return;
            }
            nextRetransmission(tx, TX_TIMER_G, TX_TIMER_H);
            break;
        case TX_TIMER_H:
            cxLogPrintf(1, "*** [%s] Process Timer H\n", kInv);
            sipTxReport(tx, TX_TIMER_H);
            sipTxTerminate(tx, kInv);
            sipTxReport(tx, TX_DESTROY);
            return;
        case TX_ACK_RECEIVED:
            cxLogPrintf(1, "*** [%s] ACK Received\n", kInv);
            if (tx->ack) sipReqFree(tx->ack);
            tx->ack = static_cast<SipReq*>(message);
            message = nullptr;
            sipTxReport(tx, TX_ACK_RECEIVED);
            sipTxStopTimer(tx, TX_TIMER_G);
            sipTxStopTimer(tx, TX_TIMER_H);
            if (tx->transport == SIP_TRANSPORT_UDP) {
                sipTxStartTimer(tx, TX_TIMER_I, kTimerI);
                sipTxSetState(tx, TX_STATE_CONFIRMED, kInv);
            } else {
                sipTxTerminate(tx, kInv);
            }
            break;
        default:
            break;
        }
        break;
    case TX_STATE_CONFIRMED:
        if (event == TX_TIMER_G || event == TX_TIMER_H) {
            cxLogPrintf(1, "*** [%s] Process Timer %c\n", kInv, event == TX_TIMER_G ? 'G' : 'H');
            sipTxClearTimer(tx, event);
        } else if (event == TX_TIMER_I) {
            cxLogPrintf(1, "*** [%s] Process Timer I\n", kInv);
            sipTxTerminate(tx, kInv);
            sipTxReport(tx, TX_DESTROY);
            return;
        }
        break;
    default:
        break;
    }
    sipTxFreeMessage(event, message);
    cxLogPrintf(1, "*** [%s] Leaving\n", kInv);
}

void Server_Non_Invite_SM(SipTx* tx, int event, void* message) {
    cxLogPrintf(1, "*** [%s] Entering\n", kNonInv);
    switch (tx->state) {
    case TX_STATE_INIT:
        cxLogPrintf(1, "*** [%s] Tx -> INIT\n", kNonInv);
        sipTxSetState(tx, TX_STATE_TRYING, kNonInv);
        sipTxReport(tx, TX_REQ_RECEIVED);
        return; // the request is the transaction's originalReq
    case TX_STATE_TRYING:
    case TX_STATE_PROCEEDING: {
        sipTxFreeMessage(event, message);
        message = nullptr;
        bool trying = tx->state == TX_STATE_TRYING;
        if (sipTxSendLatestRsp(tx) < 0) {
            sipTxFatalSendError(tx, kNonInv);
            return;
        }
        int status = sipTxStatus(tx);
        if (status < 200) {
            if (trying) sipTxSetState(tx, TX_STATE_PROCEEDING, kNonInv);
        } else if (trying && tx->transport == SIP_TRANSPORT_TCP) {
            sipTxTerminate(tx, kNonInv);
        } else {
            sipTxStartTimer(tx, TX_TIMER_J, kTimerJ);
            sipTxSetState(tx, TX_STATE_COMPLETED, kNonInv);
        }
        break;
    }
    case TX_STATE_COMPLETED:
        if (event == TX_REQ_RECEIVED) {
            cxLogPrintf(1, "*** [%s] REQ Received\n", kNonInv);
            if (sipTxSendLatestRsp(tx) < 0) {
                sipTxFreeMessage(event, message);
                sipTxFatalSendError(tx, kNonInv);
                return;
            }
        } else if (event == TX_TIMER_J) {
            cxLogPrintf(1, "*** [%s] Process Timer J\n", kNonInv);
            sipTxTerminate(tx, kNonInv);
            sipTxReport(tx, TX_DESTROY);
            return;
        }
        break;
    default:
        break;
    }
    sipTxFreeMessage(event, message);
    cxLogPrintf(1, "*** [%s] Leaving\n", kNonInv);
}
