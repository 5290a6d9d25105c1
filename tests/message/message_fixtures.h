// Owning handles and small helpers for message tests.
#pragma once

#include "message/sip_req.h"
#include "message/sip_rsp.h"

#include <memory>
#include <string>

struct ReqFree {
    void operator()(SipReq* r) const { sipReqFree(r); }
};
struct RspFree {
    void operator()(SipRsp* r) const { sipRspFree(r); }
};
using Req = std::unique_ptr<SipReq, ReqFree>;
using Rsp = std::unique_ptr<SipRsp, RspFree>;

inline Req parseReq(const std::string& text) {
    return Req(sipReqNewFromTxt(text.c_str()));
}
inline Rsp parseRsp(const std::string& text) {
    return Rsp(sipRspNewFromTxt(text.c_str()));
}

inline std::string printed(SipReq* req) {
    const char* text = sipReqPrint(req);
    return text ? text : "(null)";
}
inline std::string printed(SipRsp* rsp) {
    const char* text = sipRspPrint(rsp);
    return text ? text : "(null)";
}

inline std::string text(void* value) {
    return value ? static_cast<const char*>(value) : "(null)";
}
