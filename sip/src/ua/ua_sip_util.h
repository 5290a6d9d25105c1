// Library-internal helpers over SIP messages and bodies shared by the builders and the processing.
#pragma once

#include "message/sip_contact.h"
#include "message/sip_req.h"
#include "message/sip_route.h"
#include "message/sip_rsp.h"
#include "sdp/sdp_sess.h"

// Size of the area a session description is printed into for a body.
constexpr int UA_SDP_BODY_MAX = 1024;

// CSeq number of a request or response; -1 when it has none.
int uaReqGetCSeqNum(SipReq* req);
int uaRspGetCSeqNum(SipRsp* rsp);
// CSeq method of a response; -1 when it has none.
int uaRspGetCSeqMethod(SipRsp* rsp);
// The number of the status line; 0 when it has no code text.
int uaRspGetStatus(SipRsp* rsp);
// The session description of a body (a new object), or null when there is none or it does not parse.
SdpSess* uaBodyGetSdp(const SipBody* body);
SdpSess* uaReqGetSdp(SipReq* req);
SdpSess* uaRspGetSdp(SipRsp* rsp);
// Prints sdp as a body with Content-Type application/sdp and its Content-Length. 0; -1 when it does
// not fit the 1024-byte area or cannot be printed.
int uaReqSetSdpBody(SipReq* req, const SdpSess* sdp);
int uaRspSetSdpBody(SipRsp* rsp, const SdpSess* sdp);
// The URI of the first address of contact when it parses as a SIP URL, copied into out (size bytes).
// 0; -1 when there is none, it is not a SIP URL or it does not fit.
int uaContactSipUri(const SipContact* contact, char* out, int size);
// The URI of the first address of contact followed by its parameters (";name" or ";name=value", the
// expiry not among them) into out (size bytes). 0; -1 without contact or when it does not fit.
int uaContactTargetUri(const SipContact* contact, char* out, int size);
// A copy of routes with its addresses in reverse order (null for null or an empty list).
SipRouteList* uaRouteListReversed(const SipRouteList* routes);
