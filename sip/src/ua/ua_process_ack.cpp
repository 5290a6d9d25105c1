// The ACK of an answered incoming INVITE.
#include "ua/ua_process.h"
#include "ua/ua_result.h"

int uaProcessAckTx(SipTx* tx) {
    (void)tx;
    return UA_TX_FAILED;
}
