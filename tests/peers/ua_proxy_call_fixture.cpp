/*
 * Helpers that carry one call between two managers through kamailio. startKamailio must run first,
 * because connect, hangUp and expectRouted read kamailio_'s port, realm and log. connect registers
 * both managers, dials from the caller, waits for the callee's incoming dialog, answers it and
 * waits for both sides to connect. hangUp and expectFreed then end the call and tear it down.
 * Library calls go through command under the stack lock, while the base fixture's dispatch thread
 * records the events that waitState and states read.
 */
#include "peers/ua_proxy_call_fixture.h"

#include "transaction/sip_tx_lib.h"
#include "ua/ua_call.h"
#include "ua/ua_dlg.h"
#include "ua/ua_register.h"
#include "ua/ua_sdp.h"

#include <algorithm>

namespace uatest {

void UaProxyCallTest::startKamailio() {
    // connect gives the managers these same users and passwords. A null result means kamailio did
    // not start, and the ASSERT ends the test.
    kamailio_ = peers::Kamailio::start({.users = {{"alice", "wonderland"}, {"bob", "rabbit"}}});
    ASSERT_NE(kamailio_, nullptr);
}

UaDlg* UaProxyCallTest::dial(UaMgr* mgr, const std::string& uri) {
    UaDlg* dlg = nullptr;
    command([&] {
        // The offer, the dialog and the dial all happen under one hold of the stack lock. The
        // offer is freed whatever the dial returns. A failed dial frees the dialog, so the caller
        // gets null rather than a freed pointer.
        SdpSess* offer = uaSDPNew(mgr, peers::kLocalHost, 9000, UA_CODEC_PCMU);
        dlg = uaDlgNew(mgr);
        int result = uaDlgDial(dlg, uri.c_str(), offer);
        uaSDPFree(offer);
        if (result != 0) {
            uaDlgFree(dlg);
            dlg = nullptr;
        }
        return result;
    });
    return dlg;
}

Call UaProxyCallTest::connect() {
    Call call;
    const std::string realm = kamailio_->realm();
    const int proxy = kamailio_->port();
    // Both managers use kamailio as registrar and outbound proxy. The realm is taken from kamailio
    // so the credentials match its challenge.
    call.caller = makeManager({.name = "alice", .password = "wonderland", .realm = realm}, proxy, proxy);
    call.callee = makeManager({.name = "bob", .password = "rabbit", .realm = realm}, proxy, proxy);
    // Each manager registers and waits for its first REGISTERED event before the next one starts.
    // bob is therefore bound at the registrar before alice dials him.
    for (UaMgr* mgr : {call.caller, call.callee}) {
        EXPECT_EQ(command([&] { return uaMgrRegister(mgr, UA_REG_REGISTER); }), 0);
        EXPECT_EQ(waitState(mgr, UA_STATE_REGISTERED).state, UA_STATE_REGISTERED) << kamailio_->log();
    }

    call.callerDlg = dial(call.caller, "sip:bob@" + kamailio_->address());
    EXPECT_NE(call.callerDlg, nullptr);
    call.calleeDlg = waitState(call.callee, UA_STATE_INCOMING).dlg;
    EXPECT_NE(call.calleeDlg, nullptr) << kamailio_->log();
    // With no incoming dialog there is nothing to answer, so the partly filled Call is returned
    // with calleeDlg null.
    if (!call.calleeDlg) return call;
    EXPECT_EQ(command([&] {
                  SdpSess* answer = uaSDPNew(call.callee, peers::kLocalHost, 9002, UA_CODEC_PCMU);
                  int result = uaDlgAnswer(call.calleeDlg, UA_ACCEPT_CALL, 200, answer);
                  uaSDPFree(answer);
                  return result;
              }),
              0);
    EXPECT_EQ(waitState(call.caller, UA_STATE_CONNECTED).state, UA_STATE_CONNECTED) << kamailio_->log();
    EXPECT_EQ(waitState(call.callee, UA_STATE_CONNECTED).state, UA_STATE_CONNECTED) << kamailio_->log();
    // The INVITE was challenged and sent again with credentials.
    std::vector<int> caller = states(call.caller);
    // Two DIALING events for alice: one for the first INVITE and one for the retry after
    // kamailio's 407.
    EXPECT_EQ(std::count(caller.begin(), caller.end(), UA_STATE_DIALING), 2);
    return call;
}

void UaProxyCallTest::hangUp(const Call& call, UaDlg* from) {
    // from may be either side's dialog; each manager's first DISCONNECTED event ends that side's
    // wait.
    EXPECT_EQ(command([&] { return uaDlgDisconnect(from); }), 0);
    for (UaMgr* mgr : {call.caller, call.callee})
        EXPECT_EQ(waitState(mgr, UA_STATE_DISCONNECTED).state, UA_STATE_DISCONNECTED) << kamailio_->log();
    // Nothing ended the call before the BYE.
    for (UaMgr* mgr : {call.caller, call.callee}) {
        std::vector<int> seen = states(mgr);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), UA_STATE_DISCONNECTED), 1);
    }
}

void UaProxyCallTest::expectRouted() {
    const std::string log = kamailio_->log();
    // Finding the ACK and the BYE in kamailio's log shows that the in-dialog requests passed
    // through the proxy and did not go straight between the managers.
    EXPECT_NE(log.find("request ACK sip:"), std::string::npos) << log;
    EXPECT_NE(log.find("request BYE sip:"), std::string::npos) << log;
}

void UaProxyCallTest::expectFreed() {
    // Each dialog that reported DISCONNECTED is collected once, so none is released twice.
    std::vector<UaDlg*> dialogs;
    for (const Event& e : events())
        if (e.state == UA_STATE_DISCONNECTED &&
            std::find(dialogs.begin(), dialogs.end(), e.dlg) == dialogs.end())
            dialogs.push_back(e.dlg);
    command([&] {
        for (UaDlg* dlg : dialogs)
            uaDlgRelease(dlg);
        return 0;
    });
    freeManagers();
    // Transactions can outlive their dialogs until their last timers fire. sipTxCount is therefore
    // polled under the stack lock until it reaches zero or the limit passes.
    EXPECT_TRUE(waitUntil([] { return sipTxCount() == 0; })) << sipTxCount() << " transactions left";
}

} // namespace uatest
