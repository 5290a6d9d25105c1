// The transaction library started on a free loopback port with a recording user callback that acts
// as a user would (frees on TX_DESTROY, answers requests through a hook), pumped by the test's own
// thread; plain UDP sockets play the silent or answering peer.
#pragma once

#include "cx/cx_log.h"
#include "cx/cx_timer.h"
#include "message/sip_req.h"
#include "message/sip_rsp.h"
#include "peers/peer_helper.h"
#include "transaction/sip_tx_lib.h"
#include "transport_fixture.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tx_test {

using Clock = std::chrono::steady_clock;

struct Report {
    SipTx* tx;
    int event;
    int state;  // the transaction's state when it was reported
    int method; // its method
    Clock::time_point at;
};

class TxLibTest : public testing::Test {
  public:
    static TxLibTest*& current() {
        static TxLibTest* t = nullptr;
        return t;
    }

  protected:
    void SetUp() override {
        current() = this;
        cxTimerSetTimeScale(scale());
        port = peers::freePort();
        logPath = logDir.path() / "tx.log";
        SipTxCfg cfg{};
        cfg.callback = &TxLibTest::onEvent;
        cfg.transport.port = static_cast<uint16_t>(port);
        cfg.transport.logSinks = CX_LOG_FILE;
        cfg.transport.logLevel = 1;
        std::snprintf(cfg.transport.logFile, sizeof cfg.transport.logFile, "%s", logPath.c_str());
        std::snprintf(cfg.transport.localAddr, sizeof cfg.transport.localAddr, "127.0.0.1");
        ASSERT_EQ(sipTxLibInit(&cfg), 0);
    }
    void TearDown() override {
        stopDispatcher();
        // Every transaction a test made is gone by its end.
        EXPECT_EQ(sipTxCount(), 0);
        sipTxLibEnd();
        cxTimerSetTimeScale(1.0);
        current() = nullptr;
        for (int fd : sockets)
            close(fd);
    }
    // Time scale of the timer queue for this test (real time: 1).
    virtual double scale() const { return 0.05; }

    // The callback acts as a user: TX_DESTROY frees the transaction, TX_REQ_RECEIVED runs onRequest.
    static void onEvent(SipTx* tx, int event) {
        TxLibTest* t = current();
        t->reports.push_back(Report{tx, event, sipTxGetState(tx), sipTxGetMethod(tx), Clock::now()});
        if (t->hook && t->hook(tx, event)) return;
        if (event == TX_DESTROY) sipTxFree(tx);
        if (event == TX_REQ_RECEIVED && t->onRequest) t->onRequest(tx);
    }

    // Pumps the dispatcher until pred holds or the (unscaled) limit passes.
    template <typename Pred>
    bool pumpUntil(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto until = Clock::now() + limit;
        while (!pred()) {
            if (Clock::now() >= until) return false;
            sipTxEvtDispatch(20);
        }
        return true;
    }
    void pumpFor(std::chrono::milliseconds time) {
        const auto until = Clock::now() + time;
        while (Clock::now() < until)
            sipTxEvtDispatch(10);
    }

    // The dispatcher on a thread of its own, as the call manager runs it; the test then reads what the
    // callback recorded under the stack lock (see locked()).
    void startDispatcher() {
        if (dispatcher.joinable()) return;
        running = true;
        dispatcher = std::thread([this] {
            while (running)
                sipTxEvtDispatch(50);
        });
    }
    void stopDispatcher() {
        if (!dispatcher.joinable()) return;
        running = false;
        sipEvtWake();
        dispatcher.join();
    }
    template <typename F>
    auto locked(F f) {
        CxMutex* lock = sipTxStackLock();
        cxMutexLock(lock);
        auto result = f();
        cxMutexUnlock(lock);
        return result;
    }
    // Waits (with the dispatcher thread running) until pred holds under the stack lock.
    template <typename Pred>
    bool waitUntil(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto until = Clock::now() + limit;
        while (!locked(pred)) {
            if (Clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    int count(int event, SipTx* tx = nullptr) const {
        int n = 0;
        for (const Report& r : reports)
            n += r.event == event && (!tx || r.tx == tx);
        return n;
    }
    const Report* first(int event) const {
        for (const Report& r : reports)
            if (r.event == event) return &r;
        return nullptr;
    }
    std::vector<int> eventsOf(SipTx* tx) const {
        std::vector<int> events;
        for (const Report& r : reports)
            if (r.tx == tx) events.push_back(r.event);
        return events;
    }
    std::string log() const {
        std::ifstream in(logPath);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // A UDP socket on 127.0.0.1 that the test closes at its end.
    int udpPeer(uint16_t* peerPort) {
        int fd = transport_test::rawUdp(peerPort);
        sockets.push_back(fd);
        return fd;
    }

    std::string peerUri(int peerPort, const char* params = "") const {
        return "sip:peer@127.0.0.1:" + std::to_string(peerPort) + params;
    }

    // A request of ours (method, to the peer's port) as the UA library would build it.
    static SipReq* newRequest(const std::string& method, const std::string& uri,
                              const std::string& callId = "c1@test") {
        std::string text = method + " " + uri + " SIP/2.0\r\n" +
                           "From: <sip:dorvex@127.0.0.1>;tag=ours\r\n"
                           "To: <" +
                           uri +
                           ">\r\n"
                           "Call-ID: " +
                           callId +
                           "\r\n"
                           "CSeq: 1 " +
                           method +
                           "\r\n"
                           "Max-Forwards: 70\r\n"
                           "Content-Length: 0\r\n\r\n";
        return sipReqNewFromTxt(text.c_str());
    }

    // A response to a request text, built from its own lines, with a To tag.
    static std::string responseTo(const std::string& requestText, const std::string& statusLine,
                                  const std::string& toTag = "theirs") {
        std::string text = "SIP/2.0 " + statusLine + "\r\n";
        std::istringstream in(requestText);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            auto starts = [&](const char* name) { return line.rfind(name, 0) == 0; };
            if (starts("Via") || starts("From") || starts("Call-ID") || starts("CSeq"))
                text += line + "\r\n";
            else if (starts("To"))
                text += line +
                        (toTag.empty() || line.find("tag=") != std::string::npos ? "" : ";tag=" + toTag) +
                        "\r\n";
        }
        return text + "Content-Length: 0\r\n\r\n";
    }

    // Our response to a received request (the UA library's part).
    static SipRsp* newResponse(SipTx* tx, const std::string& statusLine, const std::string& toTag = "ours") {
        return sipRspNewFromTxt(responseTo(sipReqPrint(sipTxGetOriginalReq(tx)), statusLine, toTag).c_str());
    }

    // Arrival times of datagrams on fd until nothing arrives for quietMs (the texts into *texts).
    static std::vector<Clock::time_point> collect(int fd, int quietMs,
                                                  std::vector<std::string>* texts = nullptr) {
        std::vector<Clock::time_point> at;
        for (;;) {
            std::string got = transport_test::rawRecv(fd, quietMs);
            if (got.empty()) return at;
            at.push_back(Clock::now());
            if (texts) texts->push_back(got);
        }
    }

    int port = 0;
    peers::TempDir logDir;
    std::string logPath;
    std::vector<Report> reports;
    // Runs first for every report; true: the callback does nothing more.
    std::function<bool(SipTx*, int)> hook;
    std::function<void(SipTx*)> onRequest;
    std::vector<int> sockets;
    std::thread dispatcher;
    std::atomic<bool> running{false};
};

// Seconds after the first element, for timeline comparisons.
inline std::vector<double> secondsFrom(const std::vector<Clock::time_point>& at, Clock::time_point origin) {
    std::vector<double> s;
    for (auto t : at)
        s.push_back(std::chrono::duration<double>(t - origin).count());
    return s;
}

// The times (scaled back to protocol seconds) follow the expected timeline: every gap between two
// neighbours within tolerance (each timer is started when the one before it fired, so a loaded
// machine's lateness adds up over a timeline; a gap shows one step's).
inline void expectTimeline(const std::vector<double>& got, const std::vector<double>& expected, double scale,
                           double tolerance) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 1; i < got.size(); ++i)
        EXPECT_NEAR((got[i] - got[i - 1]) / scale, expected[i] - expected[i - 1], tolerance)
            << "transmission " << i;
}

} // namespace tx_test
