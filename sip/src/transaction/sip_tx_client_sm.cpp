// The client machines: INVITE (which sends the ACK for every final response) and non-INVITE.
#include "cx/cx_log.h"
#include "message/sip_hdr_type.h"
#include "message/sip_req.h"
#include "message/sip_rsp.h"
#include "transaction/sip_tx_match.h"
#include "transaction/sip_tx_sm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr const char* kInv = "Client_Invite_SM";
constexpr const char* kNonInv = "Client_Non_Invite_SM";
constexpr uint16_t kT1 = 500, kT2 = 4000, kTimerA_Last = 16000, kTimerD = 32000, kTimerK = 5000,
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
    unsigned number = 0;
    if (sipTxReadCSeq(sipReqPrint(orig), &number, nullptr, 0)) {
        char cseq[48];
        std::snprintf(cseq, sizeof cseq, "CSeq: %u ACK\r\n", number);
        sipReqAddHdrFromTxt(ack, cseq);
    }
    return ack;
}

void takeResponse(SipTx* tx, void* message) {
    if (tx->latestRsp) sipRspFree(tx->latestRsp);
    tx->latestRsp = static_cast<SipRsp*>(message);
}

void useNon2xxAck(SipTx* tx) {
    if (tx->ack) sipReqFree(tx->ack);
    tx->ack = newNon2xxAck(tx);
}

// INVITE: report the response and, for a final one, send the ACK. Returns false when the
// transaction reported TX_DESTROY or must not be touched further.
bool inviteFinal(SipTx* tx, int status, bool calling) {
    if (status >= 200 && status < 300) {
        sipTxReport(tx, TX_2XX);
        if (sipTxSendReq(tx, tx->ack, kInv, true) < 0) {
            sipTxFatalSendError(tx, kInv);
            return false;
        }
        if (calling && tx->transport == SIP_TRANSPORT_TCP) {
            sipTxTerminate(tx, kInv);
            return true;
        }
    } else {
        useNon2xxAck(tx);
        if (sipTxSendReq(tx, tx->ack, kInv, true) < 0) {
            if (!calling) {
                sipTxFatalSendError(tx, kInv);
                return false;
            }
            // Reported twice; the transaction still goes on to COMPLETED and waits for timer D.
            // The second report comes last so that a free it triggers finds a live transaction.
            sipTxReport(tx, TX_TRANSPORT_ERROR);
            sipTxTerminate(tx, kInv);
            sipTxSetState(tx, TX_STATE_COMPLETED, kInv);
            sipTxStartTimer(tx, TX_TIMER_D, kTimerD);
            sipTxReport(tx, TX_TRANSPORT_ERROR);
            return false;
        }
    }
    sipTxSetState(tx, TX_STATE_COMPLETED, kInv);
    sipTxStartTimer(tx, TX_TIMER_D, kTimerD);
    return true;
}

void firstSendFailedTwice(SipTx* tx, const char* machine) {
    sipTxReport(tx, TX_TRANSPORT_ERROR);
    sipTxTerminate(tx, machine);
    sipTxReport(tx, TX_TRANSPORT_ERROR);
}
} // namespace

void Client_Invite_SM(SipTx* tx, int event, void* message) {
    cxLogPrintf(1, "*** [%s] Entering\n", kInv);
    switch (tx->state) {
    case TX_STATE_INIT:
        if (event != TX_SEND_REQ) break;
        if (sipTxSendReq(tx, tx->originalReq, kInv, false) < 0) {
            firstSendFailedTwice(tx, kInv);
            return;
        }
        sipTxSetState(tx, TX_STATE_CALLING, kInv);
        if (tx->transport == SIP_TRANSPORT_UDP) sipTxStartTimer(tx, TX_TIMER_A, kT1);
        break;
    case TX_STATE_CALLING:
        if (event == TX_TIMER_A) {
            cxLogPrintf(1, "*** [%s] Process Timer A\n", kInv);
            uint16_t a = sipTxInterval(tx, TX_TIMER_A);
            cxLogPrintf(1, "*** [%s] %dth re-transmit\n", kInv, static_cast<int>(std::log2(a / kT1)) + 2);
            if (sipTxSendReq(tx, tx->originalReq, kInv, false) < 0) {
                sipTxClearTimer(tx, TX_TIMER_A);
                firstSendFailedTwice(tx, kInv);
                return;
            }
            if (a >= kTimerA_Last)
                sipTxStartTimer(tx, TX_TIMER_B, kT1);
            else
                sipTxStartTimer(tx, TX_TIMER_A, static_cast<uint16_t>(a * 2));
        } else if (event == TX_TIMER_B) {
            cxLogPrintf(1, "*** [%s] Process Timer B\n", kInv);
            sipTxReport(tx, TX_TIMER_B);
            sipTxTerminate(tx, kInv);
            sipTxReport(tx, TX_DESTROY);
            return;
        } else if (event == TX_RSP_RECEIVED) {
            cxLogPrintf(1, "*** [%s] RSP Received\n", kInv);
            sipTxStopTimer(tx, TX_TIMER_A);
            sipTxStopTimer(tx, TX_TIMER_B);
            takeResponse(tx, message);
            message = nullptr;
            sipTxReport(tx, TX_RSP_RECEIVED);
            int status = sipTxStatus(tx);
            if (status < 200)
                sipTxSetState(tx, TX_STATE_PROCEEDING, kInv);
            else if (!inviteFinal(tx, status, true))
                return;
        }
        break;
    case TX_STATE_PROCEEDING:
        if (event == TX_RSP_RECEIVED) {
            cxLogPrintf(1, "*** [%s] RSP Received\n", kInv);
            takeResponse(tx, message);
            message = nullptr;
            sipTxReport(tx, TX_RSP_RECEIVED);
            int status = sipTxStatus(tx);
            if (status >= 200 && !inviteFinal(tx, status, false)) return;
        }
        break;
    case TX_STATE_COMPLETED:
        if (event == TX_TIMER_D) {
            cxLogPrintf(1, "*** [%s] Process Timer D\n", kInv);
            sipTxTerminate(tx, kInv);
            sipTxReport(tx, TX_DESTROY);
            return;
        }
        if (event == TX_RSP_RECEIVED) {
            cxLogPrintf(1, "*** [%s] RSP Received\n", kInv);
            takeResponse(tx, message);
            message = nullptr;
            if (sipTxStatus(tx) >= 300) {
                if (sipTxSendReq(tx, tx->ack, kInv, true) < 0) {
                    sipTxFatalSendError(tx, kInv);
                    return;
                }
                cxLogPrintf(1, "*** [%s] Tx -> COMPLETED\n", kInv);
            }
        }
        break;
    default:
        break;
    }
    sipTxFreeMessage(event, message);
    cxLogPrintf(1, "*** [%s] Leaving\n", kInv);
}

void Client_Non_Invite_SM(SipTx* tx, int event, void* message) {
    cxLogPrintf(1, "*** [%s] Entering\n", kNonInv);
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
            sipTxInterval(tx, TX_TIMER_F) += kT1;
        }
        break;
    case TX_STATE_TRYING:
    case TX_STATE_PROCEEDING:
        if (event == TX_TIMER_E) {
            cxLogPrintf(1, "*** [%s] Process Timer E\n", kNonInv);
            cxLogPrintf(1, "*** [%s] TimerF = %d\n", kNonInv, sipTxInterval(tx, TX_TIMER_F));
            if (sipTxSendReq(tx, tx->originalReq, kNonInv, false) < 0) {
                sipTxClearTimer(tx, TX_TIMER_E);
                sipTxFatalSendError(tx, kNonInv);
                return;
            }
            uint16_t next = std::min<uint16_t>(sipTxInterval(tx, TX_TIMER_E) * 2, kT2);
            unsigned sum = sipTxInterval(tx, TX_TIMER_F) + next;
            if (sum <= kAccumLimit) {
                sipTxInterval(tx, TX_TIMER_F) = static_cast<uint16_t>(sum);
                sipTxStartTimer(tx, TX_TIMER_E, next);
            } else {
                sipTxInterval(tx, TX_TIMER_E) = next;
                sipTxStartTimer(tx, TX_TIMER_F, kT1);
            }
        } else if (event == TX_TIMER_F) {
            cxLogPrintf(1, "*** [%s] Process Timer F\n", kNonInv);
            sipTxReport(tx, TX_TIMER_F);
            sipTxTerminate(tx, kNonInv);
            sipTxReport(tx, TX_DESTROY);
            return;
        } else if (event == TX_RSP_RECEIVED) {
            cxLogPrintf(1, "*** [%s] RSP Received\n", kNonInv);
            takeResponse(tx, message);
            message = nullptr;
            sipTxReport(tx, TX_RSP_RECEIVED);
            int status = sipTxStatus(tx);
            if (status < 200) {
                if (tx->state == TX_STATE_TRYING) sipTxSetState(tx, TX_STATE_PROCEEDING, kNonInv);
            } else {
                sipTxStopTimer(tx, TX_TIMER_E);
                sipTxStopTimer(tx, TX_TIMER_F);
                if (tx->transport == SIP_TRANSPORT_UDP) {
                    sipTxStartTimer(tx, TX_TIMER_K, kTimerK);
                    sipTxSetState(tx, TX_STATE_COMPLETED, kNonInv);
                } else {
                    sipTxTerminate(tx, kNonInv);
                }
            }
        }
        break;
    case TX_STATE_COMPLETED:
        if (event == TX_TIMER_K) {
            cxLogPrintf(1, "*** [%s] Process Timer K\n", kNonInv);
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
