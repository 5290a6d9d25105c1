// SipReq and SipRsp into message text: start line, headers in a fixed order, raw lines, empty line,
// body. The text is rebuilt only after a change.
#include "adt/dx_str.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_req.h"
#include "message/sip_rsp.h"

namespace {
const char* orEmpty(const char* text) {
    return text ? text : "";
}

DxStr* freshText(DxStr*& printed) {
    if (printed)
        dxStrClr(printed);
    else
        printed = dxStrNew();
    return printed;
}

// The body ends the message: nothing follows it, so Content-Length counts every byte after the empty
// line (proxies such as kamailio refuse a request with bytes behind its body).
void putBody(DxStr* out, const SipBody* body) {
    if (!body || body->length <= 0 || !body->text) return;
    dxStrCat(out, body->text);
}
} // namespace

const char* sipReqPrint(SipReq* req) {
    if (!req) return nullptr;
    if (!req->modified) return req->printed ? dxStrAsCStr(req->printed) : nullptr;
    DxStr* out = freshText(req->printed);
    if (!out) return nullptr;
    if (const SipReqLine* line = req->reqLine) {
        dxStrCat(out, sipMethodName(line->method));
        dxStrCat(out, " ");
        dxStrCat(out, orEmpty(line->requestURI));
        dxStrCat(out, " ");
        dxStrCat(out, orEmpty(line->version));
        dxStrCat(out, "\r\n");
    }
    int count = 0;
    const SipHdrType* order = sipHdrPrintOrder(true, &count);
    sipMsgHdrsPrint(&req->hdrs, order, count, out, "<sipReqPrint>");
    dxStrCat(out, "\r\n");
    putBody(out, req->body);
    req->modified = 0;
    return dxStrAsCStr(out);
}

const char* sipRspPrint(SipRsp* rsp) {
    if (!rsp) return nullptr;
    if (!rsp->modified) return rsp->printed ? dxStrAsCStr(rsp->printed) : nullptr;
    DxStr* out = freshText(rsp->printed);
    if (!out) return nullptr;
    if (const SipStatusLine* line = rsp->statusLine) {
        dxStrCat(out, orEmpty(line->version));
        dxStrCat(out, " ");
        dxStrCat(out, orEmpty(line->statusCode));
        dxStrCat(out, " ");
        dxStrCat(out, orEmpty(line->reason));
        dxStrCat(out, "\r\n");
    }
    int count = 0;
    const SipHdrType* order = sipHdrPrintOrder(false, &count);
    sipMsgHdrsPrint(&rsp->hdrs, order, count, out, "<sipRspPrint>");
    dxStrCat(out, "\r\n");
    putBody(out, rsp->body);
    rsp->modified = 0;
    return dxStrAsCStr(out);
}
