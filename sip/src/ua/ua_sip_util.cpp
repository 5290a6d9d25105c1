// Helpers over SIP messages and bodies: CSeq and status numbers, session description bodies and the
// URIs taken from a Contact.
#include "ua/ua_sip_util.h"

#include "message/sip_cseq.h"
#include "message/sip_url.h"
#include "sdp/sdp_text.h"

#include <cstdlib>
#include <cstring>
#include <string>

// Returns -1 without a request or CSeq header; the two response readers below follow the same
// rule.
int uaReqGetCSeqNum(SipReq* req) {
    auto* cseq = req ? static_cast<SipCSeq*>(sipReqGetHdr(req, SIP_HDR_CSEQ)) : nullptr;
    return cseq ? cseq->seq : -1;
}

int uaRspGetCSeqNum(SipRsp* rsp) {
    auto* cseq = rsp ? static_cast<SipCSeq*>(sipRspGetHdr(rsp, SIP_HDR_CSEQ)) : nullptr;
    return cseq ? cseq->seq : -1;
}

int uaRspGetCSeqMethod(SipRsp* rsp) {
    auto* cseq = rsp ? static_cast<SipCSeq*>(sipRspGetHdr(rsp, SIP_HDR_CSEQ)) : nullptr;
    return cseq ? cseq->method : -1;
}

// Returns 0 when there is no status line or code text; otherwise the code text read by atoi, so
// "486" gives 486.
int uaRspGetStatus(SipRsp* rsp) {
    SipStatusLine* line = rsp ? sipRspGetStatusLine(rsp) : nullptr;
    if (!line || !line->statusCode) return 0;
    return std::atoi(line->statusCode);
}

// Parses the body text into a new session on every call; null without a body or body text.
SdpSess* uaBodyGetSdp(const SipBody* body) {
    return body && body->text ? sdpSessNewFromText(body->text) : nullptr;
}

SdpSess* uaReqGetSdp(SipReq* req) {
    return req ? uaBodyGetSdp(sipReqGetBody(req)) : nullptr;
}

SdpSess* uaRspGetSdp(SipRsp* rsp) {
    return rsp ? uaBodyGetSdp(sipRspGetBody(rsp)) : nullptr;
}

namespace {
// Prints sdp into text; false when it cannot be printed or does not fit UA_SDP_BODY_MAX.
bool printSdp(const SdpSess* sdp, char (&text)[UA_SDP_BODY_MAX], int* length) {
    // size goes in as the buffer capacity and comes back as the printed length.
    int size = UA_SDP_BODY_MAX;
    if (!sdp || sdpSess2Str(sdp, text, &size) != 0) return false;
    *length = size;
    return true;
}

template <typename Msg, typename AddTxt, typename SetBody>
int setSdpBody(Msg* msg, const SdpSess* sdp, AddTxt addTxt, SetBody setBody) {
    char text[UA_SDP_BODY_MAX];
    int length = 0;
    if (!msg || !printSdp(sdp, text, &length)) return -1;
    // Content-Length is added first, taken from the printed length (142 bytes gives
    // "Content-Length:142"), then Content-Type, then the body. The first failing step makes the
    // result -1.
    std::string line = "Content-Length:" + std::to_string(length) + "\r\n";
    SipBody body{length, text};
    if (addTxt(msg, line.c_str()) != 0 || addTxt(msg, "Content-Type:application/sdp\r\n") != 0 ||
        setBody(msg, &body) != 0)
        return -1;
    return 0;
}
} // namespace

int uaReqSetSdpBody(SipReq* req, const SdpSess* sdp) {
    return setSdpBody(req, sdp, sipReqAddHdrFromTxt, sipReqSetBody);
}

int uaRspSetSdpBody(SipRsp* rsp, const SdpSess* sdp) {
    return setSdpBody(rsp, sdp, sipRspAddHdrFromTxt, sipRspSetBody);
}

// The URI is parsed only to check that it is a SIP URL, and the parse is freed at once. The text
// copied out is the first contact's URI as written, and it must be shorter than size. The result
// is -1 for a missing Contact part, a URI that does not parse, or one that does not fit.
int uaContactSipUri(const SipContact* contact, char* out, int size) {
    if (!contact || !contact->first || !contact->first->addr || !contact->first->addr->url || !out) return -1;
    const char* uri = contact->first->addr->url;
    SipURL* url = sipURLNewFromTxt(uri);
    if (!url) return -1;
    sipURLFree(url);
    if (static_cast<int>(std::strlen(uri)) >= size) return -1;
    std::strcpy(out, uri);
    return 0;
}

// Unlike uaContactSipUri, this appends the first contact's parameters and does no parsing. A URL u
// with transport=tcp and a valueless lr gives "u;transport=tcp;lr". The whole text must fit with
// its terminator.
int uaContactTargetUri(const SipContact* contact, char* out, int size) {
    if (!contact || !contact->first || !contact->first->addr || !contact->first->addr->url || !out) return -1;
    std::string text = contact->first->addr->url;
    for (const SipParam* p = contact->first->params; p; p = p->next) {
        text += ";";
        text += p->name;
        if (p->value) {
            text += "=";
            text += p->value;
        }
    }
    if (static_cast<int>(text.size()) >= size) return -1;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return 0;
}

// Each entry is duplicated and pushed on the front, so A, B, C come out as C, B, A. last is set
// only by the first push, so it ends at A's copy. A failed duplicate frees the partial list and
// returns null, as does an absent or empty list.
SipRouteList* uaRouteListReversed(const SipRouteList* routes) {
    if (!routes || !routes->first) return nullptr;
    auto* list = static_cast<SipRouteList*>(std::calloc(1, sizeof(SipRouteList)));
    if (!list) return nullptr;
    for (const SipNameAddr* a = routes->first; a; a = a->next) {
        SipNameAddr* copy = sipNameAddrDup(a);
        if (!copy) {
            sipRouteListFree(list);
            return nullptr;
        }
        copy->next = list->first;
        list->first = copy;
        if (!list->last) list->last = copy;
        ++list->count;
    }
    return list;
}
