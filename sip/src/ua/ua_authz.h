// Credentials (realm, user name, password) and the builder of the request that answers a 401 or 407.
#pragma once

#include "message/sip_req.h"
#include "message/sip_rsp.h"
#include "transaction/sip_tx.h"

struct UaAuthz;
struct UaDlg;

// Null if any argument is absent.
UaAuthz* uaAuthzNew(const char* realm, const char* userName, const char* password);
void uaAuthzFree(UaAuthz* authz);
const char* uaAuthzGetRealm(const UaAuthz* authz);
const char* uaAuthzGetUserName(const UaAuthz* authz);
const char* uaAuthzGetPasswd(const UaAuthz* authz);

// A copy of request carrying digest credentials for the challenge of response (401: Authorization,
// CSeq +1 with REGISTER; 407: Proxy-Authorization, CSeq +1 with INVITE). Null when it cannot be built
// (no matching credential among them). The caller owns the result. Called by the response
// processing for a 407 to an INVITE and by the REGISTER branch for a 401.
SipReq* uaAuthzMsg(UaDlg* dlg, SipTx* tx, SipReq* request, SipRsp* response);
