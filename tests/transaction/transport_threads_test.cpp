// The dispatcher on a thread of its own under a stack lock, while another thread opens connections
// and sends through them and through the UDP endpoint, as a transaction started by the user does.
#include "cx/cx_mutex.h"
#include "peers/peer_helper.h"
#include "transaction/tcp_conn_table.h"
#include "transport_fixture.h"

#include <atomic>
#include <thread>

namespace transport_test {
namespace {

class TransportThreadsTest : public TransportTest {
  protected:
    void SetUp() override {
        TransportTest::SetUp();
        lock = cxMutexNew(CX_MUTEX_LOCAL, 0);
        start(peers::freePort());
        sipEvtSetLock(lock);
        dispatcher = std::thread([this] {
            while (running)
                sipEvtDispatch(-1);
        });
    }
    void TearDown() override {
        running = false;
        sipEvtWake();
        dispatcher.join();
        TransportTest::TearDown();
        cxMutexFree(lock);
    }
    // Waits, taking the stack lock for every look, until pred holds.
    template <typename Pred>
    bool waitLocked(Pred pred) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            cxMutexLock(lock);
            bool done = pred();
            cxMutexUnlock(lock);
            if (done) return true;
            std::this_thread::yield();
        }
        return false;
    }

    CxMutex* lock = nullptr;
    std::atomic<bool> running{true};
    std::thread dispatcher;
};

TEST_F(TransportThreadsTest, SendsFromAnotherThreadReachTheDispatcher) {
    constexpr int kEach = 20;
    cxMutexLock(lock);
    TcpConn* entry = tcpConnGetOutgoing(htonl(INADDR_LOOPBACK), static_cast<uint16_t>(port_));
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->conn, nullptr);
    cxMutexUnlock(lock);

    std::thread sender([&] {
        for (int i = 0; i < kEach; ++i) {
            cxMutexLock(lock);
            const std::string text = request("MESSAGE", std::to_string(i));
            sipTCPSendTxt(entry->conn, text.c_str());
            sipUDPSendTxt(endpoint, text.c_str(), "127.0.0.1", static_cast<uint16_t>(port_));
            cxMutexUnlock(lock);
        }
    });
    sender.join();
    EXPECT_TRUE(waitLocked([&] {
        return recorder.count(SIP_TCP_MESSAGE, true) == kEach &&
               recorder.count(SIP_UDP_MESSAGE, false) == kEach;
    }));

    cxMutexLock(lock);
    tcpConnRelease(entry);
    cxMutexUnlock(lock);
    EXPECT_TRUE(waitLocked([&] { return recorder.count(SIP_TCP_SERVER_CLOSED, true) == 1; }));
}

} // namespace
} // namespace transport_test
