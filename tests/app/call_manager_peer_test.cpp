// The call manager against sipp on loopback: calls placed, answered, refused, cancelled and hung up,
// and a reset during a call. Each test follows the status lines, sounds and window events the call
// manager produces.
#include "call_peer_fixture.h"
#include "sipp_scenarios.h"
#include "ua/ua_lookup.h"
#include "ua/ua_mgr.h"

#include <algorithm>

namespace {

TEST_F(CallManagerPeerTest, OutgoingCallIsAnsweredTalksAndIsHungUp) {
    auto uas = AnswerPhone("uas");
    ASSERT_TRUE(uas);
    // The dialled URI is kept and read back unchanged.
    ASSERT_EQ(phone.calls.Dial(UriOf(*uas)), 0);
    EXPECT_EQ(phone.calls.DialledUri(), UriOf(*uas));
    // The status lines are checked after the connected event, in the order the call went through
    // its states.
    ASSERT_TRUE(WaitEvent(CM_NOTIFY_CONNECTED)) << uas->report();
    EXPECT_TRUE(WaitLine("Dialing..." + UriOf(*uas)));
    EXPECT_TRUE(WaitLine("dialing state"));
    EXPECT_TRUE(WaitLine("peer is alerting..."));
    EXPECT_TRUE(WaitLine("call connected"));
    EXPECT_TRUE(WaitLine("Select G.711 u-Law codec"));
    EXPECT_TRUE(phone.media.active);
    // The window sees only dialing and connected. The recorder sees the local RTP opened and
    // ring-back while the peer alerts, then codec 0 set and audio started on it.
    EXPECT_EQ(phone.window.events.Items(), (std::vector<CallEvent>{CM_NOTIFY_DIALING, CM_NOTIFY_CONNECTED}));
    const Lines media = {"OpenLocalRtp", "PlayRingBack", "StopSound",
                         "SetCodec 0",   "OpenRtp 0",    "StartAudio 0"};
    EXPECT_EQ(phone.recorder.ops.Items(), media);

    // The offer: u-law, a-law and G.729 on the port the slot holds, not on the first RTP port.
    const int rtpPort = phone.recorder.localPort;
    // While the fixture holds port 9000, the phone must offer another port. The trace file is
    // searched for the offer line with payload types 0, 8 and 18 on the port the recorder saw.
    if (firstRtpPort.Held()) {
        EXPECT_NE(rtpPort, 9000);
    }
    const std::string trace = readWholeFile(phone.TracePath());
    EXPECT_NE(trace.find("m=audio " + std::to_string(rtpPort) + " RTP/AVP 0 8 18\r\n"), std::string::npos);

    // Hanging up ends the media, so the last recorder op is StopMedia, and the peer exits with 0.
    ASSERT_EQ(phone.calls.HangUp(), 0);
    ASSERT_TRUE(WaitEvent(CM_NOTIFY_RELEASED)) << uas->report();
    EXPECT_TRUE(WaitLine("Disconnect call..."));
    EXPECT_TRUE(WaitLine("call disconnected"));
    EXPECT_EQ(uas->wait(), 0) << uas->report();
    EXPECT_FALSE(phone.media.active);
    EXPECT_EQ(phone.recorder.ops.Items().back(), "StopMedia");
}

TEST_F(CallManagerPeerTest, IncomingCallRingsIsAnsweredAndEndedByThePeer) {
    // The peer places the call to the phone's address; "-s ua1" is passed to it as given.
    peers::SippOptions options;
    options.scenario = "uac";
    options.remote = PhoneAddress();
    options.extra = {"-s", "ua1"};
    auto uac = peers::Sipp::start(options);
    ASSERT_TRUE(uac);
    ASSERT_TRUE(WaitEvent(CM_NOTIFY_RINGING)) << uac->report();
    EXPECT_TRUE(WaitLine("New incoming call...alerting"));
    EXPECT_TRUE(phone.calls.IsRinging());
    // Only the ring sound plays while the call waits for an answer.
    EXPECT_EQ(phone.recorder.Sounds(), Lines{"PlayRing"});

    ASSERT_EQ(phone.calls.Answer(), 0);
    EXPECT_TRUE(WaitLine("Answer call..."));
    EXPECT_TRUE(WaitLine("incoming call accepted"));
    ASSERT_TRUE(WaitEvent(CM_NOTIFY_CONNECTED)) << uac->report();
    EXPECT_TRUE(WaitLine("Select G.711 u-Law codec"));
    // sipp hangs up at once.
    ASSERT_TRUE(WaitEvent(CM_NOTIFY_RELEASED)) << uac->report();
    EXPECT_EQ(uac->wait(), 0) << uac->report();
    EXPECT_EQ(phone.window.events.Items(),
              (std::vector<CallEvent>{CM_NOTIFY_RINGING, CM_NOTIFY_CONNECTED, CM_NOTIFY_RELEASED}));
    // The sound stops twice: once when media starts after the answer, and again when the peer
    // hangs up, before media stops.
    const Lines media = {"PlayRing",  "OpenLocalRtp", "StopSound", "SetCodec 0",
                         "OpenRtp 0", "StartAudio 0", "StopSound", "StopMedia"};
    EXPECT_EQ(phone.recorder.ops.Items(), media);
    EXPECT_FALSE(phone.calls.IsRinging());
}

TEST_F(CallManagerPeerTest, ASecondIncomingCallIsAnsweredBusyAndFreed) {
    // The first peer offers 8 and 0 and expects a 606 refusal; the 30 s wait leaves room for the
    // rest of the test.
    auto first = CallPhone(scenarios::callRefused("8 0", 606), 30s);
    ASSERT_TRUE(first);
    ASSERT_TRUE(WaitEvent(CM_NOTIFY_RINGING)) << first->report();

    peers::TempDir other;
    peers::SippOptions options;
    // The second peer's scenario is written to its own temporary folder and expects 486 for an
    // offer of 0.
    options.scenario = other.write("second.xml", scenarios::callRefused("0", 486)).string();
    options.remote = PhoneAddress();
    auto second = peers::Sipp::start(options);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->wait(), 0) << second->report();
    EXPECT_TRUE(WaitLine("call rejceted"));
    SettleDispatcher();
    {
        // Only the ringing call's dialog is left.
        StackHold hold(sipTxStackLock());
        // The stack lock is held while the manager list is read; the first manager on it is the
        // phone's.
        auto* mgr = static_cast<UaMgr*>(dxLstPeekAt(uaLibGetMgrLst(), 0));
        EXPECT_EQ(uaMgrGetDlgCount(mgr), 1);
    }
    // The ringing call goes on untouched, and no call can be dialled meanwhile.
    EXPECT_TRUE(phone.calls.IsRinging());
    // A ringing call counts as the current dialog, so dialling is refused.
    EXPECT_EQ(phone.calls.Dial("sip:bob@127.0.0.1:5999"), -1);
    EXPECT_TRUE(WaitLine("Can't make another call! There is alreay an existing dialog!"));
    EXPECT_EQ(phone.window.events.Items(), std::vector<CallEvent>{CM_NOTIFY_RINGING});
    EXPECT_EQ(phone.recorder.Sounds(), Lines{"PlayRing"});
    // The second call never alerted, so the alerting line appears only once.
    EXPECT_EQ(phone.status.lines.Count("New incoming call...alerting"), 1u);

    // Refusing the first: 606, and the busy sound keeps looping after the release.
    ASSERT_EQ(phone.calls.HangUp(), 0);
    // HangUp on a ringing incoming call rejects it.
    EXPECT_TRUE(WaitLine("Reject call..."));
    ASSERT_TRUE(WaitEvent(CM_NOTIFY_RELEASED));
    EXPECT_EQ(first->wait(), 0) << first->report();
    SettleDispatcher();
    // The busy sound follows the release, and no StopSound comes after it.
    EXPECT_EQ(phone.recorder.Sounds(), (Lines{"PlayRing", "PlayBusy"}));
}

TEST_F(CallManagerPeerTest, AnOfferWithoutACommonCodecIsRefusedWith488) {
    // The peer offers payload types 3 and 4, neither of them playable, and expects 488.
    auto uac = CallPhone(scenarios::callRefused("3 4", 488));
    ASSERT_TRUE(uac);
    EXPECT_EQ(uac->wait(), 0) << uac->report();
    EXPECT_TRUE(WaitLine("No common codec, incoming call refused"));
    SettleDispatcher();
    // A refused offer leaves no window event and plays no sound.
    EXPECT_TRUE(phone.window.events.Items().empty());
    EXPECT_TRUE(phone.recorder.ops.Items().empty());
    EXPECT_FALSE(phone.calls.IsRinging());
}

TEST_F(CallManagerPeerTest, AnOfferWithACommonCodecAfterOthersRings) {
    // Type 3 comes first, but 18 and 8 can be played, so the call rings.
    auto uac = CallPhone(scenarios::callRefused("3 18 8", 606));
    ASSERT_TRUE(uac);
    ASSERT_TRUE(WaitEvent(CM_NOTIFY_RINGING)) << uac->report();
    EXPECT_TRUE(phone.calls.IsRinging());
    // Reject sends the 606 the peer waits for.
    ASSERT_EQ(phone.calls.Reject(), 0);
    EXPECT_EQ(uac->wait(), 0) << uac->report();
}

TEST_F(CallManagerPeerTest, HangUpIsRefusedWhileTheAnswerWaitsForItsAck) {
    // The peer answers nothing after the phone's answer: the ACK never comes.
    auto uac = CallPhone(scenarios::callAnsweredNeverAcknowledged("0"));
    ASSERT_TRUE(uac);
    ASSERT_TRUE(WaitEvent(CM_NOTIFY_RINGING)) << uac->report();
    ASSERT_EQ(phone.calls.Answer(), 0);
    ASSERT_TRUE(WaitLine("incoming call accepted"));
    EXPECT_FALSE(phone.calls.IsRinging());
    // The answered call is no longer ringing and not yet connected, so HangUp returns -1.
    EXPECT_EQ(phone.calls.HangUp(), -1);
    EXPECT_EQ(phone.window.events.Items(), std::vector<CallEvent>{CM_NOTIFY_RINGING});
}

TEST_F(CallManagerPeerTest, BusyPeerReleasesTheCallAndTheBusySoundLoopsOn) {
    auto uas = AnswerPhone(scenarios::answerWith(486, "Busy Here"));
    ASSERT_TRUE(uas);
    // The peer answers the call with 486.
    ASSERT_EQ(phone.calls.Dial(UriOf(*uas)), 0);
    ASSERT_TRUE(WaitEvent(CM_NOTIFY_RELEASED)) << uas->report();
    EXPECT_EQ(uas->wait(), 0) << uas->report();
    SettleDispatcher();
    EXPECT_TRUE(WaitLine("proceeding state"));
    EXPECT_TRUE(WaitLine("peer is alerting..."));
    EXPECT_TRUE(WaitLine("peer is busy"));
    EXPECT_TRUE(WaitLine("call disconnected"));
    // Released once; the busy sound is the last one asked for and nothing stopped it.
    EXPECT_EQ(phone.window.events.Count(CM_NOTIFY_RELEASED), 1u);
    EXPECT_EQ(phone.recorder.Sounds().back(), "PlayBusy");
    EXPECT_EQ(phone.status.lines.Count("call disconnected"), 1u);

    // The next call's ring-back replaces it.
    auto next = AnswerPhone(scenarios::answerWith(603, "Decline"), "next.xml");
    ASSERT_TRUE(next);
    ASSERT_EQ(phone.calls.Dial(UriOf(*next)), 0);
    // The first call's release is still in the window's event list, so this waits for a second
    // one.
    ASSERT_TRUE(WaitEvent(CM_NOTIFY_RELEASED, 2)) << next->report();
    EXPECT_EQ(next->wait(), 0) << next->report();
    const Lines sounds = phone.recorder.Sounds();
    // A 603 ends the call without the busy sound, so the ring-back is stopped instead.
    EXPECT_EQ(sounds[sounds.size() - 2], "PlayRingBack");
    EXPECT_EQ(sounds.back(), "StopSound"); // a failed call without busy signal ends its ring-back
}

TEST_F(CallManagerPeerTest, RejectedOutgoingCallPlaysBusy) {
    // A 606 to an outgoing call also ends with the busy sound.
    auto uas = AnswerPhone(scenarios::answerWith(606, "Not Acceptable"));
    ASSERT_TRUE(uas);
    ASSERT_EQ(phone.calls.Dial(UriOf(*uas)), 0);
    ASSERT_TRUE(WaitEvent(CM_NOTIFY_RELEASED)) << uas->report();
    EXPECT_EQ(uas->wait(), 0) << uas->report();
    SettleDispatcher();
    EXPECT_TRUE(WaitLine("call rejceted"));
    EXPECT_EQ(phone.recorder.Sounds().back(), "PlayBusy");
}

TEST_F(CallManagerPeerTest, RingingCallIsCancelled) {
    auto uas = AnswerPhone(scenarios::ringUntilCancelled());
    ASSERT_TRUE(uas);
    ASSERT_EQ(phone.calls.Dial(UriOf(*uas)), 0);
    ASSERT_TRUE(WaitLine("peer is alerting...")) << uas->report();
    SettleDispatcher();
    // Dialling while a call is current is refused.
    EXPECT_EQ(phone.calls.Dial(UriOf(*uas)), -1);
    EXPECT_TRUE(WaitLine("Can't make another call! There is alreay an existing dialog!"));

    // Cancelling while the peer rings ends with the ring-back stopped.
    ASSERT_EQ(phone.calls.Cancel(), 0);
    EXPECT_TRUE(WaitLine("Canceling..."));
    EXPECT_TRUE(WaitLine("cancel state"));
    ASSERT_TRUE(WaitEvent(CM_NOTIFY_RELEASED)) << uas->report();
    EXPECT_EQ(uas->wait(), 0) << uas->report();
    const Lines sounds = phone.recorder.Sounds();
    EXPECT_EQ(sounds.front(), "PlayRingBack");
    EXPECT_EQ(sounds.back(), "StopSound");
}

TEST_F(CallManagerPeerTest, ResetDuringACallReleasesItAndThePhoneWorksAgain) {
    auto first = AnswerPhone("uas");
    ASSERT_TRUE(first);
    ASSERT_EQ(phone.calls.Dial(UriOf(*first)), 0);
    ASSERT_TRUE(WaitEvent(CM_NOTIFY_CONNECTED)) << first->report();

    // Stop during a connected call posts the release and ends the media; Start then brings the
    // phone back for a new call.
    ASSERT_EQ(phone.calls.Stop(), 0);
    EXPECT_TRUE(WaitEvent(CM_NOTIFY_RELEASED));
    EXPECT_FALSE(phone.media.active);
    ASSERT_EQ(phone.Start(), 0);

    peers::TempDir other;
    peers::SippOptions options;
    // Default options run the peer's built-in answering scenario.
    auto second = peers::Sipp::start(options); // built-in uas
    ASSERT_TRUE(second);
    ASSERT_EQ(phone.calls.Dial(UriOf(*second)), 0);
    // The count is 2 because the first call's connected event is still listed.
    ASSERT_TRUE(WaitEvent(CM_NOTIFY_CONNECTED, 2)) << second->report();
    ASSERT_EQ(phone.calls.HangUp(), 0);
    ASSERT_TRUE(WaitEvent(CM_NOTIFY_RELEASED, 2)) << second->report();
    EXPECT_EQ(second->wait(), 0) << second->report();
}

} // namespace

namespace {

TEST_F(CallManagerPeerTest, ACallThatCannotBeSentLeavesThePhoneFreeToDialAgain) {
    // Accepted by the check ("tel"), but nothing can route it without a proxy.
    const int result = phone.calls.Dial("tel:+15551234");
    // result is only printed on failure; the release and the disconnected line show that the
    // failed call was cleared.
    ASSERT_TRUE(WaitEvent(CM_NOTIFY_RELEASED)) << result;
    EXPECT_TRUE(WaitLine("call disconnected"));
    auto uas = AnswerPhone("uas");
    ASSERT_TRUE(uas);
    // A later dial to a real peer connects, which shows no dialog was left behind.
    ASSERT_EQ(phone.calls.Dial(UriOf(*uas)), 0);
    ASSERT_TRUE(WaitEvent(CM_NOTIFY_CONNECTED)) << uas->report();
    ASSERT_EQ(phone.calls.HangUp(), 0);
    ASSERT_TRUE(WaitEvent(CM_NOTIFY_RELEASED, 2)) << uas->report();
}

} // namespace
