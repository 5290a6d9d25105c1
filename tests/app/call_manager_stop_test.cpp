// Stop returns at once whatever the call does: ringing, up, or hung up with the BYE never answered.
// The worker, the sound threads and the RTP reader all run while it stops.
#include "call_peer_fixture.h"
#include "sipp_scenarios.h"

#include <chrono>

namespace {

// Far below the transaction time-outs (32 s) a stop must not wait for.
constexpr auto kPrompt = 5s;

std::chrono::steady_clock::duration TimeStop(CallManager& calls) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(calls.Stop(), 0);
    return std::chrono::steady_clock::now() - start;
}

TEST_F(CallManagerPeerTest, StopWhileACallRings) {
    auto uac = CallPhone(scenarios::callRefused("0", 486));
    ASSERT_TRUE(uac);
    ASSERT_TRUE(WaitEvent(CM_NOTIFY_RINGING)) << uac->report();
    EXPECT_LT(TimeStop(phone.calls), kPrompt);
    EXPECT_TRUE(WaitEvent(CM_NOTIFY_RELEASED));
    EXPECT_FALSE(phone.calls.IsRinging());
}

TEST_F(CallManagerPeerTest, StopWhileACallIsUp) {
    auto uas = AnswerPhone("uas");
    ASSERT_TRUE(uas);
    ASSERT_EQ(phone.calls.Dial(UriOf(*uas)), 0);
    ASSERT_TRUE(WaitEvent(CM_NOTIFY_CONNECTED)) << uas->report();
    EXPECT_LT(TimeStop(phone.calls), kPrompt);
    EXPECT_TRUE(WaitEvent(CM_NOTIFY_RELEASED));
    EXPECT_FALSE(phone.media.active);
    EXPECT_EQ(phone.recorder.ops.Items().back(), "StopMedia");
}

TEST_F(CallManagerPeerTest, StopWhileTheByeIsUnanswered) {
    auto uas = AnswerPhone(scenarios::byeNeverAnswered());
    ASSERT_TRUE(uas);
    ASSERT_EQ(phone.calls.Dial(UriOf(*uas)), 0);
    ASSERT_TRUE(WaitEvent(CM_NOTIFY_CONNECTED)) << uas->report();
    ASSERT_EQ(phone.calls.HangUp(), 0);
    // sipp ends once the BYE has arrived; the phone's BYE transaction waits for an answer.
    EXPECT_EQ(uas->wait(), 0) << uas->report();
    EXPECT_EQ(phone.window.events.Count(CM_NOTIFY_RELEASED), 0u);
    EXPECT_LT(TimeStop(phone.calls), kPrompt);
    EXPECT_TRUE(WaitEvent(CM_NOTIFY_RELEASED));
    // The phone starts again on the same port.
    ASSERT_EQ(phone.Start(), 0);
    EXPECT_TRUE(phone.calls.Running());
}

} // namespace
