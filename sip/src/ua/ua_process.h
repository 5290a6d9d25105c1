// Incoming transaction processing: the transaction-event function given to the transaction layer
// and what it calls.
#pragma once

#include "message/sip_req.h"
#include "message/sip_rsp.h"
#include "sdp/sdp_sess.h"
#include "transaction/sip_tx.h"

struct UaDlg;

// The transaction layer's user callback (runs under the stack lock).
void TxEvtCB(SipTx* tx, int event);
// A new server transaction. 0, or a result code.
int uaProcessReqTx(SipTx* tx);
// The latest response of a client transaction. 7900 normally.
int uaProcessRspTx(SipTx* tx);
// The ACK a server INVITE transaction received. 0, or a result code.
int uaProcessAckTx(SipTx* tx);
// 200 when request is acceptable, else the status to answer with.
int uaReqChecking(SipReq* request);
// A response to request with status, Contact contact (may be null) and body sdp (may be null); To
// tagged except for 100. Null when it cannot be built.
SipRsp* uaRspMsg(SipReq* request, int status, const char* contact, SdpSess* sdp);
// The first session description this side sent in the dialog (a new object), or null.
SdpSess* uaDlgGetLocalSdp(UaDlg* dlg);
