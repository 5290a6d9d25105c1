// The four transaction state machines and what they share: reporting, timers and sending. Every
// function here runs under the stack lock.
#pragma once

#include "transaction/sip_tx_lib.h"

// Each machine owns message (a SipReq or SipRsp by event, or null): it keeps it or destroys it.
void Server_Invite_SM(SipTx* tx, int event, void* message);
void Server_Non_Invite_SM(SipTx* tx, int event, void* message);
void Client_Invite_SM(SipTx* tx, int event, void* message);
void Client_Non_Invite_SM(SipTx* tx, int event, void* message);
// Runs the machine of tx's type (nothing for TX_SERVER_ACK; message is then destroyed).
void sipTxRunMachine(SipTx* tx, int event, void* message);

// Timer callback: {tx, event} record, released here.
int sipTxTimerManager(void* record);

// Shared steps.
void sipTxReport(SipTx* tx, int event);
void sipTxTerminate(SipTx* tx, const char* machine);
void sipTxSetState(SipTx* tx, int state, const char* machine);
// Starts timer event (TX_TIMER_A..K) with interval ms; its slot must be free.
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
