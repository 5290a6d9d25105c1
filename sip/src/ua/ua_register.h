// Registration: the REGISTER command, its builder and the handling of the registrar's answers.
#pragma once

#include "message/sip_req.h"
#include "transaction/sip_tx.h"
#include "ua/ua_result.h"

struct UaMgr;
struct UaDlg;

// The second argument of uaMgrRegister.
enum UaRegType {
    UA_REG_REGISTER = 0,       // Contact with the contact address, Expires with the user's value
    UA_REG_UNREGISTER_ALL = 1, // "Contact:*", "Expires:0"
    UA_REG_QUERY = 2,          // neither
};

// Sends a REGISTER of the given type on the manager's registration dialog. 0; 7201, 7501, 7904, 7701.
int uaMgrRegister(UaMgr* mgr, int type);
// Builds the REGISTER; tx and previous are the previous REGISTER's transaction and request, or null.
// Null when it cannot.
SipReq* uaREGmsg(UaDlg* dlg, SipTx* tx, SipReq* previous, int type);

// Hook of the response processing: a response with the given status arrived for the REGISTER
// transaction tx of dlg (dialog and manager present, request and response checked). Returns the
// result of the response processing: 7900 normally, else 7705, 7710, 7702 or 7701.
int uaProcessRegRsp(UaDlg* dlg, SipTx* tx, int status);
