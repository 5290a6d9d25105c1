// Library-internal pieces of the transaction-event handling that the request and response
// processing share: ending a call, and work put off until the running command or report is over.
#pragma once

#include "transaction/sip_tx.h"

struct UaDlg;

// What is done for a dialog at the next dispatcher pass.
enum UaDeferredAction {
    UA_DEFER_END_CALL = 0,  // a request of the call failed while its command ran: end the call
    UA_DEFER_TX_GONE = 1,   // tx ended without TX_DESTROY while its command ran: count it destroyed
    UA_DEFER_BYE = 2,       // a dialog released while dialling was answered 2xx: BYE after the ACK
    UA_DEFER_REDIRECT = 3,  // the INVITE of tx goes again (request) after the ACK for its 3xx
    UA_DEFER_CHALLENGE = 4, // the same after a 407, with credentials (request; null: none could be made)
    UA_DEFER_REAP = 5,      // free the dialog if it is over and all its transactions have ended
};

// Puts action off until the next dispatcher pass (the stack lock held, no command running). tx is
// the transaction concerned; request (owned from now on) the INVITE to send again, or null.
void uaDeferDlgAction(UaDlg* dlg, SipTx* tx, int action, SipReq* request = nullptr);
// Sends request (owned) in place of the INVITE transaction old of dlg, which is handed back to the
// transaction layer; the dialog is dialling again. 7900; 7702 (old has no profile), 7701.
int uaDlgResendInvite(UaDlg* dlg, SipTx* old, SipReq* request);
// The call of dlg failed or timed out in the transaction tx (an INVITE, BYE or CANCEL): the dialog
// becomes UA_STATE_DISCONNECTED and the application hears of it (once: a dialog already reported
// disconnected is left alone, except after a BYE, whose sending reports nothing).
void uaDlgEndCall(UaDlg* dlg, SipTx* tx);
// True when dlg is a dialog of a listed manager (in its dialog list, or its registration dialog).
bool uaDlgIsLive(const UaDlg* dlg);
// True when tx is attached to dlg.
bool uaDlgHasTx(UaDlg* dlg, const SipTx* tx);

