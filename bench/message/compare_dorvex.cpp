// Our message library: sipReqNewFromTxt or sipRspNewFromTxt, sipReqPrint or sipRspPrint, free.
#include "compare_parsers.h"
#include "message/sip_msg_text.h"
#include "message/sip_req.h"
#include "message/sip_rsp.h"

#include <benchmark/benchmark.h>

namespace {
// Parses the text as a response or a request according to its kind, prints it when asked, and
// frees it. Returns false only when a response fails to parse.
bool run(const std::string& text, bool print) {
    if (sipMsgKindOf(text.c_str()) == SIP_MSG_RESPONSE) {
        SipRsp* rsp = sipRspNewFromTxt(text.c_str());
        if (!rsp) return false;
        // DoNotOptimize keeps the print result alive, so the print call is not optimised away.
        if (print) benchmark::DoNotOptimize(sipRspPrint(rsp));
        sipRspFree(rsp);
        return true;
    }
    SipReq* req = sipReqNewFromTxt(text.c_str());
    if (print) benchmark::DoNotOptimize(sipReqPrint(req));
    sipReqFree(req);
    return true;
}

// Parses the message again and copies the Call-ID value before the message is freed. The result is
// empty when a response fails to parse or has no Call-ID.
std::string callId(const std::string& text) {
    std::string id;
    if (sipMsgKindOf(text.c_str()) == SIP_MSG_RESPONSE) {
        SipRsp* rsp = sipRspNewFromTxt(text.c_str());
        if (const char* v = rsp ? static_cast<const char*>(sipRspGetHdr(rsp, SIP_HDR_CALL_ID)) : nullptr)
            id = v;
        if (rsp) sipRspFree(rsp);
    } else {
        SipReq* req = sipReqNewFromTxt(text.c_str());
        if (const char* v = static_cast<const char*>(sipReqGetHdr(req, SIP_HDR_CALL_ID))) id = v;
        sipReqFree(req);
    }
    return id;
}
} // namespace

const ComparedParser kDorvexParser = {"dorvex", run, callId};
