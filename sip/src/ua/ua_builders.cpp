// The requests a dialog sends: INVITE, CANCEL, BYE and the ACK of a 200.
#include "ua/ua_builders.h"

#include "cx/cx_log.h"
#include "message/sip_contact.h"
#include "message/sip_party.h"
#include "message/sip_route.h"
#include "transaction/sip_branch.h"
#include "transaction/sip_tx_lib.h"
#include "ua/ua_dlg_tx.h"
#include "ua/ua_lock.h"
#include "ua/ua_mgr.h"
#include "ua/ua_records.h"
#include "ua/ua_sip_util.h"
#include "ua/ua_tag.h"

#include <string>

namespace {
// Longest Request-URI taken from a Contact, terminator included.
constexpr int kContactUriMax = 256;

// SipReqLine holds non-const pointers, hence the casts; sipReqSetReqLine returning 0 means
// success.
bool setReqLine(SipReq* req, SipMethodType method, const char* uri, const char* version) {
    SipReqLine line{method, const_cast<char*>(uri), const_cast<char*>(version)};
    return sipReqSetReqLine(req, &line) == 0;
}

bool addTxt(SipReq* req, const std::string& line) {
    return sipReqAddHdrFromTxt(req, line.c_str()) == 0;
}

// Content-Length 0 for the requests built without a body.
void setNoBody(SipReq* req) {
    int zero = 0;
    sipReqAddHdr(req, SIP_HDR_CONTENT_LENGTH, &zero);
}

// Copies a header kind of src into req when src has it.
template <typename Msg, typename Get>
void copyHdr(SipReq* req, Msg* src, int kind, Get get) {
    // Nothing is added when src is null or lacks the header, so a missing part leaves that header
    // out instead of failing the build.
    if (void* value = src ? get(src, kind) : nullptr) sipReqAddHdr(req, kind, value);
}

// The Route of a request inside the dialog: the Record-Route of msg, reversed when asked.
template <typename Msg, typename Get>
void addRouteSet(SipReq* req, Msg* msg, Get get, bool reversed) {
    // A missing or empty Record-Route adds no Route. When reversed, the list is rebuilt by
    // uaRouteListReversed, added, and then freed here; a null reversal adds nothing.
    auto* recordRoute = msg ? static_cast<SipRouteList*>(get(msg, SIP_HDR_RECORD_ROUTE)) : nullptr;
    if (!recordRoute || !recordRoute->first) return;
    if (!reversed) {
        sipReqAddHdr(req, SIP_HDR_ROUTE, recordRoute);
        return;
    }
    SipRouteList* routes = uaRouteListReversed(recordRoute);
    if (routes) sipReqAddHdr(req, SIP_HDR_ROUTE, routes);
    sipRouteListFree(routes);
}

// A typed address with a line break (or another control character) would add header lines of its own.
bool hasControl(const char* text) {
    // Rejects any byte below 0x20, tab, CR and LF included, and DEL. requestUri is checked before
    // it is pasted into the To line.
    for (; *text; ++text)
        if (static_cast<unsigned char>(*text) < 0x20 || *text == 0x7f) return true;
    return false;
}

SipReq* fail(SipReq* req) {
    sipReqFree(req);
    return nullptr;
}
} // namespace

const char* uaUserCallIDGen(const UaUser* user) {
    if (!user || !user->localAddr) return nullptr;
    // Only the first 31 characters of the local address are kept: a 40-character address is cut to
    // 31.
    std::string addr(user->localAddr, 0, 31);
    // An empty local host counts as none, and the address stands in for it. When the address is
    // empty as well, the result is null.
    const char* host = user->localHost && *user->localHost ? user->localHost : addr.c_str();
    if (!*host) return nullptr;
    return sipCallIDGen(host, addr.c_str());
}

SipReq* uaINVITEMsg(UaDlg* dlg, const char* requestUri, SdpSess* sdp) {
    UaLock lock;
    // requestUri goes verbatim into both the Request-URI and the To line, so control characters
    // are refused before anything is built.
    if (!dlg || !requestUri || !sdp || !dlg->mgr || hasControl(requestUri)) return nullptr;
    UaMgr* mgr = dlg->mgr;
    const UaUser* user = mgr->user;
    if (!user || !mgr->cfg || !user->name || !user->localAddr) return nullptr;
    const char* callId = uaUserCallIDGen(user);
    const char* publicAddr = uaMgrGetPublicAddr(mgr);
    const char* contactAddr = uaMgrGetContactAddr(mgr);
    if (!callId || !publicAddr || !contactAddr) return nullptr;

    SipReq* req = sipReqNew();
    if (!req) return nullptr;
    // Any failed step frees the partial request. The From tag is added after From exists. CSeq
    // uses the manager's current command sequence without advancing it.
    if (!setReqLine(req, INVITE, requestUri, "SIP/2.0") ||
        !addTxt(req, std::string("To:") + requestUri + "\r\n") ||
        !addTxt(req, std::string("Call-ID:") + callId + "\r\n") ||
        !addTxt(req, std::string("From:") + publicAddr + "\r\n") ||
        !addTxt(req, std::string("Contact:") + contactAddr + "\r\n") || uaReqTagFrom(req) != 0 ||
        !addTxt(req, "CSeq:" + std::to_string(mgr->cmdSeq) + " INVITE\r\n"))
        return fail(req);
    // The offer is attached last; a failure here frees the request too.
    if (uaReqSetSdpBody(req, sdp) != 0) return fail(req);
    return req;
}

SipReq* uaCANCELMsg(UaDlg* dlg, SipReq* invite, SipRsp* lastResponse) {
    UaLock lock;
    if (!dlg || !invite) {
        cxLogPrintf(1, "[uaCANCELMsg] Error! dialog or original request NULL!\n");
        return nullptr;
    }
    // Only an outgoing call that is not yet answered can be cancelled; any other state gives null
    // without logging.
    if (dlg->state != UA_STATE_DIALING && dlg->state != UA_STATE_PROCEEDING &&
        dlg->state != UA_STATE_ALERTING)
        return nullptr;
    const SipReqLine* line = sipReqGetReqLine(invite);
    SipReq* req = sipReqNew();
    if (!req || !line || !setReqLine(req, CANCEL, line->requestURI, line->version)) return fail(req);
    // The latest response's To may carry a tag from the other side; without such a response, the
    // INVITE's own To is used.
    if (lastResponse && sipRspGetHdr(lastResponse, SIP_HDR_TO))
        copyHdr(req, lastResponse, SIP_HDR_TO, sipRspGetHdr);
    else
        copyHdr(req, invite, SIP_HDR_TO, sipReqGetHdr);
    copyHdr(req, invite, SIP_HDR_FROM, sipReqGetHdr);
    copyHdr(req, invite, SIP_HDR_CALL_ID, sipReqGetHdr);
    // A CANCEL keeps the INVITE's CSeq number and changes only the method: INVITE 7 gives "CSeq:7
    // CANCEL".
    if (!addTxt(req, "CSeq:" + std::to_string(uaReqGetCSeqNum(invite)) + " CANCEL\r\n")) return fail(req);
    setNoBody(req);
    return req;
}

SipReq* uaBYEMsg(UaDlg* dlg) {
    UaLock lock;
    if (!dlg || !dlg->mgr) return nullptr;
    SipTx* tx = uaDlgGetInviteTx(dlg);
    if (!tx) return nullptr;
    UaMgr* mgr = dlg->mgr;
    SipReq* invite = sipTxGetOriginalReq(tx);
    SipRsp* response = sipTxGetLatestRsp(tx);
    const SipReqLine* inviteLine = invite ? sipReqGetReqLine(invite) : nullptr;
    char target[kContactUriMax];
    SipReq* req = nullptr;

    // The calling side, which owns a client INVITE transaction, and the called side take From, To
    // and the target from different places.
    if (sipTxGetType(tx) == TX_CLIENT_INVITE) {
        if (!invite || !inviteLine) return nullptr;
        // The callee's Contact is the remote target; one too long for the target area leaves the
        // INVITE's Request-URI in place, so the call can still be ended.
        auto* contact =
            response ? static_cast<SipContact*>(sipRspGetHdr(response, SIP_HDR_CONTACT)) : nullptr;
        const char* uri =
            uaContactTargetUri(contact, target, sizeof target) == 0 ? target : inviteLine->requestURI;
        if (!(req = sipReqNew()) || !setReqLine(req, BYE, uri, inviteLine->version)) return fail(req);
        copyHdr(req, invite, SIP_HDR_FROM, sipReqGetHdr);
        copyHdr(req, invite, SIP_HDR_CALL_ID, sipReqGetHdr);
        copyHdr(req, response, SIP_HDR_TO, sipRspGetHdr);
        // The command sequence is advanced before use, so each BYE gets a fresh number: 5 becomes
        // 6 and is sent as CSeq 6.
        ++mgr->cmdSeq;
        if (!addTxt(req, "CSeq:" + std::to_string(mgr->cmdSeq) + " BYE\r\n")) return fail(req);
        // The calling side reverses the Record-Route received in the response to form its route
        // set.
        addRouteSet(req, response, sipRspGetHdr, true);
    } else {
        auto* from = response ? static_cast<SipPartyHdr*>(sipRspGetHdr(response, SIP_HDR_FROM)) : nullptr;
        if (!from) return nullptr;
        auto* contact = invite ? static_cast<SipContact*>(sipReqGetHdr(invite, SIP_HDR_CONTACT)) : nullptr;
        const char* uri = nullptr;
        // The caller's Contact is used only when both helpers accept it; otherwise the BYE goes to
        // the URL in the caller's From.
        if (uaContactSipUri(contact, target, sizeof target) == 0 &&
            uaContactTargetUri(contact, target, sizeof target) == 0)
            uri = target;
        else
            uri = from->addr ? from->addr->url : nullptr;
        const char* contactAddr = uaMgrGetContactAddr(mgr);
        // A missing target or contact address, or a request that cannot be made, gives null; fail
        // frees any request already created.
        if (!uri || !contactAddr || !(req = sipReqNew()) || !setReqLine(req, BYE, uri, "SIP/2.0"))
            return fail(req);
        // From is this side's To (with its tag), To the caller's From.
        sipReqAddHdr(req, SIP_HDR_FROM, sipRspGetHdr(response, SIP_HDR_TO));
        sipReqAddHdr(req, SIP_HDR_TO, from);
        copyHdr(req, invite, SIP_HDR_CALL_ID, sipReqGetHdr);
        ++mgr->cmdSeq;
        if (!addTxt(req, "CSeq:" + std::to_string(mgr->cmdSeq) + " BYE\r\n") ||
            !addTxt(req, std::string("Contact:") + contactAddr + "\r\n"))
            return fail(req);
        // The called side keeps the Record-Route order it received.
        addRouteSet(req, invite, sipReqGetHdr, false);
    }
    setNoBody(req);
    return req;
}

SipReq* uaACKMsg(UaDlg* dlg, SipTx* tx) {
    UaLock lock;
    if (!dlg || !tx) {
        cxLogPrintf(1, "[uaACKMsg] Error! get NULL dialog or transaction!\n");
        return nullptr;
    }
    SipReq* invite = sipTxGetOriginalReq(tx);
    SipRsp* response = sipTxGetLatestRsp(tx);
    const SipReqLine* inviteLine = invite ? sipReqGetReqLine(invite) : nullptr;
    if (!invite || !response || !inviteLine) return nullptr;
    char target[kContactUriMax];
    auto* contact = static_cast<SipContact*>(sipRspGetHdr(response, SIP_HDR_CONTACT));
    // The target is the response's Contact when uaContactSipUri fits it into the 256-byte buffer,
    // else the INVITE's Request-URI.
    const char* uri = uaContactSipUri(contact, target, sizeof target) == 0 ? target : inviteLine->requestURI;
    SipReq* req = sipReqNew();
    if (!req || !setReqLine(req, ACK, uri, "SIP/2.0")) return fail(req);
    // From, To and Call-ID all come from the response, so To carries whatever tag the 200 set.
    copyHdr(req, response, SIP_HDR_FROM, sipRspGetHdr);
    copyHdr(req, response, SIP_HDR_TO, sipRspGetHdr);
    copyHdr(req, response, SIP_HDR_CALL_ID, sipRspGetHdr);
    // The ACK takes the CSeq number of the response it acknowledges.
    if (!addTxt(req, "CSeq:" + std::to_string(uaRspGetCSeqNum(response)) + " ACK\r\n")) return fail(req);
    // The ACK of a 200 travels the route set like every request inside the dialog.
    addRouteSet(req, response, sipRspGetHdr, true);
    setNoBody(req);
    return req;
}
