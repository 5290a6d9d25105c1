/*
 * Builds, edits and frees SipRsp records in the same way as requests. Setters copy their input and
 * raise modified so the cached text is rebuilt on the next print, and getters lend the response's
 * own storage. A header kind reaches the SipMsgHdrs store, initialised by sipRspNew, only after
 * hasSlot finds it allowed in responses.
 */
#include "message/sip_rsp.h"

#include "adt/c_str.h"
#include "cx/cx_log.h"
#include "message/sip_hdr_kind.h"

#include <cstdlib>

namespace {
// True only for a kind the table knows and marks as allowed in responses.
bool hasSlot(int kind) {
    const SipHdrKindInfo* info = sipHdrKindInfo(kind);
    return info && info->inRsp;
}
} // namespace

SipRsp* sipRspNew() {
    auto* rsp = static_cast<SipRsp*>(std::calloc(1, sizeof(SipRsp)));
    if (rsp) sipMsgHdrsInit(&rsp->hdrs);
    return rsp;
}

void sipRspFree(SipRsp* rsp) {
    if (!rsp) {
        cxLogPrintf(1, "<sipRspFree>Response message Free error!");
        return;
    }
    if (rsp->statusLine) {
        std::free(rsp->statusLine->version);
        std::free(rsp->statusLine->statusCode);
        std::free(rsp->statusLine->reason);
        std::free(rsp->statusLine);
    }
    sipMsgHdrsClear(&rsp->hdrs);
    sipBodyFree(rsp->body);
    dxStrFree(rsp->printed);
    std::free(rsp);
}

int sipRspSetStatusLine(SipRsp* rsp, const SipStatusLine* line) {
    if (!rsp || !line) return -1;
    if (!rsp->statusLine) {
        rsp->statusLine = static_cast<SipStatusLine*>(std::calloc(1, sizeof(SipStatusLine)));
        if (!rsp->statusLine) return -1;
    }
    // All three texts are copied into a local record before the old ones are freed, so the
    // response's own status line can be passed back in; the record then replaces the fields in one
    // assignment.
    SipStatusLine copy = {cStrDup(line->version), cStrDup(line->statusCode), cStrDup(line->reason)};
    std::free(rsp->statusLine->version);
    std::free(rsp->statusLine->statusCode);
    std::free(rsp->statusLine->reason);
    *rsp->statusLine = copy;
    rsp->modified = 1;
    return 0;
}

SipStatusLine* sipRspGetStatusLine(SipRsp* rsp) {
    return rsp ? rsp->statusLine : nullptr;
}

int sipRspSetTryingLine(SipRsp* rsp) {
    // The literals are only read, because sipRspSetStatusLine copies each of them.
    SipStatusLine trying = {const_cast<char*>("SIP/2.0"), const_cast<char*>("100"),
                            const_cast<char*>("Trying")};
    return sipRspSetStatusLine(rsp, &trying);
}

int sipRspAddHdr(SipRsp* rsp, int kind, const void* value) {
    if (!rsp) return -1;
    // Modified is raised before any check, so a null value or an unsupported kind still marks the
    // response changed; a null value returns 0 and stores nothing.
    rsp->modified = 1;
    if (!value) return 0;
    if (!hasSlot(kind)) {
        cxLogPrintf(1, "<sipRspAddHdr> Header Not supported!");
        return -1;
    }
    sipMsgHdrsAddCopy(&rsp->hdrs, kind, value);
    return 0;
}

void* sipRspGetHdr(SipRsp* rsp, int kind) {
    // SIP_HDR_UNKNOWN skips the slot check so the raw lines of unmodelled headers can be read.
    if (!rsp || (kind != SIP_HDR_UNKNOWN && !hasSlot(kind))) return nullptr;
    return sipMsgHdrsGet(&rsp->hdrs, kind);
}

int sipRspSetBody(SipRsp* rsp, const SipBody* body) {
    if (!rsp) return -1;
    SipBody* copy = sipBodyDup(body);
    sipBodyFree(rsp->body);
    rsp->body = copy;
    rsp->modified = 1;
    return 0;
}

SipBody* sipRspGetBody(SipRsp* rsp) {
    return rsp ? rsp->body : nullptr;
}
