// Shared pieces of the user-agent tests: a manager with a user and a configuration, transaction
// records made by hand for dialogs that never went through the network, and message text helpers.
#pragma once

#include "message/sip_req.h"
#include "message/sip_rsp.h"
#include "transaction/sip_tx_lib.h"
#include "ua/ua_cfg.h"
#include "ua/ua_mgr.h"
#include "ua/ua_user.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

// A manager for user alice at 10.0.0.2 on host pc1, listening on 5060 (not listed in any library).
inline UaMgr* newAliceMgr(const char* localAddr = "10.0.0.2", const char* localHost = "pc1") {
    UaMgr* mgr = uaMgrNew();
    UaUser* user = uaUserNew();
    uaUserSetName(user, "alice");
    uaUserSetLocalAddr(user, localAddr);
    if (localHost) uaUserSetLocalHost(user, localHost);
    uaMgrSetUser(mgr, user);
    uaMgrSetCfg(mgr, uaCfgNew());
    return mgr;
}

// A transaction record that never met the network, already terminated, so the dialog that holds it
// frees it for good. Takes req and rsp; without req it gets a bare request line of its method.
inline SipTx* newHandTx(int type, int method, SipReq* req, SipRsp* rsp, int state = TX_STATE_TERMINATED) {
    if (!req) {
        req = sipReqNew();
        SipReqLine line{static_cast<SipMethodType>(method), const_cast<char*>("sip:x@10.0.0.9"),
                        const_cast<char*>("SIP/2.0")};
        sipReqSetReqLine(req, &line);
    }
    auto* tx = static_cast<SipTx*>(std::calloc(1, sizeof(SipTx)));
    tx->type = type;
    tx->method = method;
    tx->state = state;
    tx->originalReq = req;
    tx->latestRsp = rsp;
    tx->refCount = 1;
    tx->callId = req ? static_cast<const char*>(sipReqGetHdr(req, SIP_HDR_CALL_ID)) : nullptr;
    return tx;
}

// Message text from lines: each line gets CR LF, then an empty line ends the headers.
inline std::string msgText(std::initializer_list<std::string> lines, const std::string& body = "") {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text + "\r\n" + body;
}

inline std::string printed(SipReq* req) {
    const char* text = req ? sipReqPrint(req) : nullptr;
    return text ? text : "";
}

// The value of the first header line named name (as printed: "Name: value"), or "(none)".
inline std::string headerOf(const std::string& message, const std::string& name) {
    std::string key = "\r\n" + name + ":";
    size_t at = message.find(key);
    if (at == std::string::npos) return "(none)";
    size_t start = at + key.size();
    while (start < message.size() && message[start] == ' ')
        ++start;
    return message.substr(start, message.find("\r\n", start) - start);
}

inline std::string startLine(const std::string& message) {
    return message.substr(0, message.find("\r\n"));
}
