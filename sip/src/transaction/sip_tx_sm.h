// The four transaction state machines and what they share: reporting, timers and sending. Every
// function here runs under the stack lock.
#pragma once

#include "transaction/sip_tx_lib.h"

// Each machine owns message (a SipReq or SipRsp by event, or null): it keeps it or destroys it.
void Server_Invite_SM(SipTx* tx, int event, void* message);
void Server_Non_Invite_SM(SipTx* tx, int event, void* message);
void Client_Invite_SM(SipTx* tx, int event, void* message);
void Client_Non_Invite_SM(SipTx* tx, int event, void* message);
// Runs the machine of tx's type (nothing for TX_SERVER_ACK; message is then destroyed). A transaction
// whose user already asked for its free is destroyed once the run leaves it terminated.
void sipTxRunMachine(SipTx* tx, int event, void* message);
// Destroys tx when it is terminated and its free was asked for (and it is not being started).
void sipTxFreeIfPending(SipTx* tx);

// Timer callback: {tx, event} record, released here.
int sipTxTimerManager(void* record);
// Runs the time-outs of timers the timer queue had no room for (see sipTxStartTimer). Dispatcher only.
void sipTxRunLateTimers();

// Reports event to the user callback unless a free was asked for. False when the callback destroyed tx.
bool sipTxReport(SipTx* tx, int event);
void sipTxTerminate(SipTx* tx, const char* machine);
void sipTxSetState(SipTx* tx, int state, const char* machine);
// Starts timer event (TX_TIMER_A..K) with interval ms; its slot must be free. When the timer queue is
// full, the timer's time-out runs at the next dispatcher pass instead: B, F or H for the retransmission
// timers A, E and G, the timer itself for the others.
void sipTxStartTimer(SipTx* tx, int event, uint16_t interval);
void sipTxStopTimer(SipTx* tx, int event);
void sipTxClearTimer(SipTx* tx, int event);
void sipTxStopAllTimers(SipTx* tx);
int sipTxSendReq(SipTx* tx, SipReq* req, const char* machine, bool isAck);
int sipTxSendLatestRsp(SipTx* tx);
int sipTxStatus(SipTx* tx);
// Reports TX_TRANSPORT_ERROR, terminates and reports TX_DESTROY: the caller leaves at once.
void sipTxFatalSendError(SipTx* tx, const char* machine);
// Interval field of a timer event.
uint16_t& sipTxInterval(SipTx* tx, int event);
void sipTxFreeMessage(int event, void* message);

// Logs a machine's entering line now and its leaving line when the scope ends.
class SipTxMachineLog {
  public:
    explicit SipTxMachineLog(const char* machine);
    ~SipTxMachineLog();
    SipTxMachineLog(const SipTxMachineLog&) = delete;
    SipTxMachineLog& operator=(const SipTxMachineLog&) = delete;

  private:
    const char* machine_;
};
