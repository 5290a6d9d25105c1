// Whole SIP messages, as a request and as a response: parse, print, parse the printed text again.
// The start line survives the round trip, and a printed text that is parsed and printed again comes
// back unchanged once the printer has normalised it (a text kind such as Organization may join blanks
// on the first round), as long as the body reads back whole (a body shorter than its Content-Length
// grows by the CR LF a request prints after it).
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

std::string orEmpty(const char* text) {
    return text ? text : "";
}

bool bodyReadsBack(const SipBody* body, const void* contentLength) {
    if (!body || !body->text) return true;
    return static_cast<int>(std::strlen(body->text)) == body->length &&
           body->length == *static_cast<const int*>(contentLength);
}

struct Request {
    SipReq* msg;
    explicit Request(const char* text) : msg(sipReqNewFromTxt(text)) {}
    ~Request() { sipReqFree(msg); }
    std::string print() { return orEmpty(sipReqPrint(msg)); }
    bool bodyWhole() { return bodyReadsBack(sipReqGetBody(msg), sipReqGetHdr(msg, SIP_HDR_CONTENT_LENGTH)); }
    std::string startLine() {
        const SipReqLine* l = sipReqGetReqLine(msg);
        return l ? std::to_string(l->method) + " " + orEmpty(l->requestURI) + " " + orEmpty(l->version) : "-";
    }
};

struct Response {
    SipRsp* msg;
    explicit Response(const char* text) : msg(sipRspNewFromTxt(text)) {}
    ~Response() { sipRspFree(msg); }
    std::string print() { return orEmpty(sipRspPrint(msg)); }
    bool bodyWhole() { return bodyReadsBack(sipRspGetBody(msg), sipRspGetHdr(msg, SIP_HDR_CONTENT_LENGTH)); }
    std::string startLine() {
        const SipStatusLine* l = sipRspGetStatusLine(msg);
        return l ? orEmpty(l->version) + " " + orEmpty(l->statusCode) + " " + orEmpty(l->reason) : "-";
    }
};

template <typename Msg>
void roundTrip(const char* text) {
    Msg first(text);
    if (!first.msg) return; // a response with a malformed status line
    std::string once = first.print();
    Msg second(once.c_str());
    check(second.msg != nullptr && second.startLine() == first.startLine());
    std::string twice = second.print();
    Msg third(twice.c_str());
    check(third.msg != nullptr);
    if (second.bodyWhole() && third.bodyWhole()) check(third.print() == twice);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size); // the API reads up to the first NUL
    roundTrip<Request>(text.c_str());
    roundTrip<Response>(text.c_str());
    SipReq* req = sipReqNew();
    sipReqAddHdrFromTxt(req, text.c_str());
    sipReqPrint(req);
    sipReqFree(req);
    return 0;
}
