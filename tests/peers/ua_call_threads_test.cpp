// Commands issued from the test's thread while a worker thread runs the library's event pump, as the
// phone's window thread and call-manager worker do.
#include "ua_call_fixture.h"

#include <atomic>
#include <condition_variable>
#include <thread>

namespace ua_peer {
namespace {

class UaCallThreadsTest : public UaCallTest {
  protected:
    void SetUp() override {
        UaCallTest::SetUp();
        onMessage_ = [this](int, UaMsg*) {
            std::lock_guard<std::mutex> hold(wakeLock_);
            wake_.notify_all();
        };
        worker_ = std::thread([this] {
            while (running_)
                uaEvtDispatch(100);
        });
    }
    void TearDown() override {
        running_ = false;
        worker_.join();
        UaCallTest::TearDown();
    }

    // Waits (woken by every application event) until done() holds.
    template <class Done>
    bool waitUntil(Done done) {
        std::unique_lock<std::mutex> hold(wakeLock_);
        return wake_.wait_for(hold, std::chrono::seconds(10), done);
    }
    bool waitFor(int state) {
        return waitUntil([&] { return reported(state); });
    }

    std::atomic<bool> running_{true};
    std::thread worker_;
    std::mutex wakeLock_;
    std::condition_variable wake_;
};

TEST_F(UaCallThreadsTest, OutgoingAndIncomingCallsDrivenFromAnotherThread) {
    auto uas = sippServer(scenario("ua_uas_answer.xml"));
    ASSERT_NE(uas, nullptr);
    UaDlg* outgoing = dial(uriOf(*uas));
    ASSERT_TRUE(waitFor(UA_STATE_CONNECTED)) << uas->report();
    {
        UaLock lock;
        ASSERT_EQ(uaDlgDisconnect(outgoing), 0);
    }
    ASSERT_TRUE(waitFor(UA_STATE_DISCONNECTED));
    EXPECT_EQ(uas->wait(std::chrono::seconds(10)), 0) << uas->report();

    clearEvents();
    // Answered from this thread, the 200 may replace the 180 still queued: the 180 may not come.
    auto uac = callFromSipp(scenario(
        "ua_uac_call.xml", {{"REINVITE", "0"}, {"REINVITE_PAUSE", "0"}, {"RINGING_OPTIONAL", "true"}}));
    ASSERT_NE(uac, nullptr);
    ASSERT_TRUE(waitFor(UA_STATE_INCOMING)) << uac->report();
    UaDlg* incoming = dialogIn(UA_STATE_INCOMING);
    {
        UaLock lock;
        SdpSess* sdp = localSdp("0");
        ASSERT_EQ(uaDlgAnswer(incoming, UA_ACCEPT_CALL, 200, sdp), 0);
        uaSDPFree(sdp);
    }
    EXPECT_EQ(uac->wait(std::chrono::seconds(10)), 0) << uac->report();
    EXPECT_TRUE(waitUntil([&] { return states(incoming).back() == UA_STATE_DISCONNECTED; }));
    EXPECT_EQ(states(incoming), (std::vector<int>{UA_STATE_INCOMING, UA_STATE_ACCEPTED, UA_STATE_CONNECTED,
                                                  UA_STATE_DISCONNECTED}));

    // A failure found while this thread's command runs is reported by the dispatching thread.
    clearEvents();
    dial("sip:bob@127.0.0.1:5999;transport=sctp");
    EXPECT_TRUE(waitFor(UA_STATE_DISCONNECTED));
    EXPECT_EQ(states(), (std::vector<int>{UA_STATE_DIALING, UA_STATE_DISCONNECTED}));
}

} // namespace
} // namespace ua_peer
