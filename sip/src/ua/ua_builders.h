// Library-internal builders of the requests a dialog sends: INVITE, CANCEL, BYE and the ACK of a 200.
// Each gives a new request (the caller owns it) or null when it cannot be built.
#pragma once

#include "message/sip_req.h"
#include "message/sip_rsp.h"
#include "sdp/sdp_sess.h"
#include "transaction/sip_tx.h"

struct UaDlg;

SipReq* uaINVITEMsg(UaDlg* dlg, const char* requestUri, SdpSess* sdp);
// lastResponse may be null; then To comes from the INVITE.
SipReq* uaCANCELMsg(UaDlg* dlg, SipReq* invite, SipRsp* lastResponse);
// Advances the manager's command sequence.
SipReq* uaBYEMsg(UaDlg* dlg);
SipReq* uaACKMsg(UaDlg* dlg, SipTx* tx);

struct UaUser;
// A new Call-ID for user's requests: sipCallIDGen with the user's local host and (at most 31
// characters of) its local address. The host part is never empty: without a local host name the
// local address stands in. Null when the user has neither. The text is the calling thread's, valid
// until its next call.
const char* uaUserCallIDGen(const UaUser* user);
