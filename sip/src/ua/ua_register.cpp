// Registration: REGISTER command and builder, and the registrar's answers.
#include "ua/ua_register.h"

int uaMgrRegister(UaMgr* mgr, int type) {
    (void)mgr;
    (void)type;
    return UA_REQ_FAILED;
}

SipReq* uaREGmsg(UaDlg* dlg, SipTx* tx, SipReq* previous, int type) {
    (void)dlg;
    (void)tx;
    (void)previous;
    (void)type;
    return nullptr;
}

int uaProcessRegRsp(UaDlg* dlg, SipTx* tx, int status) {
    (void)dlg;
    (void)tx;
    (void)status;
    return UA_RSP_DONE;
}
