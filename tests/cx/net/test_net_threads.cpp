// The dispatcher and the timer queue with several threads at once (run under ThreadSanitizer).
#include "cx/cx_timer.h"
#include "net_test_support.h"
#include "timer_recorder.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using net_test::DispatcherThread;
using net_test::loopbackUdp;
using net_test::poke;
using net_test::TimerRecorder;
using namespace std::chrono_literals;

// A time-out of -1 waits with no limit, so only cxEventWake can end it; the 5-second bound turns a
// missed wake into a failure instead of a hang.
TEST(NetThreads, WakeEndsADispatchWaitAtOnce) {
    CxEvent* d = cxEventNew();
    auto waiting = std::async(std::launch::async, [d] { return cxEventDispatch(d, -1); });
    // Whether the wake comes before or during the wait, the wait ends.
    cxEventWake(d);
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(waiting.get(), 0);
    cxEventFree(d);
}

// Written by readOne on the dispatcher thread and read by the test thread, so it is atomic.
std::atomic<std::thread::id> g_readOn{};
std::promise<void>* g_read = nullptr;

// Drains the datagram, records which thread ran it and fulfils the promise. A promise can be
// satisfied only once, and the test pokes the socket once.
int readOne(CxSock* sock, int, int, void*) {
    char buffer[16];
    cxSockRecvFrom(sock, buffer, sizeof buffer);
    g_readOn = std::this_thread::get_id();
    g_read->set_value();
    return 0;
}

TEST(NetThreads, SocketRegisteredDuringAWaitIsServed) {
    cxSockLibInit();
    std::promise<void> read;
    g_read = &read;
    {
        DispatcherThread dispatcher;
        CxSock* s = loopbackUdp();
        // Data is queued before registration, so the socket is readable as soon as the dispatcher
        // picks it up during its wait.
        poke(s);
        // Give the dispatcher a chance to be inside its endless wait; correctness does not depend on it.
        std::this_thread::sleep_for(20ms);
        ASSERT_EQ(cxEventRegister(dispatcher.event(), s, CX_EVENT_READ, readOne, nullptr), 0);
        ASSERT_EQ(read.get_future().wait_for(5s), std::future_status::ready);
        // The callback ran on the dispatcher's thread, not on the thread that registered the
        // socket.
        EXPECT_EQ(g_readOn.load(), dispatcher.id());
        cxEventUnregister(dispatcher.event(), s);
        cxSockFree(s);
    }
    cxSockLibClean();
}

TEST(NetThreads, TimerSetFromAnotherThreadWakesTheDispatcher) {
    ASSERT_EQ(cxTimerInit(100), 0);
    TimerRecorder recorder;
    TimerRecorder::Arg arg{&recorder, 1};
    {
        DispatcherThread dispatcher; // waits without time-out
        std::this_thread::sleep_for(20ms);
        // The timer is set from a third thread that is joined at once. The dispatcher, waiting
        // with no time-out, must be woken to notice the new 10 ms timer.
        std::thread([&] { sipTimerSet(10, TimerRecorder::fire, &arg); }).join();
        auto firings = recorder.waitFor(1);
        ASSERT_EQ(firings.size(), 1u);
        EXPECT_EQ(firings[0].thread, dispatcher.id());
    }
    cxTimerClean();
}

// Every timer argument is a heap object owned by whoever ends the timer: the callback when it fires,
// the canceller when cxTimerDel hands it back. A cancel racing a firing shows as a double free or a
// lost count.
struct Owned {
    // Shared by every Owned and incremented once per firing.
    std::atomic<int>* fired;
};

// Counts the firing and then frees its argument. A firing and a cancel that both took the argument
// would free it twice.
int fireOwned(void* argument) {
    auto* owned = static_cast<Owned*>(argument);
    owned->fired->fetch_add(1);
    std::this_thread::yield(); // widen the window a racing cancel would hit
    delete owned;
    return 0;
}

TEST(NetThreads, SetsAndCancelsRaceFiringsSafely) {
    ASSERT_EQ(cxTimerInit(100), 0);
    // One mutex guards the workers' set and cancel steps and, through cxTimerSetLock and the
    // dispatcher, the firing callbacks.
    CxMutex* stackLock = cxMutexNew(CX_MUTEX_LOCAL, 0);
    cxTimerSetLock(stackLock);
    std::atomic<int> fired{0}, cancelled{0}, refused{0};
    constexpr int kThreads = 4;
    constexpr int kRounds = 1000;
    {
        DispatcherThread dispatcher(stackLock);
        std::vector<std::thread> workers;
        for (int t = 0; t < kThreads; ++t) {
            workers.emplace_back([&, t] {
                int previous = 0;
                for (int i = 0; i < kRounds; ++i) {
                    cxMutexLock(stackLock);
                    auto* owned = new Owned{&fired};
                    // Delays cycle through 0 to 3 ms across rounds and threads, so timers fall due
                    // while others are still being set or cancelled.
                    int id = sipTimerSet((i + t) % 4, fireOwned, owned);
                    // A refused set leaves the argument with this thread, because no timer exists
                    // to free it.
                    if (id < 0) {
                        delete owned;
                        refused.fetch_add(1);
                    }
                    // Odd rounds cancel the previous round's timer. previous > 0 skips refused
                    // sets. A non-null return means the timer had not fired, so this thread now
                    // owns and frees the argument. A null return means the callback already freed
                    // it.
                    if (i % 2 && previous > 0) {
                        if (auto* back = static_cast<Owned*>(sipTimerDel(previous))) {
                            delete back;
                            cancelled.fetch_add(1);
                        }
                    }
                    previous = id;
                    cxMutexUnlock(stackLock);
                    if (i % 16 == 0) std::this_thread::yield();
                }
            });
        }
        for (auto& w : workers)
            w.join();
        // Everything set either fires or was cancelled; wait for the rest to fire.
        auto deadline = std::chrono::steady_clock::now() + 10s;
        // Each of the 4000 timers ends in exactly one of the three counters. The loop polls until
        // they sum to 4000 or 10 s pass.
        while (fired + cancelled + refused < kThreads * kRounds &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(fired + cancelled + refused, kThreads * kRounds);
    EXPECT_GT(cancelled.load(), 0);
    // The lock is unhooked from the timer queue before it is freed.
    cxTimerSetLock(nullptr);
    cxMutexFree(stackLock);
    cxTimerClean();
}

// Counts only reads that returned data.
int countRead(CxSock* sock, int, int, void* userData) {
    char buffer[16];
    if (cxSockRecvFrom(sock, buffer, sizeof buffer) > 0)
        static_cast<std::atomic<int>*>(userData)->fetch_add(1);
    return 0;
}

TEST(NetThreads, RegistrationChurnDuringDispatch) {
    cxSockLibInit();
    std::atomic<int> received{0}, churned{0};
    constexpr int kDatagrams = 200;
    {
        DispatcherThread dispatcher;
        CxSock* steady = loopbackUdp();
        ASSERT_EQ(cxEventRegister(dispatcher.event(), steady, CX_EVENT_READ, countRead, &received), 0);
        std::vector<CxSock*> extra;
        for (int i = 0; i < 8; ++i)
            extra.push_back(loopbackUdp());
        std::thread churn([&] {
            for (int i = 0; i < 400; ++i) {
                CxSock* s = extra[static_cast<size_t>(i) % extra.size()];
                if (i % 2 == 0)
                    cxEventRegister(dispatcher.event(), s, CX_EVENT_READ, countRead, &churned);
                else
                    cxEventUnregister(dispatcher.event(), s);
            }
        });
        CxSock* sender = loopbackUdp();
        CxSockAddr* to = cxSockAddrNew("127.0.0.1", net_test::boundPort(steady));
        for (int i = 0; i < kDatagrams; ++i) {
            cxSockSendTo(sender, "d", 1, to);
        }
        churn.join();
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (received < kDatagrams && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        // Every socket is unregistered before any is freed, so the dispatcher holds none that is
        // freed.
        for (CxSock* s : extra)
            cxEventUnregister(dispatcher.event(), s);
        cxEventUnregister(dispatcher.event(), steady);
        cxSockAddrFree(to);
        cxSockFree(sender);
        cxSockFree(steady);
        for (CxSock* s : extra)
            cxSockFree(s);
    }
    EXPECT_EQ(received.load(), kDatagrams);
    // Nothing was sent to the extra sockets, so their callbacks read nothing.
    EXPECT_EQ(churned.load(), 0); // nothing was sent to them
    cxSockLibClean();
}

} // namespace
