// Library-internal: the end of a REGISTER that was never answered.
#pragma once

#include "transaction/sip_tx.h"

struct UaDlg;

// The REGISTER transaction tx of dlg could not be sent (TX_TRANSPORT_ERROR) or got no final answer in
// time (TX_TIMER_F): when tx is the registration's current REGISTER and no answer ended it yet, the
// registration ends in UA_STATE_REG_FAILED, posted once. Other transactions are ignored.
void uaRegTxFailed(UaDlg* dlg, SipTx* tx, int event);
