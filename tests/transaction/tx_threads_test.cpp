// Several threads at once, as in the phone: the dispatcher (received messages, expired timers, queued
// responses), an application thread that starts client transactions and queues responses for the
// server transactions the dispatcher reported, and a peer thread that answers some of our requests,
// ignores others (so their timers fire) and sends requests of its own.
#include "tx_lib_fixture.h"

#include <deque>
#include <poll.h>

namespace tx_test {
namespace {

class TxThreads : public TxLibTest {
  protected:
    double scale() const override { return 0.02; }
};

TEST_F(TxThreads, ResponsesTimersAndNewTransactionsFromSeveralThreads) {
    constexpr int kRounds = 60;
    uint16_t peerPort = 0;
    int fd = udpPeer(&peerPort);
    std::deque<SipTx*> toAnswer; // under the stack lock
    int served = 0;
    onRequest = [&](SipTx* tx) {
        toAnswer.push_back(tx);
        ++served;
    };
    hook = [&](SipTx* tx, int event) {
        // A transaction that ends before the application answered it is forgotten with it.
        if (event == TX_DESTROY)
            for (auto& t : toAnswer)
                if (t == tx) t = nullptr;
        return false;
    };
    startDispatcher();

    std::atomic<bool> stop{false};
    std::atomic<int> peerSent{0};
    std::thread peer([&] {
        while (!stop) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 2) > 0) {
                std::string got = transport_test::rawRecv(fd, 100);
                // Every third of our transactions stays unanswered (its timers run out); INVITEs are refused.
                size_t at = got.find("Call-ID:app");
                bool silent = at == std::string::npos || std::stoi(got.substr(at + 11)) % 3 == 0;
                if (!silent && got.rfind("SIP/2.0", 0) != 0 && got.rfind("ACK", 0) != 0)
                    transport_test::rawSendTo(
                        fd, responseTo(got, got.rfind("INVITE", 0) == 0 ? "486 Busy" : "200 OK"), port);
            }
            if (peerSent < kRounds / 2) {
                std::string id = std::to_string(peerSent.load());
                std::string options = "OPTIONS sip:dorvex@127.0.0.1 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" +
                                      std::to_string(peerPort) + ";branch=z9hG4bK-p" + id +
                                      "\r\nFrom: <sip:peer@127.0.0.1>;tag=p\r\nTo: <sip:dorvex@127.0.0.1>\r\n"
                                      "Call-ID: peer" +
                                      id + "@test\r\nCSeq: 1 OPTIONS\r\nContent-Length: 0\r\n\r\n";
                transport_test::rawSendTo(fd, options, port);
                ++peerSent;
            }
        }
    });

    std::thread app([&] {
        for (int i = 0; i < kRounds; ++i) {
            const char* method = i % 4 == 0 ? "INVITE" : "OPTIONS";
            sipTxClientNew(newRequest(method, peerUri(peerPort), "app" + std::to_string(i)), nullptr, nullptr,
                           nullptr);
            locked([&] {
                while (!toAnswer.empty()) {
                    if (SipTx* tx = toAnswer.front()) sipTxSendRsp(tx, newResponse(tx, "200 OK"));
                    toAnswer.pop_front();
                }
                return 0;
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    app.join();
    // What is still unanswered is answered now; then every transaction runs out.
    ASSERT_TRUE(waitUntil([&] {
        while (!toAnswer.empty()) {
            if (SipTx* tx = toAnswer.front()) sipTxSendRsp(tx, newResponse(tx, "200 OK"));
            toAnswer.pop_front();
        }
        return served == kRounds / 2 && sipTxCount() == 0;
    }));
    stop = true;
    peer.join();
    EXPECT_GT(locked([&] { return count(TX_TIMER_F) + count(TX_TIMER_B); }), 0);
    EXPECT_GT(locked([&] { return count(TX_RSP_RECEIVED); }), 0);
}

} // namespace
} // namespace tx_test
