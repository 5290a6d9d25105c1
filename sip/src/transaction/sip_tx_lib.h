// The transaction library: creates and owns SipTx records, finds the transaction an incoming message
// belongs to, runs the four state machines and reports to one user callback.
//
// Locking: one recursive stack lock (sipTxStackLock) serialises every machine run and every entry
// point below; the dispatcher and the timer queue run their callbacks under it. sipTxEvtDispatch is
// entered without it. After a transaction reported TX_DESTROY nothing here touches it again.
//
// A stray ACK (one that matches no transaction) opens a TX_SERVER_ACK transaction that reports
// TX_ACK_RECEIVED and then TX_DESTROY.
#pragma once

#include "cx/cx_mutex.h"
#include "transaction/sip_transport.h"
#include "transaction/sip_tx.h"

enum SipTxState {
    TX_STATE_INIT = 0,
    TX_STATE_TRYING = 1,
    TX_STATE_CALLING = 2,
    TX_STATE_PROCEEDING = 3,
    TX_STATE_COMPLETED = 4,
    TX_STATE_CONFIRMED = 5,
    TX_STATE_TERMINATED = 6,
};

enum SipTxType {
    TX_SERVER_INVITE = 1,
    TX_SERVER_NON_INVITE = 2,
    TX_SERVER_ACK = 3,
    TX_CLIENT_INVITE = 4,
    TX_CLIENT_NON_INVITE = 5,
};

// What the machines receive and what the user callback is told.
enum SipTxEvt {
    TX_REQ_RECEIVED = 0,
    TX_RSP_RECEIVED = 1,
    TX_CANCEL_RECEIVED = 2, // never reported
    TX_ACK_RECEIVED = 3,
    TX_SEND_REQ = 4,
    TX_SEND_RSP = 5,
    TX_TRANSPORT_ERROR = 6,
    TX_DESTROY = 7,
    TX_TIMER_A = 8,
    TX_TIMER_B = 9,
    TX_TIMER_C = 10,
    TX_TIMER_D = 11,
    TX_TIMER_E = 12,
    TX_TIMER_F = 13,
    TX_TIMER_G = 14,
    TX_TIMER_H = 15,
    TX_TIMER_I = 16,
    TX_TIMER_J = 17,
    TX_TIMER_K = 18,
    TX_2XX = 19,
};

using SipTxEvtCB = void (*)(SipTx* tx, int event);

struct SipTxCfg {
    SipTxEvtCB callback;
    SipTransportCfg transport;
};

constexpr int SIP_TX_LOOKUP_SIZE = 128;

// Starts the transport and the library. 0.
int sipTxLibInit(SipTxCfg* cfg);
// Frees every transaction, the lists and the transport. 0.
int sipTxLibEnd();
// One dispatcher pass, then every queued response is sent. Entered without the stack lock.
int sipTxEvtDispatch(int timeoutMs);
// The stack lock (null before sipTxLibInit).
CxMutex* sipTxStackLock();

// A client transaction for request (owned from now on), sent at once on the caller's thread. Null
// when request is null or has no Call-ID, when the lookup table is full (nothing is sent), when memory
// runs out, or when its first send failed and the user freed it from the callback (TX_DESTROY, or the
// second TX_TRANSPORT_ERROR of an INVITE); with a null result the request stays the caller's.
SipTx* sipTxClientNew(SipReq* request, const char* txid, UserProfile* profile, void* userData);
// Destroys a terminated transaction; on any other only marks it: nothing is reported for it after,
// and it is destroyed as soon as its machine terminates it. 0.
int sipTxFree(SipTx* tx);
// Queues response (owned from now on) for the next sipTxEvtDispatch. 0, or -1.
int sipTxSendRsp(SipTx* tx, SipRsp* response);
// The ACK a client INVITE sends on a 2xx (owned from now on); its Via entries are replaced by
// originalReq's Via. 0, or -1 for a null argument.
int sipTxSetAck(SipTx* tx, SipReq* ack);

SipReq* sipTxGetOriginalReq(SipTx* tx);
SipRsp* sipTxGetLatestRsp(SipTx* tx);
SipReq* sipTxGetAck(SipTx* tx);
int sipTxGetState(SipTx* tx);
int sipTxGetType(SipTx* tx);
const char* sipTxGetTxid(SipTx* tx);
const char* sipTxGetCallid(SipTx* tx);
void* sipTxGetUserData(SipTx* tx);
UserProfile* sipTxGetUserProfile(SipTx* tx);
int sipTxGetMethod(SipTx* tx);
// Refuse null with -1; the profile is copied (the previous copy is released).
int sipTxSetUserData(SipTx* tx, void* data);
int sipTxSetUserProfile(SipTx* tx, UserProfile* profile);
int sipTxGetRefCount(SipTx* tx);
int sipTxIncRefCount(SipTx* tx);
int sipTxDecRefCount(SipTx* tx);
// Transactions alive (created and not yet destroyed).
int sipTxCount();

UserProfile* UserProfileDup(const UserProfile* profile);
void UserProfileFree(UserProfile* profile);

// The transport callbacks the library gives to sipLibInit.
void UDPEventHandle(SipUDP* endpoint, int event, int kind, void* message);
void TCPEventHandle(SipTCP* connection, int event, int kind, void* message);
