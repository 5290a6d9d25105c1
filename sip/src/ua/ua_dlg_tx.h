// Library-internal dialog helpers: state, Call-ID and user name, and the attached transactions.
#pragma once

#include "transaction/sip_tx.h"
#include "ua/ua_result.h"

struct UaDlg;

int uaDlgSetState(UaDlg* dlg, int state); // 7201 without a dialog
// Replaces the Call-ID copy. 7201, 7203 without text.
int uaDlgSetCallID(UaDlg* dlg, const char* text);
// Replaces the user name copy. 7201, 7204 without text.
int uaDlgSetUser(UaDlg* dlg, const char* text);
// Appends tx and counts it pending. 7201, 7701 without a transaction.
int uaDlgAddTx(UaDlg* dlg, SipTx* tx);
// Removes tx from the list (not freed) and uncounts it when the count is positive. 7201, 7703.
int uaDlgDelTx(UaDlg* dlg, SipTx* tx);
// Subtracts 1 from the pending count. 7201, 7209 when it is not positive.
int uaDlgDecTxCount(UaDlg* dlg);
// Frees every attached transaction, starts an empty list, pending count and released flag 0. 7201.
int uaDlgResetTx(UaDlg* dlg);
// The first attached transaction of that type (SipTxType) and method (SipMethodType), or null.
SipTx* uaDlgFindTx(UaDlg* dlg, int txType, int method);
// The first attached client or server INVITE transaction, or null.
SipTx* uaDlgGetInviteTx(UaDlg* dlg);
// Number of attached transactions (0 without a dialog) and the one at index (or null).
int uaDlgGetTxCount(UaDlg* dlg);
SipTx* uaDlgGetTxAt(UaDlg* dlg, int index);
// Pending count and released flag (0 without a dialog).
int uaDlgGetPendingTx(const UaDlg* dlg);
int uaDlgIsReleased(const UaDlg* dlg);

// Sends req on a new client transaction of dlg and attaches it: the transaction gets profile, or,
// when profile is null, one made from the manager's configuration (7904 when there is none); txid
// null gives it a fresh branch. *tx (when given) receives the transaction. 0; 7201 or 7904 (req is
// still the caller's); 7701 (req is freed).
int uaDlgSendReq(UaDlg* dlg, SipReq* req, const char* txid, UserProfile* profile, SipTx** tx);
