#include "cx/cx_log.h"
#include "cx/cx_timer.h"
#include "message/sip_req.h"
#include "message/sip_rsp.h"
#include "transaction/sip_send.h"
#include "transaction/sip_tx_lock.h"
#include "transaction/sip_tx_sm.h"

#include <cstdlib>
#include <new>

namespace {
struct TimerRecord {
    SipTx* tx;
    int event;
};

const char* const kStateNames[] = {"INIT",      "TRYING",    "CALLING",   "PROCEEDING",
                                   "COMPLETED", "CONFIRMED", "TERMINATED"};

// Slot 0 holds A, E, G or J; slot 1 B, F or H; slot 2 D, I or K.
int slotOf(int event) {
    switch (event) {
    case TX_TIMER_A:
    case TX_TIMER_E:
    case TX_TIMER_G:
    case TX_TIMER_J:
        return 0;
    case TX_TIMER_B:
    case TX_TIMER_F:
    case TX_TIMER_H:
        return 1;
    default:
        return 2;
    }
}
} // namespace

uint16_t& sipTxInterval(SipTx* tx, int event) {
    return tx->intervals[event - TX_TIMER_A];
}

void sipTxReport(SipTx* tx, int event) {
    if (tx->freePending) return;
    SipTxEvtCB cb = sipTxUserCallback();
    if (cb) cb(tx, event);
}

void sipTxSetState(SipTx* tx, int state, const char* machine) {
    tx->state = state;
    cxLogPrintf(1, "*** [%s] Tx -> %s\n", machine, kStateNames[state]);
}

void sipTxTerminate(SipTx* tx, const char* machine) {
    sipTxSetState(tx, TX_STATE_TERMINATED, machine);
}

void sipTxStartTimer(SipTx* tx, int event, uint16_t interval) {
    sipTxInterval(tx, event) = interval;
    auto* record = new (std::nothrow) TimerRecord{tx, event};
    if (!record) return;
    int id = sipTimerSet(interval, sipTxTimerManager, record);
    if (id <= 0) {
        delete record;
        return;
    }
    tx->timerIds[slotOf(event)] = id;
}

void sipTxStopTimer(SipTx* tx, int event) {
    int& id = tx->timerIds[slotOf(event)];
    if (id == 0) return;
    delete static_cast<TimerRecord*>(sipTimerDel(id));
    id = 0;
}

void sipTxClearTimer(SipTx* tx, int event) {
    tx->timerIds[slotOf(event)] = 0;
}

void sipTxStopAllTimers(SipTx* tx) {
    for (int& id : tx->timerIds) {
        if (id == 0) continue;
        delete static_cast<TimerRecord*>(sipTimerDel(id));
        id = 0;
    }
}

int sipTxSendReq(SipTx* tx, SipReq* req, const char* machine, bool isAck) {
    if (!req) return -1;
    if (isAck) {
        cxLogPrintf(2, "*** [%s] Sending ack ***\r\n\n%s", machine, sipReqPrint(req));
        cxLogPrintf(2, "*** [%s] End of Message ***\n\n", machine);
    } else {
        cxLogPrintf(2, "*** [TRANSPORT] Sending request *** \r\n\n%s", sipReqPrint(req));
        cxLogPrintf(2, "*** [TRANSPORT] End of message *** \n\n");
    }
    return SendRequestEx(req, tx->routeHints[isAck ? 1 : 0], tx) < 0 ? -1 : 0;
}

int sipTxSendLatestRsp(SipTx* tx) {
    if (!tx->latestRsp) return -1;
    return SendResponseEx(tx) < 0 ? -1 : 0;
}

int sipTxStatus(SipTx* tx) {
    SipStatusLine* line = tx->latestRsp ? sipRspGetStatusLine(tx->latestRsp) : nullptr;
    return line && line->statusCode ? std::atoi(line->statusCode) : 0;
}

void sipTxFatalSendError(SipTx* tx, const char* machine) {
    sipTxReport(tx, TX_TRANSPORT_ERROR);
    sipTxTerminate(tx, machine);
    sipTxReport(tx, TX_DESTROY);
}

void sipTxFreeMessage(int event, void* message) {
    if (!message) return;
    if (event == TX_RSP_RECEIVED)
        sipRspFree(static_cast<SipRsp*>(message));
    else
        sipReqFree(static_cast<SipReq*>(message));
}

void sipTxRunMachine(SipTx* tx, int event, void* message) {
    switch (tx->type) {
    case TX_SERVER_INVITE:
        Server_Invite_SM(tx, event, message);
        return;
    case TX_SERVER_NON_INVITE:
        Server_Non_Invite_SM(tx, event, message);
        return;
    case TX_CLIENT_INVITE:
        Client_Invite_SM(tx, event, message);
        return;
    case TX_CLIENT_NON_INVITE:
        Client_Non_Invite_SM(tx, event, message);
        return;
    default:
        sipTxFreeMessage(event, message);
        return;
    }
}

int sipTxTimerManager(void* argument) {
    auto* record = static_cast<TimerRecord*>(argument);
    cxLogPrintf(1, "*** [sipTxTimerManager] Entering\n");
    if (record) {
        cxLogPrintf(1, "*** [sipTxTimerManager] Timer %c Fired\n", 'A' + (record->event - TX_TIMER_A));
        SipTx* tx = record->tx;
        int event = record->event;
        delete record;
        // The timer is gone: its slot no longer names it.
        if (tx->timerIds[slotOf(event)]) sipTxClearTimer(tx, event);
        sipTxRunMachine(tx, event, nullptr);
    }
    cxLogPrintf(1, "*** [sipTxTimerManager] Leaving\n");
    return 0;
}
