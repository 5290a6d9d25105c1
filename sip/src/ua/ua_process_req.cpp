// Requests received: new server transactions, the request check and the response builder.
#include "ua/ua_process.h"
#include "ua/ua_result.h"

int uaProcessReqTx(SipTx* tx) {
    (void)tx;
    return UA_TX_RSP_FAILED;
}

int uaReqChecking(SipReq* request) {
    (void)request;
    return 400;
}

SipRsp* uaRspMsg(SipReq* request, int status, const char* contact, SdpSess* sdp) {
    (void)request;
    (void)status;
    (void)contact;
    (void)sdp;
    return nullptr;
}

SdpSess* uaDlgGetLocalSdp(UaDlg* dlg) {
    (void)dlg;
    return nullptr;
}
