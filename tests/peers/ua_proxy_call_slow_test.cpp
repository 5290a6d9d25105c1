// A call through kamailio in real time: it stays up past the 32 s after which a callee that never got
// its ACK gives up (timer H), then the BYE goes back through the proxy.
#include "peers/ua_proxy_call_fixture.h"

namespace uatest {
namespace {

TEST_F(UaProxyCallTest, CallStaysUpPast32SecondsInRealTime) {
    startKamailio();
    Call call = connect();
    ASSERT_NE(call.calleeDlg, nullptr);
    EXPECT_FALSE(waitState(call.callee, UA_STATE_DISCONNECTED, 1, std::chrono::seconds(34)).dlg);
    EXPECT_FALSE(waitState(call.caller, UA_STATE_DISCONNECTED, 1, std::chrono::milliseconds(1)).dlg);
    hangUp(call, call.callerDlg);
    expectRouted();
}

} // namespace
} // namespace uatest
