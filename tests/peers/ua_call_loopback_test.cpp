// Two managers of one process calling each other over loopback: alice calls bob, bob answers, alice
// hangs up.
#include "ua_call_fixture.h"

namespace ua_peer {
namespace {

using States = std::vector<int>;

// The parameter is appended to bob's URI: "" keeps UDP, ";transport=tcp" moves the call to TCP.
class UaLoopbackCallTest : public UaCallTest, public testing::WithParamInterface<const char*> {};

TEST_P(UaLoopbackCallTest, TwoManagersCallEachOther) {
    // Both managers listen on port_, so the Request-URI's user "bob" is what sends the INVITE to
    // bob rather than back to alice.
    UaMgr* bob = newManager("bob");
    // dial uses mgr_, so alice places the call.
    UaDlg* outgoing = dial("sip:bob@127.0.0.1:" + std::to_string(port_) + GetParam());
    ASSERT_TRUE(pumpUntil([&] { return reported(UA_STATE_INCOMING); }));
    UaDlg* incoming = dialogIn(UA_STATE_INCOMING);
    ASSERT_NE(incoming, outgoing);
    {
        UaLock lock;
        // The incoming dialog must belong to bob's manager, the one whose user the Request-URI
        // names.
        EXPECT_EQ(uaDlgGetMgr(incoming), bob);
        SdpSess* sdp = localSdp("0");
        ASSERT_EQ(uaDlgAnswer(incoming, UA_ACCEPT_CALL, 200, sdp), 0);
        uaSDPFree(sdp);
    }
    ASSERT_TRUE(pumpUntil([&] { return states(incoming).back() == UA_STATE_CONNECTED; }));
    // The caller only turns CONNECTED once bob's 200 arrives, so it is awaited apart from bob's
    // side.
    ASSERT_TRUE(pumpUntil([&] { return states(outgoing).back() == UA_STATE_CONNECTED; }));
    {
        UaLock lock;
        ASSERT_EQ(uaDlgDisconnect(outgoing), 0);
    }
    ASSERT_TRUE(pumpUntil([&] {
        return states(incoming).back() == UA_STATE_DISCONNECTED &&
               states(outgoing).back() == UA_STATE_DISCONNECTED;
    }));
    // The caller hears PROCEEDING and ALERTING from bob's provisional replies; bob instead reports
    // ACCEPTED after answering.
    EXPECT_EQ(states(outgoing), (States{UA_STATE_DIALING, UA_STATE_PROCEEDING, UA_STATE_ALERTING,
                                        UA_STATE_CONNECTED, UA_STATE_DISCONNECTED}));
    EXPECT_EQ(states(incoming),
              (States{UA_STATE_INCOMING, UA_STATE_ACCEPTED, UA_STATE_CONNECTED, UA_STATE_DISCONNECTED}));
}

INSTANTIATE_TEST_SUITE_P(Transports, UaLoopbackCallTest, testing::Values("", ";transport=tcp"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // The test name is taken from the parameter: an empty suffix gives
                             // Udp, any other gives Tcp.
                             return std::string(*info.param ? "Tcp" : "Udp");
                         });

} // namespace
} // namespace ua_peer
