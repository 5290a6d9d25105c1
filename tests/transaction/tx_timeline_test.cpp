// Retransmission timelines counted on the wire: a plain UDP socket plays the silent (or late) peer
// while the dispatcher runs on its own thread, as in the phone. The timer queue runs at a time scale;
// times are compared in protocol seconds.
#include "tx_lib_fixture.h"

namespace tx_test {
namespace {

constexpr double kScale = 0.2;
constexpr double kTolerance = 0.25; // protocol seconds per step (50 ms on the wire at this scale)

class TxTimelineTest : public TxLibTest {
  protected:
    double scale() const override { return kScale; }

    double reportedAt(int event, Clock::time_point origin) {
        return locked([&] {
            const Report* r = first(event);
            return r ? std::chrono::duration<double>(r->at - origin).count() / kScale : -1.0;
        });
    }

    // Starts a client transaction for method towards a silent peer and returns the arrival times.
    std::vector<Clock::time_point> unanswered(const char* method, SipTx** tx,
                                              std::vector<std::string>* texts) {
        uint16_t peerPort = 0;
        int fd = udpPeer(&peerPort);
        startDispatcher();
        *tx = locked(
            [&] { return sipTxClientNew(newRequest(method, peerUri(peerPort)), nullptr, nullptr, nullptr); });
        return collect(fd, 4000, texts);
    }

    // A server non-INVITE transaction answered 200: it waits 32 s (timer J) in COMPLETED.
    void pendingWaitTimer() {
        uint16_t peerPort = 0;
        int fd = udpPeer(&peerPort);
        onRequest = [](SipTx* tx) { sipTxSendRsp(tx, newResponse(tx, "200 OK")); };
        startDispatcher();
        std::string options = "OPTIONS sip:dorvex@127.0.0.1 SIP/2.0\r\n"
                              "Via: SIP/2.0/UDP 127.0.0.1:" +
                              std::to_string(peerPort) +
                              ";branch=z9hG4bK-wait\r\n"
                              "From: <sip:peer@127.0.0.1>;tag=w\r\nTo: <sip:dorvex@127.0.0.1>\r\n"
                              "Call-ID: wait@test\r\nCSeq: 1 OPTIONS\r\nContent-Length: 0\r\n\r\n";
        ASSERT_TRUE(transport_test::rawSendTo(fd, options, port));
        ASSERT_NE(transport_test::rawRecv(fd).find("200 OK"), std::string::npos);
        ASSERT_TRUE(waitUntil([&] { return count(TX_REQ_RECEIVED) == 1; }));
    }
};

TEST_F(TxTimelineTest, ClientNonInviteUnansweredSendsElevenTimesThenTimerF) {
    SipTx* tx = nullptr;
    std::vector<std::string> texts;
    auto at = unanswered("OPTIONS", &tx, &texts);
    ASSERT_NE(tx, nullptr);
    ASSERT_FALSE(at.empty());
    expectTimeline(secondsFrom(at, at[0]), {0, 0.5, 1.5, 3.5, 7.5, 11.5, 15.5, 19.5, 23.5, 27.5, 31.5},
                   kScale, kTolerance);
    for (const std::string& t : texts)
        EXPECT_EQ(t, texts[0]); // the very same request, branch included
    ASSERT_TRUE(waitUntil([&] { return count(TX_DESTROY) == 1; }));
    EXPECT_NEAR(reportedAt(TX_TIMER_F, at.back()), 0.5, kTolerance); // 32 s after the first

    EXPECT_EQ(locked([&] { return eventsOf(tx); }), (std::vector<int>{TX_TIMER_F, TX_DESTROY}));
}

class TxInviteTimelineTest : public TxTimelineTest, public testing::WithParamInterface<bool> {};

// With another transaction's 32 s wait pending, the INVITE's shorter timers still fire on time.
TEST_P(TxInviteTimelineTest, ClientInviteUnansweredSendsSevenTimesThenTimerB) {
    if (GetParam()) pendingWaitTimer();
    SipTx* tx = nullptr;
    auto at = unanswered("INVITE", &tx, nullptr);
    ASSERT_NE(tx, nullptr);
    ASSERT_FALSE(at.empty());
    expectTimeline(secondsFrom(at, at[0]), {0, 0.5, 1.5, 3.5, 7.5, 15.5, 31.5}, kScale, kTolerance);
    ASSERT_TRUE(waitUntil([&] { return count(TX_DESTROY, tx) == 1; }));
    EXPECT_NEAR(reportedAt(TX_TIMER_B, at.back()), 0.5, kTolerance);
    EXPECT_EQ(locked([&] { return eventsOf(tx); }), (std::vector<int>{TX_TIMER_B, TX_DESTROY}));
    std::string text = log();
    for (int n = 2; n <= 7; ++n)
        EXPECT_NE(text.find("*** [Client_Invite_SM] " + std::to_string(n) + "th re-transmit\n"),
                  std::string::npos)
            << n;
    EXPECT_EQ(text.find("8th re-transmit"), std::string::npos);
    if (GetParam()) {
        ASSERT_TRUE(waitUntil([&] { return count(TX_DESTROY) == 2; }));
    }
}

INSTANTIATE_TEST_SUITE_P(WaitTimerPending, TxInviteTimelineTest, testing::Bool());

// A server INVITE answered 486 and never ACKed: the 486 goes out eleven times, then timer H.
TEST_F(TxTimelineTest, ServerInviteFinalNeverAckedIsSentElevenTimesThenTimerH) {
    uint16_t peerPort = 0;
    int fd = udpPeer(&peerPort);
    onRequest = [](SipTx* tx) { sipTxSendRsp(tx, newResponse(tx, "486 Busy Here")); };
    startDispatcher();
    std::string invite = "INVITE sip:dorvex@127.0.0.1 SIP/2.0\r\n"
                         "Via: SIP/2.0/UDP 127.0.0.1:" +
                         std::to_string(peerPort) +
                         ";branch=z9hG4bK-486\r\n"
                         "From: <sip:peer@127.0.0.1>;tag=p\r\nTo: <sip:dorvex@127.0.0.1>\r\n"
                         "Call-ID: busy@test\r\nCSeq: 7 INVITE\r\nContent-Length: 0\r\n\r\n";
    ASSERT_TRUE(transport_test::rawSendTo(fd, invite, port));
    std::vector<std::string> texts;
    auto at = collect(fd, 4000, &texts);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_NE(texts[0].find("SIP/2.0 100 Trying"), std::string::npos);
    EXPECT_NE(texts[0].find("CSeq:7 INVITE"), std::string::npos);
    at.erase(at.begin());
    texts.erase(texts.begin());
    for (const std::string& t : texts)
        EXPECT_NE(t.find("SIP/2.0 486"), std::string::npos);
    expectTimeline(secondsFrom(at, at[0]), {0, 0.5, 1.5, 3.5, 7.5, 11.5, 15.5, 19.5, 23.5, 27.5, 31.5},
                   kScale, kTolerance);
    ASSERT_TRUE(waitUntil([&] { return count(TX_DESTROY) == 1; }));
    EXPECT_NEAR(reportedAt(TX_TIMER_H, at.back()), 0.5, kTolerance);
    SipTx* tx = locked([&] { return first(TX_REQ_RECEIVED)->tx; });
    EXPECT_EQ(locked([&] { return eventsOf(tx); }),
              (std::vector<int>{TX_REQ_RECEIVED, TX_TIMER_H, TX_DESTROY}));
}

// A 200 is retransmitted until the ACK; the ACK confirms and timer I ends the transaction 5 s later.
TEST_F(TxTimelineTest, ServerInvite200IsRetransmittedUntilTheAckThenTimerI) {
    uint16_t peerPort = 0;
    int fd = udpPeer(&peerPort);
    onRequest = [](SipTx* tx) { sipTxSendRsp(tx, newResponse(tx, "200 OK", "ok1")); };
    startDispatcher();
    const std::string common = "From: <sip:peer@127.0.0.1>;tag=p\r\n"
                               "Call-ID: answered@test\r\n";
    const std::string via = "Via: SIP/2.0/UDP 127.0.0.1:" + std::to_string(peerPort);
    ASSERT_TRUE(transport_test::rawSendTo(
        fd,
        "INVITE sip:dorvex@127.0.0.1 SIP/2.0\r\n" + via + ";branch=z9hG4bK-inv\r\n" + common +
            "To: <sip:dorvex@127.0.0.1>\r\nCSeq: 1 INVITE\r\nContent-Length: 0\r\n\r\n",
        port));
    std::vector<std::string> texts;
    std::vector<Clock::time_point> at;
    while (texts.size() < 4) { // 100, then the 200 at 0, 0.5 and 1.5
        std::string got = transport_test::rawRecv(fd, 3000);
        ASSERT_FALSE(got.empty());
        texts.push_back(got);
        at.push_back(Clock::now());
    }
    for (size_t i = 1; i < texts.size(); ++i)
        EXPECT_NE(texts[i].find("SIP/2.0 200"), std::string::npos);
    expectTimeline(secondsFrom({at[1], at[2], at[3]}, at[1]), {0, 0.5, 1.5}, kScale, kTolerance);
    EXPECT_EQ(locked([&] { return count(TX_2XX); }), 1);
    // The ACK for a 2xx is a transaction of its own (new branch); it finds the INVITE by the To tag.
    ASSERT_TRUE(transport_test::rawSendTo(
        fd,
        "ACK sip:dorvex@127.0.0.1 SIP/2.0\r\n" + via + ";branch=z9hG4bK-ack\r\n" + common +
            "To: <sip:dorvex@127.0.0.1>;tag=ok1\r\nCSeq: 1 ACK\r\nContent-Length: 0\r\n\r\n",
        port));
    ASSERT_TRUE(waitUntil([&] { return count(TX_ACK_RECEIVED) == 1; }));
    const auto acked = Clock::now();
    EXPECT_EQ(locked([&] { return first(TX_ACK_RECEIVED)->state; }), TX_STATE_COMPLETED);
    SipTx* tx = locked([&] { return first(TX_ACK_RECEIVED)->tx; });
    EXPECT_EQ(locked([&] { return sipTxGetState(tx); }), TX_STATE_CONFIRMED);
    EXPECT_TRUE(collect(fd, 1500).empty()); // no 200 after the ACK
    ASSERT_TRUE(waitUntil([&] { return count(TX_DESTROY) == 1; }));
    EXPECT_NEAR(reportedAt(TX_DESTROY, acked), 5.0, 0.5);
    EXPECT_EQ(locked([&] { return eventsOf(tx); }),
              (std::vector<int>{TX_REQ_RECEIVED, TX_2XX, TX_ACK_RECEIVED, TX_DESTROY}));
}

// Client non-INVITE: E keeps running after a 100; the 200 stops it and K ends the transaction 5 s later.
TEST_F(TxTimelineTest, ClientNonInviteKeepsRetransmittingAfter100AndWaitsTimerKAfter200) {
    uint16_t peerPort = 0;
    int fd = udpPeer(&peerPort);
    startDispatcher();
    SipTx* tx = locked(
        [&] { return sipTxClientNew(newRequest("OPTIONS", peerUri(peerPort)), nullptr, nullptr, nullptr); });
    ASSERT_NE(tx, nullptr);
    std::string request = transport_test::rawRecv(fd);
    ASSERT_FALSE(request.empty());
    ASSERT_TRUE(transport_test::rawSendTo(fd, responseTo(request, "100 Trying", ""), port));
    ASSERT_TRUE(waitUntil([&] { return sipTxGetState(tx) == TX_STATE_PROCEEDING; }));
    EXPECT_EQ(transport_test::rawRecv(fd), request); // retransmitted in PROCEEDING
    ASSERT_TRUE(transport_test::rawSendTo(fd, responseTo(request, "200 OK"), port));
    ASSERT_TRUE(waitUntil([&] { return sipTxGetState(tx) == TX_STATE_COMPLETED; }));
    const auto completed = Clock::now();
    // A retransmitted 200 in COMPLETED is dropped without a report.
    ASSERT_TRUE(transport_test::rawSendTo(fd, responseTo(request, "200 OK"), port));
    EXPECT_TRUE(collect(fd, 1500).empty()); // E and F stopped
    ASSERT_TRUE(waitUntil([&] { return count(TX_DESTROY) == 1; }));
    EXPECT_NEAR(reportedAt(TX_DESTROY, completed), 5.0, 0.5);
    EXPECT_EQ(locked([&] { return eventsOf(tx); }),
              (std::vector<int>{TX_RSP_RECEIVED, TX_RSP_RECEIVED, TX_DESTROY}));
}

} // namespace
} // namespace tx_test
