// Responses to the requests this side sent.
#include "ua/ua_process.h"
#include "ua/ua_result.h"

int uaProcessRspTx(SipTx* tx) {
    (void)tx;
    return UA_RSP_DONE;
}
