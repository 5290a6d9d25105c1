// Real-time measurements of the timer queue served by a dispatcher; run serially, never under a
// sanitizer.
#include "cx/cx_mutex.h"
#include "cx/cx_timer.h"
#include "net_test_support.h"
#include "timer_recorder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using net_test::DispatcherThread;
using net_test::TimerRecorder;
using Clock = std::chrono::steady_clock;

// Whole milliseconds between two points, with any fraction cut off.
long msSince(Clock::time_point start, Clock::time_point at) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(at - start).count());
}

class TimerTiming : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(cxTimerInit(100), 0); }
    void TearDown() override {
        // The dispatcher thread is stopped before the queue it serves is cleaned.
        dispatcher.reset();
        cxTimerClean();
    }
    // Created with each test, so every test starts with a dispatcher already serving the queue.
    std::unique_ptr<DispatcherThread> dispatcher = std::make_unique<DispatcherThread>();
    TimerRecorder recorder;
};

TEST_F(TimerTiming, FiveHundredMillisecondTimerFiresOnce) {
    // As in the stack, timers run under an external lock; holding it, the firing pass is over.
    CxMutex* stack = cxMutexNew(CX_MUTEX_LOCAL, 0);
    cxTimerSetLock(stack);
    TimerRecorder::Arg arg{&recorder, 1};
    auto start = Clock::now();
    // 500 ms, accepted if it fires between 490 and 700 ms.
    int id = sipTimerSet(500, TimerRecorder::fire, &arg);
    auto firings = recorder.waitFor(1);
    ASSERT_EQ(firings.size(), 1u);
    long at = msSince(start, firings[0].at);
    EXPECT_GE(at, 490);
    EXPECT_LE(at, 700);
    // The firing ran on the dispatcher's thread.
    EXPECT_EQ(firings[0].thread, dispatcher->id());
    cxMutexLock(stack);
    EXPECT_EQ(cxTimerDel(id), nullptr);
    cxMutexUnlock(stack);
    // A later timer is the next firing: the first did not fire again.
    TimerRecorder::Arg next{&recorder, 2};
    sipTimerSet(50, TimerRecorder::fire, &next);
    firings = recorder.waitFor(2);
    // The dispatcher is stopped before the lock it uses is unhooked and freed.
    dispatcher.reset();
    cxTimerSetLock(nullptr);
    cxMutexFree(stack);
    ASSERT_EQ(firings.size(), 2u);
    EXPECT_EQ(firings[1].tag, 2);
}

TEST_F(TimerTiming, ShortTimerSetUnderALongOneFiresItsOwnDelayLater) {
    TimerRecorder::Arg longArg{&recorder, 1}, shortArg{&recorder, 2};
    auto start = Clock::now();
    sipTimerSet(1000, TimerRecorder::fire, &longArg);
    std::this_thread::sleep_until(start + std::chrono::milliseconds(100));
    // Set at 100 ms, the 200 ms timer counts from its own set time and fires near 300 ms, before
    // the 1 s timer near 1000 ms.
    sipTimerSet(200, TimerRecorder::fire, &shortArg);
    auto firings = recorder.waitFor(2);
    ASSERT_EQ(firings.size(), 2u);
    EXPECT_EQ(firings[0].tag, 2);
    EXPECT_GE(msSince(start, firings[0].at), 290);
    EXPECT_LE(msSince(start, firings[0].at), 500);
    EXPECT_GE(msSince(start, firings[1].at), 990);
    EXPECT_LE(msSince(start, firings[1].at), 1200);
}

TEST_F(TimerTiming, EqualDelaysSetApartFireApart) {
    TimerRecorder::Arg a{&recorder, 1}, b{&recorder, 2};
    auto start = Clock::now();
    sipTimerSet(500, TimerRecorder::fire, &a);
    std::this_thread::sleep_until(start + std::chrono::milliseconds(300));
    // Equal 500 ms delays set 300 ms apart fire near 500 and 800 ms, in the order they were set.
    sipTimerSet(500, TimerRecorder::fire, &b);
    auto firings = recorder.waitFor(2);
    ASSERT_EQ(firings.size(), 2u);
    EXPECT_EQ(firings[0].tag, 1);
    EXPECT_GE(msSince(start, firings[0].at), 490);
    EXPECT_LE(msSince(start, firings[0].at), 700);
    EXPECT_GE(msSince(start, firings[1].at), 790);
    EXPECT_LE(msSince(start, firings[1].at), 1000);
}

TEST_F(TimerTiming, ScaledTimelineRunsFast) {
    // At scale 0.01, 32000 ms becomes about 320 ms, which must land between 315 and 600 ms.
    cxTimerSetTimeScale(0.01);
    TimerRecorder::Arg arg{&recorder, 1};
    auto start = Clock::now();
    sipTimerSet(32000, TimerRecorder::fire, &arg);
    auto firings = recorder.waitFor(1);
    cxTimerSetTimeScale(1);
    ASSERT_EQ(firings.size(), 1u);
    EXPECT_GE(msSince(start, firings[0].at), 315);
    EXPECT_LE(msSince(start, firings[0].at), 600);
}

TEST(DispatchTiming, IdleDispatchWaitsItsTimeOut) {
    CxEvent* d = cxEventNew();
    auto start = Clock::now();
    // With nothing registered, the dispatch returns 0 only after its 100 ms time-out.
    EXPECT_EQ(cxEventDispatch(d, 100), 0);
    long took = msSince(start, Clock::now());
    EXPECT_GE(took, 99);
    EXPECT_LE(took, 600);
    cxEventFree(d);
}

} // namespace
