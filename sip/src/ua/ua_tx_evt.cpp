// The transaction-event function: hands each transaction event to the processing it needs.
#include "transaction/sip_tx_lib.h"
#include "ua/ua_process.h"

void TxEvtCB(SipTx* tx, int event) {
    // Until the dialog handling exists, a destroyed transaction that belongs to no dialog is freed.
    if (event == TX_DESTROY && tx && !sipTxGetUserData(tx)) sipTxFree(tx);
}
