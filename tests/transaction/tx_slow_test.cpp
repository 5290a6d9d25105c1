// The client INVITE timeline once in real time: seven transmissions over 31.5 s and timer B at 32 s.
#include "tx_lib_fixture.h"

namespace tx_test {
namespace {

class TxRealTime : public TxLibTest {
  protected:
    double scale() const override { return 1.0; }
};

TEST_F(TxRealTime, ClientInviteUnansweredTimeline) {
    uint16_t peerPort = 0;
    int fd = udpPeer(&peerPort);
    startDispatcher();
    SipTx* tx = locked(
        [&] { return sipTxClientNew(newRequest("INVITE", peerUri(peerPort)), nullptr, nullptr, nullptr); });
    ASSERT_NE(tx, nullptr);
    auto at = collect(fd, 17000);
    ASSERT_FALSE(at.empty());
    expectTimeline(secondsFrom(at, at[0]), {0, 0.5, 1.5, 3.5, 7.5, 15.5, 31.5}, 1.0, 0.05);
    ASSERT_TRUE(waitUntil([&] { return count(TX_DESTROY) == 1; }, std::chrono::seconds(40)));
    double timedOut =
        locked([&] { return std::chrono::duration<double>(first(TX_TIMER_B)->at - at[0]).count(); });
    EXPECT_NEAR(timedOut, 32.0, 0.05);
    EXPECT_EQ(locked([&] { return eventsOf(tx); }), (std::vector<int>{TX_TIMER_B, TX_DESTROY}));
}

} // namespace
} // namespace tx_test
