// Outgoing calls to sipp: what the application hears and what sipp checks on the wire (ACK and BYE
// to the Contact with one Via, CANCEL on the INVITE's branch, the INVITE sent again after a 302).
#include "ua_call_fixture.h"

namespace ua_peer {
namespace {

using States = std::vector<int>;

TEST_F(UaCallTest, AnsweredCallIsAckedAndEndsWithOurBye) {
    auto sipp = sippServer(scenario("ua_uas_answer.xml"));
    ASSERT_NE(sipp, nullptr);
    UaDlg* dlg = dial(uriOf(*sipp));
    ASSERT_TRUE(pumpUntil([&] { return reported(UA_STATE_CONNECTED); })) << sipp->report();
    EXPECT_EQ(states(),
              (States{UA_STATE_DIALING, UA_STATE_PROCEEDING, UA_STATE_ALERTING, UA_STATE_CONNECTED}));
    // The CONNECTED report carries the answer the application starts its media with.
    EXPECT_TRUE(events().back().sdp);
    {
        UaLock lock;
        ASSERT_EQ(uaDlgDisconnect(dlg), 0);
    }
    ASSERT_TRUE(pumpUntil([&] { return reported(UA_STATE_DISCONNECTED); }));
    EXPECT_EQ(states().back(), UA_STATE_DISCONNECTED);
    EXPECT_EQ(finish(*sipp), 0) << sipp->report();
}

TEST_F(UaCallTest, AnsweredCallEndsWithThePeersBye) {
    auto sipp = sippServer(scenario("ua_uas_hangup.xml"));
    ASSERT_NE(sipp, nullptr);
    dial(uriOf(*sipp));
    EXPECT_EQ(finish(*sipp), 0) << sipp->report();
    ASSERT_TRUE(pumpUntil([&] { return reported(UA_STATE_DISCONNECTED); }));
    EXPECT_EQ(states(), (States{UA_STATE_DIALING, UA_STATE_CONNECTED, UA_STATE_DISCONNECTED}));
}

struct Refusal {
    const char* status;
    const char* reason;
    const char* extra; // one more header line of the refusal
    States heard;      // after DIALING and PROCEEDING
};

class UaRefusedCallTest : public UaCallTest, public testing::WithParamInterface<Refusal> {};

TEST_P(UaRefusedCallTest, RefusalIsAckedAndEndsTheCall) {
    const Refusal& r = GetParam();
    auto sipp = sippServer(
        scenario("ua_uas_refuse.xml", {{"STATUS", r.status}, {"REASON", r.reason}, {"EXTRA", r.extra}}));
    ASSERT_NE(sipp, nullptr);
    dial(uriOf(*sipp));
    EXPECT_EQ(finish(*sipp), 0) << sipp->report();
    ASSERT_TRUE(pumpUntil([&] { return reported(UA_STATE_DISCONNECTED); }));
    States expected{UA_STATE_DIALING, UA_STATE_PROCEEDING};
    expected.insert(expected.end(), r.heard.begin(), r.heard.end());
    EXPECT_EQ(states(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, UaRefusedCallTest,
    testing::Values(
        Refusal{"486", "Busy Here", "Server: sipp", {UA_STATE_BUSY, UA_STATE_BUSY, UA_STATE_DISCONNECTED}},
        Refusal{"606",
                "Not Acceptable",
                "Server: sipp",
                {UA_STATE_REJECTED, UA_STATE_REJECTED, UA_STATE_DISCONNECTED}},
        Refusal{
            "480", "Temporarily Unavailable", "Server: sipp", {UA_STATE_PROCEEDING, UA_STATE_DISCONNECTED}},
        // A challenge this user has no credentials for: reported dialling (the Part's report of a
        // challenge), then the end of the call.
        Refusal{"407",
                "Proxy Authentication Required",
                "Proxy-Authenticate: Digest realm=\"elsewhere\", nonce=\"n1\"",
                {UA_STATE_DIALING, UA_STATE_DISCONNECTED}},
        // A redirect to no SIP address cannot be followed: it ends the call like a refusal.
        Refusal{"302",
                "Moved Temporarily",
                "Contact: <tel:+4930123456>",
                {UA_STATE_PROCEEDING, UA_STATE_DISCONNECTED}}));

TEST_F(UaCallTest, RedirectedInviteFollowsTheContactWithOneVia) {
    auto sipp = sippServer(scenario("ua_uas_redirect.xml"));
    ASSERT_NE(sipp, nullptr);
    UaDlg* dlg = dial(uriOf(*sipp));
    ASSERT_TRUE(pumpUntil([&] { return reported(UA_STATE_CONNECTED); })) << sipp->report();
    // The redirect itself is not reported: the call goes on dialling.
    EXPECT_EQ(states(), (States{UA_STATE_DIALING, UA_STATE_ALERTING, UA_STATE_CONNECTED}));
    {
        UaLock lock;
        ASSERT_EQ(uaDlgDisconnect(dlg), 0);
    }
    EXPECT_EQ(finish(*sipp), 0) << sipp->report();
    EXPECT_TRUE(pumpUntil([&] { return reported(UA_STATE_DISCONNECTED); }));
}

TEST_F(UaCallTest, CallReleasedWhileDiallingIsCancelledAtTheFirstProvisional) {
    auto sipp = sippServer(scenario("ua_uas_expect_cancel.xml"));
    ASSERT_NE(sipp, nullptr);
    release(dial(uriOf(*sipp)));
    EXPECT_EQ(finish(*sipp), 0) << sipp->report();
    ASSERT_TRUE(pumpUntil([&] { return reported(UA_STATE_DISCONNECTED); }));
    EXPECT_EQ(states().front(), UA_STATE_DIALING);
    EXPECT_TRUE(reported(UA_STATE_CANCEL));
    EXPECT_FALSE(reported(UA_STATE_PROCEEDING));
}

TEST_F(UaCallTest, CallReleasedWhileDiallingIsAckedAndHungUpWhenAnswered) {
    auto sipp = sippServer(scenario("ua_uas_answer_at_once.xml"));
    ASSERT_NE(sipp, nullptr);
    release(dial(uriOf(*sipp)));
    EXPECT_EQ(finish(*sipp), 0) << sipp->report();
    ASSERT_TRUE(pumpUntil([&] { return reported(UA_STATE_DISCONNECTED); }));
    // Nobody wants the call any more: it is never reported connected.
    EXPECT_EQ(states(), (States{UA_STATE_DIALING, UA_STATE_DISCONNECTED}));
}

TEST_F(UaCallTest, UnansweredInviteEndsTheCallAtTimerB) {
    dial("sip:bob@127.0.0.1:" + std::to_string(peers::freePort()));
    ASSERT_TRUE(pumpUntil([&] { return reported(UA_STATE_DISCONNECTED); }));
    EXPECT_EQ(states(), (States{UA_STATE_DIALING, UA_STATE_DISCONNECTED}));
}

TEST_F(UaCallTest, InviteThatCannotBeSentEndsTheCallAfterTheDialReport) {
    dial("sip:bob@127.0.0.1:5999;transport=sctp");
    // The failure is found while the command runs; the command's own report comes first.
    EXPECT_EQ(states(), (States{UA_STATE_DIALING}));
    ASSERT_TRUE(pumpUntil([&] { return reported(UA_STATE_DISCONNECTED); }));
    EXPECT_EQ(states(), (States{UA_STATE_DIALING, UA_STATE_DISCONNECTED}));
}

TEST_F(UaCallTest, UnansweredByeEndsTheCallAtTimerF) {
    auto sipp = sippServer(scenario("ua_uas_ignore_bye.xml", {{"SILENCE_MS", "3000"}}));
    ASSERT_NE(sipp, nullptr);
    UaDlg* dlg = dial(uriOf(*sipp));
    ASSERT_TRUE(pumpUntil([&] { return reported(UA_STATE_CONNECTED); })) << sipp->report();
    {
        UaLock lock;
        ASSERT_EQ(uaDlgDisconnect(dlg), 0);
    }
    // The application hears of the end before the dialog can be freed.
    ASSERT_TRUE(pumpUntil([&] { return reported(UA_STATE_DISCONNECTED); }));
    EXPECT_EQ(states(), (States{UA_STATE_DIALING, UA_STATE_CONNECTED, UA_STATE_DISCONNECTED}));
    EXPECT_EQ(finish(*sipp), 0) << sipp->report();
}

} // namespace
} // namespace ua_peer
