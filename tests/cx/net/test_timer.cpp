/*
 * Tests the timer queue driven by hand instead of by a dispatcher: cxTimerWaitMs gives the time
 * until the earliest timer is due, and cxTimerRunDue runs one pass of the due callbacks. Each test
 * starts a 100-timer queue, and TearDown removes any lock or wakeup hook before cleaning, so no
 * test carries its setup into the next. The fire callback records its Tag and can cancel another
 * timer, set itself again or note how often the external lock is held. This lets tests observe
 * order, cancellation within a pass, re-arming and locking.
 */
#include "cx/cx_timer.h"
#include "net_test_support.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <regex>
#include <thread>
#include <vector>

namespace {

using net_test::LogCapture;

// Callbacks append their tag; a tag may ask the callback to cancel another timer or to set a new one.
struct Tag {
    int value;
    int cancelId = 0;
    // What cxTimerDel returned when this tag cancelled cancelId: the cancelled timer's argument,
    // or null.
    void* cancelled = nullptr;
    bool setAgain = false;
};
std::vector<int> g_ran;
CxMutex* g_external = nullptr;
// Stays -1 until a callback runs while g_external is set.
int g_externalHolds = -1;

int fire(void* argument) {
    auto* tag = static_cast<Tag*>(argument);
    g_ran.push_back(tag->value);
    if (tag->cancelId) tag->cancelled = cxTimerDel(tag->cancelId);
    // Re-arms with zero delay and the same tag. The test below shows the new timer waits for a
    // later pass.
    if (tag->setAgain) cxTimerSet(0, 0, fire, tag);
    if (g_external) g_externalHolds = g_external->holds.load();
    return 0;
}

int g_wakeups = 0;
void countWakeup(void*) {
    ++g_wakeups;
}

class CxTimerTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(cxTimerInit(100), 0);
        g_ran.clear();
    }
    void TearDown() override {
        cxTimerSetLock(nullptr);
        cxTimerSetWakeup(nullptr, nullptr);
        cxTimerClean();
    }
    // Waits until the earliest timer is due, then runs one pass: the number of callbacks run.
    static int passWhenDue() {
        // cxTimerWaitMs(-1) returns the whole wait to the earliest timer, so after this sleep that
        // timer is due.
        std::this_thread::sleep_for(std::chrono::milliseconds(cxTimerWaitMs(-1)));
        return cxTimerRunDue();
    }
};

TEST_F(CxTimerTest, HundredTimersFitAndIdsComeBack) {
    Tag tag{1};
    std::vector<int> ids;
    for (int i = 0; i < 100; ++i)
        ids.push_back(cxTimerSet(0, 0, fire, &tag));
    std::vector<int> expected(100);
    for (int i = 0; i < 100; ++i)
        expected[i] = i + 1;
    std::sort(ids.begin(), ids.end());
    // Sorted, the ids are exactly 1 to 100: each slot got a distinct id.
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(cxTimerSet(0, 0, fire, &tag), -1); // the 101st
    EXPECT_EQ(cxTimerDel(-1), nullptr);

    // All 100 were due at once and run in a single pass.
    EXPECT_EQ(passWhenDue(), 100);
    EXPECT_EQ(cxTimerDel(ids[0]), nullptr); // ran: the id is free
    for (int i = 0; i < 100; ++i)
        EXPECT_GT(cxTimerSet(10, 0, fire, &tag), 0);
    EXPECT_EQ(cxTimerSet(10, 0, fire, &tag), -1);
}

TEST_F(CxTimerTest, RefusedWithoutCallbackOrQueue) {
    Tag tag{1};
    EXPECT_EQ(cxTimerSet(1, 0, nullptr, &tag), -1);
    cxTimerClean();
    EXPECT_EQ(cxTimerSet(1, 0, fire, &tag), -1);
    EXPECT_EQ(cxTimerDel(1), nullptr);
    // With no queue, the wait is just the value passed in.
    EXPECT_EQ(cxTimerWaitMs(50), 50);
    EXPECT_EQ(cxTimerInit(0), -1);
    // Started again so TearDown cleans a live queue.
    ASSERT_EQ(cxTimerInit(100), 0);
}

TEST_F(CxTimerTest, CancelledTimerNeverRuns) {
    Tag kept{1}, dropped{2};
    // 200000 µs (200 ms) for the kept timer and 50 ms for the dropped one, which is the earliest
    // until cancelled.
    int keep = cxTimerSet(0, 200000, fire, &kept);
    int drop = cxTimerSet(0, 50000, fire, &dropped);
    EXPECT_EQ(cxTimerDel(drop), &dropped);
    // A second delete of the same id returns null, as do ids 0, 101 and 1000, which lie outside 1
    // to 100.
    EXPECT_EQ(cxTimerDel(drop), nullptr);
    for (int id : {0, 101, 1000})
        EXPECT_EQ(cxTimerDel(id), nullptr) << id;
    EXPECT_GT(cxTimerWaitMs(-1), 100); // the root is the kept one again
    EXPECT_EQ(passWhenDue(), 1);
    EXPECT_EQ(g_ran, std::vector<int>{1});
    // The kept timer has run, so its id no longer cancels anything.
    EXPECT_EQ(cxTimerDel(keep), nullptr);
}

TEST_F(CxTimerTest, NewEarlierTimerCountsFromNow) {
    Tag slow{1}, fast{2};
    cxTimerSetWakeup(countWakeup, nullptr);
    g_wakeups = 0;
    cxTimerSet(1, 0, fire, &slow);
    // The first timer is the earliest, so the wakeup hook runs once.
    EXPECT_EQ(g_wakeups, 1);
    cxTimerSet(2, 0, fire, &fast);
    EXPECT_EQ(g_wakeups, 1); // later than the armed one: nothing to wake
    // 200 ms counted from now is earlier than the 1 s timer, so the hook runs again.
    int fastId = sipTimerSet(200, fire, &fast);
    EXPECT_EQ(g_wakeups, 2);
    int wait = cxTimerWaitMs(-1);
    EXPECT_LE(wait, 200);
    EXPECT_GT(wait, 150);
    // A cap of 50, below the roughly 200 ms wait, gives 50.
    EXPECT_EQ(cxTimerWaitMs(50), 50);
    cxTimerDel(fastId);
    // With the 200 ms timer gone, the 1 s timer set first is earliest, so more than 800 ms remain.
    EXPECT_GT(cxTimerWaitMs(-1), 800);
}

TEST_F(CxTimerTest, TimersDueTogetherRunInOnePassLastTakenFirst) {
    Tag a{1}, b{2}, c{3};
    cxTimerSet(0, 0, fire, &a);
    cxTimerSet(0, 0, fire, &b);
    cxTimerSet(0, 0, fire, &c);
    EXPECT_EQ(cxTimerWaitMs(-1), 0); // a zero delay is due at once
    EXPECT_EQ(cxTimerRunDue(), 3);
    // The last timer set runs first.
    EXPECT_EQ(g_ran, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(cxTimerRunDue(), 0);
}

TEST_F(CxTimerTest, TimerCancelledByAnotherCallbackOfThePassIsSkipped) {
    LogCapture log(1);
    Tag first{1}, second{2};
    int firstId = cxTimerSet(0, 0, fire, &first);
    cxTimerSet(0, 0, fire, &second);
    second.cancelId = firstId; // second runs first and cancels first
    // Only second runs: its cancel emptied first's slot, and the pass logs the null callback
    // instead of calling it.
    EXPECT_EQ(cxTimerRunDue(), 1);
    EXPECT_EQ(g_ran, std::vector<int>{2});
    EXPECT_EQ(second.cancelled, &first);
    EXPECT_TRUE(log.has("cx_timer.c: id=" + std::to_string(firstId) + ": doCB() error: cb==NULL\n"));
}

TEST_F(CxTimerTest, TimerSetByACallbackRunsInALaterPass) {
    Tag again{1};
    again.setAgain = true;
    cxTimerSet(0, 0, fire, &again);
    // The zero-delay timer set inside the callback waits for the next pass, so each pass counts 1.
    EXPECT_EQ(cxTimerRunDue(), 1);
    again.setAgain = false;
    EXPECT_EQ(cxTimerRunDue(), 1);
    EXPECT_EQ(g_ran, (std::vector<int>{1, 1}));
}

TEST_F(CxTimerTest, CallbacksRunUnderTheExternalLock) {
    g_external = cxMutexNew(CX_MUTEX_LOCAL, 0);
    cxTimerSetLock(g_external);
    Tag tag{1};
    cxTimerSet(0, 0, fire, &tag);
    EXPECT_EQ(cxTimerRunDue(), 1);
    // The lock was held once while the callback ran and released after the pass.
    EXPECT_EQ(g_externalHolds, 1);
    EXPECT_EQ(g_external->holds.load(), 0);
    cxTimerSetLock(nullptr);
    cxMutexFree(g_external);
    g_external = nullptr;
}

TEST_F(CxTimerTest, TimeScaleShortensDelays) {
    // Zero, negative and NaN scales are refused.
    for (double bad : {0.0, -1.0, std::nan("")})
        EXPECT_EQ(cxTimerSetTimeScale(bad), -1);
    ASSERT_EQ(cxTimerSetTimeScale(0.001), 0);
    Tag tag{1};
    // 32000 ms at scale 0.001 is due in about 32 ms.
    sipTimerSet(32000, fire, &tag);
    EXPECT_LE(cxTimerWaitMs(-1), 32);
    EXPECT_EQ(passWhenDue(), 1);
    // Restores real time for later tests.
    cxTimerSetTimeScale(1);
}

TEST_F(CxTimerTest, TraceLines) {
    // Level 101 lets the queue's trace lines into the capture.
    LogCapture log(101);
    Tag a{1}, b{2};
    sipTimerSet(500, fire, &a);
    sipTimerSet(1700, fire, &b);
    std::string text = log.text();
    // The first timer arms at 0.5 s. The 1.7 s timer is armed as its remaining time past that
    // expiry: 1.7 − 0.5 = 1.2 s, less the time between the two calls. That gives 1.20… or 1.19….
    EXPECT_NE(text.find("<scheduleTimer>: 1: 0.500000\n"), std::string::npos);
    EXPECT_NE(text.find("<resetTimer>: -1: 0.500000\n"), std::string::npos);
    EXPECT_NE(text.find("setting: (1) = 0.000000\n"), std::string::npos);
    EXPECT_NE(text.find("<scheduleTimer>: 2: 1.700000\n"), std::string::npos);
    // The remaining time is the due time minus the armed expiry.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(setting: \(2\) = 1\.(19|20)\d{4}\n)"))) << text;
    // Cancels the 1.7 s timer, so only the 0.5 s one fires below.
    cxTimerDel(2);
    cxTimerHold();
    cxTimerRelease();
    EXPECT_TRUE(log.has("cxTimerHold()\n"));
    EXPECT_TRUE(log.has("cxTimerRelease()\n"));
    EXPECT_EQ(passWhenDue(), 1);
    text = log.text();
    EXPECT_NE(text.find("in doCB\n"), std::string::npos);
    // The firing pass logs the delay it measured in seconds and microseconds.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(delay\.sec=0, delay\.usec=\d+\n)"))) << text;
}

} // namespace
