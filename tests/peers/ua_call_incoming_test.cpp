// Incoming calls and requests from sipp: what the application hears and what sipp checks on the wire
// (180 and 200 with the same To tag, the SDP answer, 487 and 200 for a CANCEL, the refusals).
#include "ua_call_fixture.h"

namespace ua_peer {
namespace {

using States = std::vector<int>;

// An SDP offer with bare \n line ends, put into the refused-call scenario as its @BODY@ text.
const char* const kOfferLines = "v=0\n"
                                "o=sipp 1 1 IN IP4 127.0.0.1\n"
                                "s=-\n"
                                "c=IN IP4 127.0.0.1\n"
                                "t=0 0\n"
                                "m=audio 6000 RTP/AVP 0";

// Answers the call reported INCOMING the way the phone's answer button does.
int answer(UaDlg* dlg, int type = UA_ACCEPT_CALL, int status = 200) {
    UaLock lock;
    // Only an acceptance carries an answer, offering payload 0; busy and reject send no body.
    SdpSess* sdp = type == UA_ACCEPT_CALL ? localSdp("0") : nullptr;
    int result = uaDlgAnswer(dlg, type, status, sdp);
    if (sdp) uaSDPFree(sdp);
    return result;
}

// The parameter says whether sipp sends a re-INVITE inside the call after it is set up.
class UaIncomingCallTest : public UaCallTest, public testing::WithParamInterface<bool> {};

TEST_P(UaIncomingCallTest, AnsweredCallIsConfirmedByTheAckAndEndedByThePeersBye) {
    const bool reinvite = GetParam();
    // REINVITE "1" makes sipp send a second INVITE with no pause; RINGING_OPTIONAL "false" makes
    // the 180 a required reply before the 200.
    auto sipp = callFromSipp(scenario(
        "ua_uac_call.xml",
        {{"REINVITE", reinvite ? "1" : "0"}, {"REINVITE_PAUSE", "0"}, {"RINGING_OPTIONAL", "false"}}));
    ASSERT_NE(sipp, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return reported(UA_STATE_INCOMING); })) << sipp->report();
    // The offer reaches the application with the INCOMING report.
    EXPECT_TRUE(events().front().sdp);
    ASSERT_EQ(answer(dialogIn(UA_STATE_INCOMING)), 0);
    // sipp ends after its BYE is answered; the DISCONNECTED report may still be on its way, hence
    // the pump that follows.
    EXPECT_EQ(finish(*sipp), 0) << sipp->report();
    ASSERT_TRUE(pumpUntil([&] { return reported(UA_STATE_DISCONNECTED); }));
    EXPECT_EQ(states(),
              (States{UA_STATE_INCOMING, UA_STATE_ACCEPTED, UA_STATE_CONNECTED, UA_STATE_DISCONNECTED}));
    // A second INVITE of the live call is a re-INVITE, reported with its own kind.
    EXPECT_EQ(states(nullptr, UA_MSG_REINVITE).size(), reinvite ? 1u : 0u);
}

// testing::Bool() runs the test once with false and once with true.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutReInvite, UaIncomingCallTest, testing::Bool());

TEST_F(UaCallTest, CallCancelledWhileRingingGets487And200) {
    // sipp sends a CANCEL while the call rings and expects 487 for the INVITE and 200 for the
    // CANCEL; the call is never answered.
    auto sipp = callFromSipp(scenario("ua_uac_cancel.xml"));
    ASSERT_NE(sipp, nullptr);
    EXPECT_EQ(finish(*sipp), 0) << sipp->report();
    ASSERT_TRUE(pumpUntil([&] { return reported(UA_STATE_DISCONNECTED); }));
    EXPECT_EQ(states(), (States{UA_STATE_INCOMING, UA_STATE_DISCONNECTED}));
}

TEST_F(UaCallTest, CancelAfterTheAnswerIsRefusedAndTheCallGoesOn) {
    // sipp sends its CANCEL only after the 200, so the CANCEL is refused and the call still ends
    // with the BYE.
    auto sipp = callFromSipp(scenario("ua_uac_late_cancel.xml"));
    ASSERT_NE(sipp, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return reported(UA_STATE_INCOMING); })) << sipp->report();
    ASSERT_EQ(answer(dialogIn(UA_STATE_INCOMING)), 0);
    EXPECT_EQ(finish(*sipp), 0) << sipp->report();
    ASSERT_TRUE(pumpUntil([&] { return reported(UA_STATE_DISCONNECTED); }));
    EXPECT_EQ(states(),
              (States{UA_STATE_INCOMING, UA_STATE_ACCEPTED, UA_STATE_CONNECTED, UA_STATE_DISCONNECTED}));
}

TEST_F(UaCallTest, AnsweredCallNeverAckedEndsAtTimerH) {
    // sipp stays silent for 3000 ms, longer than the scaled 32-second wait (32 × 0.05 = 1.6 s), so
    // the call is over before sipp moves on.
    auto sipp = callFromSipp(scenario("ua_uac_no_ack.xml", {{"SILENCE_MS", "3000"}}));
    ASSERT_NE(sipp, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return reported(UA_STATE_INCOMING); })) << sipp->report();
    ASSERT_EQ(answer(dialogIn(UA_STATE_INCOMING)), 0);
    // The 200 is retransmitted for 32 s (scaled); then the call is over for the application too.
    ASSERT_TRUE(pumpUntil([&] { return reported(UA_STATE_DISCONNECTED); }));
    // With no ACK the call never reaches CONNECTED: ACCEPTED is followed straight by DISCONNECTED.
    EXPECT_EQ(states(), (States{UA_STATE_INCOMING, UA_STATE_ACCEPTED, UA_STATE_DISCONNECTED}));
    // sipp is only finished once the application's side is settled, because its silence outlasts
    // the retransmissions.
    EXPECT_EQ(finish(*sipp), 0) << sipp->report();
}

struct Refusal {
    int type;
    const char* status;
};

class UaRefusedIncomingCallTest : public UaCallTest, public testing::WithParamInterface<Refusal> {};

TEST_P(UaRefusedIncomingCallTest, RefusalIsSentAndItsAckEndsTheCall) {
    const Refusal& r = GetParam();
    // HEADER and REGEXP make sipp check that the refusal's To header carries a tag.
    auto sipp = callFromSipp(scenario("ua_uac_refused.xml", {{"STATUS", r.status},
                                                             {"CONTENT_TYPE", "application/sdp"},
                                                             {"EXTRA", "Subject: refusal"},
                                                             {"BODY", kOfferLines},
                                                             {"HEADER", "To"},
                                                             {"REGEXP", "tag="}}));
    ASSERT_NE(sipp, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return reported(UA_STATE_INCOMING); })) << sipp->report();
    // The status is passed as 0, so the refusal's code comes from the type alone; sipp expects the
    // code in r.status.
    ASSERT_EQ(answer(dialogIn(UA_STATE_INCOMING), r.type, 0), 0);
    EXPECT_EQ(finish(*sipp), 0) << sipp->report();
    ASSERT_TRUE(pumpUntil([&] { return reported(UA_STATE_DISCONNECTED); }));
    EXPECT_EQ(states(), (States{UA_STATE_INCOMING, UA_STATE_REJECTED, UA_STATE_DISCONNECTED}));
}

// UA_BUSY_HERE is expected on the wire as 486 and UA_REJECT_CALL as 606.
INSTANTIATE_TEST_SUITE_P(Types, UaRefusedIncomingCallTest,
                         testing::Values(Refusal{UA_BUSY_HERE, "486"}, Refusal{UA_REJECT_CALL, "606"}));

struct Refused {
    const char* name;
    const char* user;
    const char* contentType;
    const char* extra;
    const char* body;
    const char* status;
    // sipp checks the refusal's header against regexp with a regular expression.
    const char* header; // of the refusal, matching regexp
    const char* regexp;
};

class UaRefusedInviteTest : public UaCallTest, public testing::WithParamInterface<Refused> {};

TEST_P(UaRefusedInviteTest, InviteIsRefusedWithoutACall) {
    const Refused& r = GetParam();
    auto sipp = callFromSipp(scenario("ua_uac_refused.xml", {{"STATUS", r.status},
                                                             {"CONTENT_TYPE", r.contentType},
                                                             {"EXTRA", r.extra},
                                                             {"BODY", r.body},
                                                             {"HEADER", r.header},
                                                             {"REGEXP", r.regexp}}),
                             r.user);
    ASSERT_NE(sipp, nullptr);
    EXPECT_EQ(finish(*sipp), 0) << sipp->report();
    // No event at all: the refusal is sent before the application hears of any call.
    EXPECT_TRUE(events().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Checks, UaRefusedInviteTest,
    testing::Values(
        Refused{"UnknownUser", "nobody", "application/sdp", "Subject: x", kOfferLines, "404", "To", "tag="},
        Refused{"UserInOtherCase", "ALICE", "application/sdp", "Require: 100rel", kOfferLines, "420",
                "Unsupported", "100rel"},
        Refused{"NotSdp", "alice", "text/plain", "Subject: x", "hello", "415", "To", "tag="},
        Refused{"BrokenSdp", "alice", "application/sdp", "Subject: x", "x=broken", "606", "To", "tag="}),
    [](const testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

struct OutsideCall {
    const char* method;
    const char* status;
    const char* header;
    const char* regexp;
};

class UaRequestOutsideCallTest : public UaCallTest, public testing::WithParamInterface<OutsideCall> {};

TEST_P(UaRequestOutsideCallTest, IsAnsweredWithoutACall) {
    const OutsideCall& r = GetParam();
    {
        // Sets the Contact that the OPTIONS case checks in the 200; the lock guards the user
        // object shared with the stack.
        UaLock lock;
        uaUserSetContactAddr(uaMgrGetUser(mgr_), ("sip:alice@127.0.0.1:" + std::to_string(port_)).c_str());
    }
    auto sipp = callFromSipp(
        scenario("ua_uac_request.xml",
                 {{"METHOD", r.method}, {"STATUS", r.status}, {"HEADER", r.header}, {"REGEXP", r.regexp}}));
    ASSERT_NE(sipp, nullptr);
    EXPECT_EQ(finish(*sipp), 0) << sipp->report();
    EXPECT_TRUE(events().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Methods, UaRequestOutsideCallTest,
    testing::Values(OutsideCall{"OPTIONS", "200", "Contact", "sip:alice@127\\.0\\.0\\.1"},
                    OutsideCall{"BYE", "404", "To", "tag="}, OutsideCall{"CANCEL", "404", "To", "tag="},
                    OutsideCall{"PUBLISH", "405", "Allow",
                                "INVITE.*ACK.*OPTIONS.*BYE.*CANCEL.*REGISTER.*INFO.*PRACK.*COMET.*REFER.*"
                                "SUBSCRIBE.*UNSUBSCRIBE.*NOTIFY.*MESSAGE"}),
    [](const testing::TestParamInfo<OutsideCall>& info) { return std::string(info.param.method); });

} // namespace
} // namespace ua_peer
