// The user-agent library frame: start, end, the event pump and the application callback.
//
// Locking: every entry point of the library takes the stack lock (sipTxStackLock) for its whole run,
// and the application callback always runs under it. uaEvtDispatch is entered without it.
#pragma once

#include "sdp/sdp_sess.h"
#include "transaction/sip_transport_cfg.h"
#include "ua/ua_result.h"

struct UaMgr;
struct UaDlg;
struct UaMsg;

// The application's event function: the message's kind (UaMsgKind) and the message, which lives only
// for the call (copy with uaMsgDup what is kept).
using UaEvtCB = void (*)(int kind, UaMsg* msg);

// Makes the manager list, stores the callback and starts the transaction layer with config and
// TxEvtCB. 7002 without a callback (the manager list is made all the same); else sipTxLibInit's result.
int uaLibInit(UaEvtCB callback, SipTransportCfg config);
// Ends the transaction layer, frees every manager still listed and the list. 0.
int uaLibClean();
// One pass of the event pump (timeout in milliseconds). Entered without the stack lock. 0.
int uaEvtDispatch(int timeout);

// Makes a message (uaMsgNew, which takes sdp), hands it to the callback when mgr is given, then frees
// it (and sdp). The result of uaMsgFree.
int uaMgrPostNewMsg(UaMgr* mgr, UaDlg* dlg, int kind, int cseq, SdpSess* sdp);
// Hands msg to the callback with its kind; msg is not freed and mgr is not used. 0; 7800 without msg.
int uaMgrPostMsg(UaMgr* mgr, UaMsg* msg);
