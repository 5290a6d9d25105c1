// Library-internal: whether a challenge refuses credentials the request already carried.
#pragma once

#include "message/sip_req.h"
#include "message/sip_rsp.h"

// True when response is a 401 (407) whose Digest challenge names a realm for which request already
// carried Authorization (Proxy-Authorization) credentials, and the challenge does not mark their
// nonce stale: the server refused them (a wrong password), so they are not sent again.
bool uaAuthzRefusedAgain(SipReq* request, SipRsp* response);
