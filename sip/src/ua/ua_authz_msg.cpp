// The request that answers a 401 or 407 challenge with digest credentials.
#include "ua/ua_authz.h"

SipReq* uaAuthzMsg(UaDlg* dlg, SipTx* tx, SipReq* request, SipRsp* response) {
    (void)dlg;
    (void)tx;
    (void)request;
    (void)response;
    return nullptr;
}
