// The call manager without a peer: the status line of every call state for a dialog that is not the
// current call, commands refused without a call, and start and stop.
#include "app/stack_hold.h"
#include "call_test_support.h"
#include "peers/peer_helper.h"
#include "sdp/sdp_text.h"
#include "transaction/sip_tx_lib.h"
#include "ua/ua_dlg.h"
#include "ua/ua_dlg_tx.h"
#include "ua/ua_mgr.h"
#include "ua/ua_msg.h"
#include "ua/ua_sdp.h"
#include "ua/ua_user.h"

#include <gtest/gtest.h>

namespace {

// Each test starts the phone in SetUp and stops it in TearDown; the media side must be ready
// before the start.
class CallManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(phone.mediaReady);
        ASSERT_EQ(phone.Start(), 0);
    }
    void TearDown() override { EXPECT_EQ(phone.calls.Stop(), 0); }

    // Reports state for a dialog of a manager of the test's own (never the current call) and returns
    // the status lines written.
    std::vector<std::string> Report(int kind, int state) {
        // The lines are cleared first, so only the lines of this one event are returned.
        phone.status.lines.Clear();
        // The stack lock is held through the build, the event and the frees.
        StackHold hold(sipTxStackLock());
        UaMgr* mgr = uaMgrNew();
        UaUser* user = uaUserNew();
        uaUserSetName(user, "other");
        uaMgrSetUser(mgr, user);
        // A dialog of a fresh manager with user "other" is never the phone's current call.
        UaDlg* dlg = uaDlgNew(mgr);
        uaDlgSetState(dlg, state);
        UaMsg* message = uaMsgNew(dlg, kind, 1, nullptr);
        phone.calls.OnUaEvent(kind, message);
        // Freed in the reverse order of creation: message, dialog, manager.
        uaMsgFree(message);
        uaDlgFree(dlg);
        uaMgrFree(mgr);
        return phone.status.lines.Items();
    }

    // The phone is built on a free port.
    TestPhone phone{peers::freePort()};
};

TEST_F(CallManagerTest, EveryCallStateWritesItsLineAndTouchesNothingOfAnotherDialog) {
    using Lines = std::vector<std::string>;
    const struct {
        int state;
        Lines lines;
    } rows[] = {
        {UA_STATE_IDLE, {"idle state"}},
        {UA_STATE_DIALING, {"dialing state"}},
        {UA_STATE_PROCEEDING, {"proceeding state"}},
        {UA_STATE_ALERTING, {"peer is alerting..."}},
        {UA_STATE_BUSY, {"peer is busy"}},
        {UA_STATE_REJECTED, {"call rejceted"}},
        {UA_STATE_CANCEL, {"cancel state"}},
        {UA_STATE_CONNECTED, {"call connected"}},
        {UA_STATE_DISCONNECTED, {}},
        {UA_STATE_ACCEPTED, {"incoming call accepted"}},
        {UA_STATE_REGISTERING, {"Now registering"}},
        {UA_STATE_NEED_AUTH, {"Need authentication"}},
        // A dialog without a registration response: the Contact line says so.
        {UA_STATE_REGISTERED, {"Registration done", "No Contact URLs"}},
        {UA_STATE_REG_FAILED, {"Registration fail"}},
        {12, {"WARNING! Unknown State"}},
    };
    // Each state gives its own lines. Disconnected writes nothing for another dialog, registered
    // adds "No Contact URLs", and 12, none of the named states, gives the warning.
    for (const auto& row : rows)
        EXPECT_EQ(Report(UA_MSG_CALL_STATE, row.state), row.lines) << row.state;
    // None of these states touch the window or the recorder, because the dialog is not the current
    // call.
    EXPECT_TRUE(phone.window.events.Items().empty());
    EXPECT_TRUE(phone.recorder.ops.Items().empty());
}

TEST_F(CallManagerTest, ReInviteMessagesAreIgnored) {
    // A re-INVITE writes nothing, whether the dialog is connected or incoming.
    EXPECT_TRUE(Report(UA_MSG_REINVITE, UA_STATE_CONNECTED).empty());
    EXPECT_TRUE(Report(UA_MSG_REINVITE, UA_STATE_INCOMING).empty());
    EXPECT_TRUE(phone.window.events.Items().empty());
}

TEST_F(CallManagerTest, CommandsWithoutACallAreRefusedWithTheirLines) {
    const struct {
        // A pointer to member lets one loop call each command on the same manager.
        int (CallManager::*command)();
        const char* line; // or null: refused without a line
    } rows[] = {
        {&CallManager::Cancel, "Can't cancel call! There has no ongoing dialog!"},
        {&CallManager::Disconnect, "Can't disconnect call! There has no ongoing dialog!"},
        {&CallManager::Answer, "Can't answer call! There has no ongoing dialog!"},
        {&CallManager::Reject, "Can't reject call! There has no ongoing dialog!"},
        {&CallManager::HangUp, nullptr},
    };
    for (const auto& row : rows) {
        phone.status.lines.Clear();
        // Without a call every command returns -1; HangUp is refused without writing a line.
        EXPECT_EQ((phone.calls.*row.command)(), -1);
        EXPECT_EQ(phone.status.lines.Items(),
                  row.line ? std::vector<std::string>{row.line} : std::vector<std::string>{});
    }
    EXPECT_FALSE(phone.calls.IsRinging());
    EXPECT_TRUE(phone.window.events.Items().empty());
}

TEST_F(CallManagerTest, DialRefusesABadUriWithABoxAndALine) {
    phone.status.lines.Clear();
    // A bad URI posts the box and also writes a status line; the empty URI posts its own box.
    EXPECT_EQ(phone.calls.Dial("http://example.com/"), -1);
    EXPECT_EQ(phone.boxes.boxes.Items(), std::vector<std::string>{"Please input Correct Request URI!"});
    EXPECT_EQ(phone.status.lines.Items(), std::vector<std::string>{"Reguest URI illegal!"});
    EXPECT_EQ(phone.calls.Dial(""), -1);
    EXPECT_EQ(phone.boxes.boxes.Count("Request URI Empty!!"), 1u);
    EXPECT_TRUE(phone.recorder.ops.Items().empty());
}

TEST_F(CallManagerTest, ADialTheUserAgentRefusesLeavesNoCallBehind) {
    // Without a local address (a host name that did not resolve) no offer can be made.
    ASSERT_EQ(phone.calls.Stop(), 0);
    phone.settings.Local_IP = "";
    ASSERT_EQ(phone.Start(), 0);
    phone.window.events.Clear();
    phone.status.lines.Clear();
    // The dial fails, yet the release is posted and the disconnected line written.
    EXPECT_NE(phone.calls.Dial("sip:bob@127.0.0.1:5999"), 0);
    EXPECT_EQ(phone.window.events.Items(), std::vector<CallEvent>{CM_NOTIFY_RELEASED});
    EXPECT_TRUE(phone.status.lines.WaitFor("call disconnected"));
    // The next dial is tried again rather than refused for a call that does not exist.
    EXPECT_NE(phone.calls.Dial("sip:bob@127.0.0.1:5999"), -1);
    EXPECT_EQ(phone.status.lines.Count("Can't make another call! There is alreay an existing dialog!"), 0u);
}

TEST_F(CallManagerTest, StartsOnceAndStopsAndStartsAgain) {
    // Each start writes the reset line.
    EXPECT_TRUE(phone.status.lines.WaitFor("[CallManager] Call Manager reset"));
    // A second Start while running returns -1.
    EXPECT_EQ(phone.Start(), -1); // already running
    EXPECT_EQ(phone.calls.Stop(), 0);
    EXPECT_FALSE(phone.calls.Running());
    // Stopped: every command is refused.
    EXPECT_EQ(phone.calls.Register(), -1);
    EXPECT_EQ(phone.calls.Dial("sip:bob@127.0.0.1"), -1);
    // The release on stop tells the window even without a call.
    EXPECT_EQ(phone.window.events.Count(CM_NOTIFY_RELEASED), 1u);
    ASSERT_EQ(phone.Start(), 0);
    // The restart writes a second reset line.
    EXPECT_TRUE(phone.status.lines.WaitFor("[CallManager] Call Manager reset", 2));
    EXPECT_TRUE(phone.calls.Running());
}

// A peer's answer: audio on port 40000 of 127.0.0.1 with the given payload types.
SdpSess* answer(const std::string& payloads) {
    // One audio line on port 40000 carries the payload list, with the connection on 127.0.0.1.
    const std::string text = "v=0\r\no=peer 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                             "m=audio 40000 RTP/AVP " +
                             payloads + "\r\n";
    // The caller frees the result with uaSDPFree.
    return sdpSessNewFromText(text.c_str());
}

TEST_F(CallManagerTest, MediaStartsWithThePeersFirstCodecThatThePhonePlays) {
    const struct {
        const char* payloads;
        const char* line;
        int codec; // or -1: no media
    } rows[] = {
        {"0 8", "Select G.711 u-Law codec", 0},
        {"8 0", "Select G.711 a-Law codec", 8},
        {"3 18 0", "Select G.729 codec", 24},
        {"4 3", "No common codec, fail to start media", -1},
    };
    for (const auto& row : rows) {
        phone.status.lines.Clear();
        phone.recorder.ops.Clear();
        phone.window.events.Clear();
        SdpSess* remote = answer(row.payloads);
        ASSERT_NE(remote, nullptr);
        StackHold hold(sipTxStackLock());
        // The first payload type in the peer's order that the phone plays wins: "8 0" picks a-law,
        // and "3 18 0" picks G.729 ahead of u-law.
        EXPECT_EQ(phone.calls.StartMedia(remote), row.codec < 0 ? -1 : 0) << row.payloads;
        // The choice comes first; the media manager's own lines follow.
        const auto lines = phone.status.lines.Items();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), row.line);
        if (row.codec < 0) {
            EXPECT_EQ(lines.size(), 1u);
            EXPECT_TRUE(phone.recorder.ops.Items().empty());
            EXPECT_TRUE(phone.window.events.Items().empty());
        } else {
            const std::string codec = std::to_string(row.codec);
            // Starting media stops the sound, sets the codec, opens RTP and starts audio, in that
            // order.
            const std::vector<std::string> ops = {"StopSound", "SetCodec " + codec, "OpenRtp " + codec,
                                                  "StartAudio " + codec};
            EXPECT_EQ(phone.recorder.ops.Items(), ops);
            EXPECT_EQ(phone.window.events.Items(), std::vector<CallEvent>{CM_NOTIFY_CONNECTED});
            EXPECT_TRUE(phone.media.active);
            // ReleaseCall ends the media, so the next row starts without a call.
            phone.calls.ReleaseCall();
            EXPECT_FALSE(phone.media.active);
        }
        uaSDPFree(remote);
    }
}

TEST_F(CallManagerTest, ASecondMediaStartChangesNothingAndTheCallTimerStartsAtZero) {
    SdpSess* remote = answer("0");
    StackHold hold(sipTxStackLock());
    // A tick before any media, to show the start resets it.
    phone.calls.TickCallTimer();
    ASSERT_EQ(phone.calls.StartMedia(remote), 0);
    // StartMedia resets the timer, so the next tick reads 00:00:01 whatever ticked before.
    EXPECT_EQ(phone.calls.TickCallTimer(), "00:00:01");
    EXPECT_EQ(phone.calls.TickCallTimer(), "00:00:02");
    const auto ops = phone.recorder.ops.Items();
    // A second start while media is active returns -1 and adds no recorder op or window event.
    EXPECT_EQ(phone.calls.StartMedia(remote), -1);
    EXPECT_EQ(phone.recorder.ops.Items(), ops);
    EXPECT_EQ(phone.window.events.Count(CM_NOTIFY_CONNECTED), 1u);
    // The timer keeps counting from where it was.
    EXPECT_EQ(phone.calls.TickCallTimer(), "00:00:03");
    // A null session is refused with -1.
    EXPECT_EQ(phone.calls.StartMedia(nullptr), -1);
    phone.calls.ReleaseCall();
    uaSDPFree(remote);
}

TEST_F(CallManagerTest, ATraceFileOfTheRunIsWritten) {
    EXPECT_EQ(phone.calls.Stop(), 0);
    // After the stop, the trace file of the run holds text.
    EXPECT_FALSE(readWholeFile(phone.TracePath()).empty());
}

} // namespace
