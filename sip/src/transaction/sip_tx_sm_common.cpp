/*
 * Holds what the four transaction machines share: state changes, reports to the user callback,
 * timers, sends and message disposal. A started timer is a heap TimerRecord {tx, event} handed to
 * sipTimerSet, and the id it gets goes into one of three slots of tx->timerIds. When that timer
 * fires, sipTxTimerManager deletes the record, takes the stack lock and runs the machine with the
 * event. When a timer cannot start, the time-out it stands for is appended to g_late and the
 * dispatcher is woken, so sipTxRunLateTimers fires it on the next pass. sipTxRunMachine picks the
 * machine by tx->type and, if tx survives, destroys it when it is terminated with a free pending.
 */
#include "cx/cx_log.h"
#include "cx/cx_timer.h"
#include "message/sip_req.h"
#include "message/sip_rsp.h"
#include "transaction/sip_send.h"
#include "transaction/sip_transport.h"
#include "transaction/sip_tx_lock.h"
#include "transaction/sip_tx_sm.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
struct TimerRecord {
    SipTx* tx;
    int event;
};

// Time-outs of timers that found the timer queue full, run by the next dispatcher pass.
std::vector<TimerRecord> g_late;

// Indexed by tx->state, so the state constants must run from 0 to 6 in this order.
const char* const kStateNames[] = {"INIT",      "TRYING",    "CALLING",   "PROCEEDING",
                                   "COMPLETED", "CONFIRMED", "TERMINATED"};

// Slot 0 holds A, E, G or J; slot 1 B, F or H; slot 2 D, I or K.
int slotOf(int event) {
    // Timers of one slot share one id field, so starting one overwrites the stored id of another
    // in the same slot.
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

// What ends the transaction when a timer cannot run: a retransmission timer gives way to the
// transaction's time-out, any other timer expires.
int timeoutOf(int event) {
    switch (event) {
    case TX_TIMER_A:
        return TX_TIMER_B;
    case TX_TIMER_E:
        return TX_TIMER_F;
    case TX_TIMER_G:
        return TX_TIMER_H;
    default:
        return event;
    }
}

void dropLate(SipTx* tx, int event) {
    // A negative event drops every late record of tx.
    g_late.erase(
        std::remove_if(g_late.begin(), g_late.end(),
                       [&](const TimerRecord& r) { return r.tx == tx && (event < 0 || r.event == event); }),
        g_late.end());
}

// Indexed by event - TX_TIMER_A, so TX_TIMER_A to TX_TIMER_K must be consecutive.
const char* g_timerLetters = "ABCDEFGHIJK";

void fire(SipTx* tx, int event, bool queued);
} // namespace

SipTxMachineLog::SipTxMachineLog(const char* machine) : machine_(machine) {
    cxLogPrintf(1, "*** [%s] Entering\n", machine_);
}

SipTxMachineLog::~SipTxMachineLog() {
    cxLogPrintf(1, "*** [%s] Leaving\n", machine_);
}

uint16_t& sipTxInterval(SipTx* tx, int event) {
    return tx->intervals[event - TX_TIMER_A];
}

bool sipTxReport(SipTx* tx, int event) {
    // With a free pending, the callback is skipped and tx counts as alive.
    if (tx->freePending) return true;
    SipTxEvtCB cb = sipTxUserCallback();
    if (!cb) return true;
    // The watch tells whether cb destroyed tx.
    SipTxWatch watch(tx);
    cb(tx, event);
    return watch.alive();
}

void sipTxSetState(SipTx* tx, int state, const char* machine) {
    tx->state = state;
    cxLogPrintf(1, "*** [%s] Tx -> %s\n", machine, kStateNames[state]);
}

void sipTxTerminate(SipTx* tx, const char* machine) {
    sipTxSetState(tx, TX_STATE_TERMINATED, machine);
}

void sipTxStartTimer(SipTx* tx, int event, uint16_t interval) {
    // The interval is stored even when the start fails, so nextRetransmission can still read it.
    sipTxInterval(tx, event) = interval;
    auto* record = new (std::nothrow) TimerRecord{tx, event};
    int id = record ? sipTimerSet(interval, sipTxTimerManager, record) : -1;
    // A failed allocation or an id of 0 or below counts as a failed start.
    if (id > 0) {
        tx->timerIds[slotOf(event)] = id;
        return;
    }
    delete record;
    // Example: if G cannot start, H is queued, so the transaction times out on the next pass
    // instead of retransmitting.
    int timeout = timeoutOf(event);
    cxLogPrintf(1, "*** [sipTxStartTimer] Timer %c cannot start: Timer %c expires\n",
                g_timerLetters[event - TX_TIMER_A], g_timerLetters[timeout - TX_TIMER_A]);
    g_late.push_back(TimerRecord{tx, timeout});
    // The wake lets the late time-out run without waiting for some other event.
    sipEvtWake();
}

void sipTxRunLateTimers() {
    while (!g_late.empty()) {
        // The record is copied and removed before firing, because the machine may start or stop
        // timers, which changes g_late.
        TimerRecord first = g_late.front();
        g_late.erase(g_late.begin());
        // Not queued: the record never took a slot, so the slot is left as it is.
        fire(first.tx, first.event, false);
    }
}

void sipTxStopTimer(SipTx* tx, int event) {
    // Stopping a timer also drops its late time-out, if one was queued by a failed start.
    dropLate(tx, event);
    int& id = tx->timerIds[slotOf(event)];
    if (id == 0) return;
    // The record returned by sipTimerDel is deleted here.
    delete static_cast<TimerRecord*>(sipTimerDel(id));
    id = 0;
}

void sipTxClearTimer(SipTx* tx, int event) {
    // This only zeroes the slot, for a timer whose record is already gone.
    tx->timerIds[slotOf(event)] = 0;
}

void sipTxStopAllTimers(SipTx* tx) {
    dropLate(tx, -1);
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
    // routeHints[1] is used for an ACK and routeHints[0] for any other request; any negative
    // result becomes -1.
    return SendRequestEx(req, tx->routeHints[isAck ? 1 : 0], tx) < 0 ? -1 : 0;
}

int sipTxSendLatestRsp(SipTx* tx) {
    if (!tx->latestRsp) return -1;
    return SendResponseEx(tx) < 0 ? -1 : 0;
}

int sipTxStatus(SipTx* tx) {
    SipStatusLine* line = tx->latestRsp ? sipRspGetStatusLine(tx->latestRsp) : nullptr;
    // Returns 0 when there is no latest response or no status code; atoi also turns a non-numeric
    // code into 0.
    return line && line->statusCode ? std::atoi(line->statusCode) : 0;
}

void sipTxFatalSendError(SipTx* tx, const char* machine) {
    if (!sipTxReport(tx, TX_TRANSPORT_ERROR)) return;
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

void sipTxFreeIfPending(SipTx* tx) {
    // A transaction that is still being started is left alone even when its free was asked for.
    if (tx->state == TX_STATE_TERMINATED && tx->freePending && !sipTxStarting(tx)) sipTxFree(tx);
}

void sipTxRunMachine(SipTx* tx, int event, void* message) {
    // The watch is made before dispatching, because the machine or the callback may destroy tx.
    SipTxWatch watch(tx);
    switch (tx->type) {
    case TX_SERVER_INVITE:
        Server_Invite_SM(tx, event, message);
        break;
    case TX_SERVER_NON_INVITE:
        Server_Non_Invite_SM(tx, event, message);
        break;
    case TX_CLIENT_INVITE:
        Client_Invite_SM(tx, event, message);
        break;
    case TX_CLIENT_NON_INVITE:
        Client_Non_Invite_SM(tx, event, message);
        break;
    default:
        sipTxFreeMessage(event, message);
        break;
    }
    // Its user is done with it: once terminated nothing else will free it.
    if (watch.alive()) sipTxFreeIfPending(tx);
}

namespace {
// A timer of tx expired (queued: it ran in the timer queue, whose slot is then cleared).
void fire(SipTx* tx, int event, bool queued) {
    cxLogPrintf(1, "*** [sipTxTimerManager] Entering\n");
    cxLogPrintf(1, "*** [sipTxTimerManager] Timer %c Fired\n", g_timerLetters[event - TX_TIMER_A]);
    // A timer from the queue has already had its record deleted, so its slot id is zeroed rather
    // than deleted.
    if (queued) sipTxClearTimer(tx, event);
    sipTxRunMachine(tx, event, nullptr);
    cxLogPrintf(1, "*** [sipTxTimerManager] Leaving\n");
}
} // namespace

int sipTxTimerManager(void* argument) {
    auto* record = static_cast<TimerRecord*>(argument);
    if (!record) return 0;
    SipTx* tx = record->tx;
    int event = record->event;
    // The record is deleted before the lock is taken; only tx and event are needed after this.
    delete record;
    // The machines run under the stack lock, which this timer callback takes for itself.
    SipTxLockGuard guard;
    fire(tx, event, true);
    return 0;
}
