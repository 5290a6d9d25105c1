/*
 * Builds, edits and frees SipReq records. Each setter copies what it is given and raises modified,
 * which tells printing to rebuild the cached text; getters lend the request's own storage. A
 * header kind reaches the SipMsgHdrs store only after hasSlot finds it allowed in requests, and
 * sipReqNew must run first because it initialises that store.
 */
#include "message/sip_req.h"

#include "adt/c_str.h"
#include "cx/cx_log.h"
#include "message/sip_hdr_kind.h"

#include <cstdlib>

namespace {
// True only for a kind the table knows and marks as allowed in requests; a kind without table info
// gives false.
bool hasSlot(int kind) {
    const SipHdrKindInfo* info = sipHdrKindInfo(kind);
    return info && info->inReq;
}
} // namespace

SipReq* sipReqNew() {
    auto* req = static_cast<SipReq*>(std::calloc(1, sizeof(SipReq)));
    if (req) sipMsgHdrsInit(&req->hdrs);
    return req;
}

void sipReqFree(SipReq* req) {
    if (!req) {
        cxLogPrintf(1, "<sipReqFree> Request not exist !");
        return;
    }
    if (req->reqLine) {
        std::free(req->reqLine->requestURI);
        std::free(req->reqLine->version);
        std::free(req->reqLine);
    }
    sipMsgHdrsClear(&req->hdrs);
    sipBodyFree(req->body);
    dxStrFree(req->printed);
    std::free(req);
}

int sipReqSetReqLine(SipReq* req, const SipReqLine* line) {
    if (!req || !line) return -1;
    if (!req->reqLine) {
        req->reqLine = static_cast<SipReqLine*>(std::calloc(1, sizeof(SipReqLine)));
        if (!req->reqLine) return -1;
    }
    // Both texts are copied before the old ones are freed, so passing the request's own line back
    // in still copies live text.
    char* uri = cStrDup(line->requestURI);
    char* version = cStrDup(line->version);
    std::free(req->reqLine->requestURI);
    std::free(req->reqLine->version);
    req->reqLine->method = line->method;
    req->reqLine->requestURI = uri;
    req->reqLine->version = version;
    req->modified = 1;
    return 0;
}

SipReqLine* sipReqGetReqLine(SipReq* req) {
    if (!req) {
        cxLogPrintf(1, "<sipReqGetReqLine> request line not exist !\n");
        return nullptr;
    }
    return req->reqLine;
}

int sipReqAddHdr(SipReq* req, int kind, const void* value) {
    if (!req) return -1;
    // An unsupported kind is only logged: it returns 0 and leaves modified unchanged.
    if (!hasSlot(kind)) {
        cxLogPrintf(1, "<sipReqAddHdr> Header not supported\n");
        return 0;
    }
    req->modified = 1;
    sipMsgHdrsAddCopy(&req->hdrs, kind, value);
    return 0;
}

void* sipReqGetHdr(SipReq* req, int kind) {
    // SIP_HDR_UNKNOWN skips the slot check so the raw lines of unmodelled headers can always be
    // read.
    if (!req || (kind != SIP_HDR_UNKNOWN && !hasSlot(kind))) return nullptr;
    return sipMsgHdrsGet(&req->hdrs, kind);
}

int sipReqSetBody(SipReq* req, const SipBody* body) {
    if (!req) return -1;
    // The copy is taken before the old body is freed, so passing req->body itself still copies
    // live data.
    SipBody* copy = sipBodyDup(body);
    sipBodyFree(req->body);
    req->body = copy;
    req->modified = 1;
    return 0;
}

SipBody* sipReqGetBody(SipReq* req) {
    return req ? req->body : nullptr;
}
