// Whole SIP messages, as a request and as a response: parse, print, parse the printed text again.
// The start line must survive the round trip, and the printed text must print the same the second
// time when both bodies read back whole (a body shorter than its Content-Length grows by the CR LF a
// request prints after it).
#include "message/sip_req.h"
#include "message/sip_rsp.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}

bool bodyReadsBack(const SipBody* body, const void* contentLength) {
    if (!body || !body->text) return true;
    return static_cast<int>(std::strlen(body->text)) == body->length &&
           body->length == *static_cast<const int*>(contentLength);
}

std::string orEmpty(const char* text) {
    return text ? text : "";
}

void request(const char* text) {
    SipReq* req = sipReqNewFromTxt(text);
    std::string once = orEmpty(sipReqPrint(req));
    SipReq* again = sipReqNewFromTxt(once.c_str());
    std::string twice = orEmpty(sipReqPrint(again));
    const SipReqLine* a = sipReqGetReqLine(req);
    const SipReqLine* b = sipReqGetReqLine(again);
    check(!a == !b);
    if (a && b) {
        check(a->method == b->method);
        check(orEmpty(a->requestURI) == orEmpty(b->requestURI) && orEmpty(a->version) == orEmpty(b->version));
    }
    if (bodyReadsBack(sipReqGetBody(req), sipReqGetHdr(req, SIP_HDR_CONTENT_LENGTH)) &&
        bodyReadsBack(sipReqGetBody(again), sipReqGetHdr(again, SIP_HDR_CONTENT_LENGTH))) {
        check(once == twice);
    }
    sipReqFree(again);
    sipReqFree(req);
}

void response(const char* text) {
    SipRsp* rsp = sipRspNewFromTxt(text);
    if (!rsp) return;
    std::string once = orEmpty(sipRspPrint(rsp));
    SipRsp* again = sipRspNewFromTxt(once.c_str());
    check(again != nullptr);
    const SipStatusLine* a = sipRspGetStatusLine(rsp);
    const SipStatusLine* b = sipRspGetStatusLine(again);
    check(a && b && orEmpty(a->version) == orEmpty(b->version) &&
          orEmpty(a->statusCode) == orEmpty(b->statusCode) && orEmpty(a->reason) == orEmpty(b->reason));
    if (bodyReadsBack(sipRspGetBody(rsp), sipRspGetHdr(rsp, SIP_HDR_CONTENT_LENGTH)) &&
        bodyReadsBack(sipRspGetBody(again), sipRspGetHdr(again, SIP_HDR_CONTENT_LENGTH))) {
        check(once == orEmpty(sipRspPrint(again)));
    }
    sipRspFree(again);
    sipRspFree(rsp);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size); // the API reads up to the first NUL
    request(text.c_str());
    response(text.c_str());
    SipReq* req = sipReqNew();
    sipReqAddHdrFromTxt(req, text.c_str());
    sipReqPrint(req);
    sipReqFree(req);
    return 0;
}
