/*
 * Tests CX_MUTEX_LOCAL mutexes. They are recursive and count holds. Named and unknown kinds are
 * refused, and null handles give -1. cxMutexFree waits for a holder that lets go. After about two
 * seconds it gives up, logs a warning and sets closing, leaving the object allocated so later
 * locks fail.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "cx/cx_mutex.h"
#include "cx/log_capture.h"

namespace {

TEST(CxMutex, LocalKindIsRecursiveAndCountsHolds) {
    CxMutex* m = cxMutexNew(CX_MUTEX_LOCAL, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(cxMutexLock(m), 0);
    EXPECT_EQ(cxMutexLock(m), 0);
    EXPECT_EQ(m->holds.load(), 2);
    EXPECT_EQ(cxMutexUnlock(m), 0);
    EXPECT_EQ(cxMutexUnlock(m), 0);
    EXPECT_EQ(m->holds.load(), 0);
    cxMutexFree(m);
}

TEST(CxMutex, NamedAndUnknownKindsAreRefused) {
    EXPECT_EQ(cxMutexNew(CX_MUTEX_NAMED, 0x41424344), nullptr);
    EXPECT_EQ(cxMutexNew(7, 0), nullptr);
    EXPECT_EQ(cxMutexLock(nullptr), -1);
    EXPECT_EQ(cxMutexUnlock(nullptr), -1);
    cxMutexFree(nullptr);
}

TEST(CxMutex, LockExcludesOtherThreads) {
    CxMutex* m = cxMutexNew(CX_MUTEX_LOCAL, 0);
    int counter = 0;
    auto work = [&] {
        for (int i = 0; i < 10000; ++i) {
            cxMutexLock(m);
            ++counter;
            cxMutexUnlock(m);
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    // The total reaches 20000 only if every increment ran under the lock.
    EXPECT_EQ(counter, 20000);
    cxMutexFree(m);
}

TEST(CxMutex, FreeWaitsForAHolderThatLetsGo) {
    CxMutex* m = cxMutexNew(CX_MUTEX_LOCAL, 0);
    std::atomic<bool> held{false};
    std::thread holder([&] {
        cxMutexLock(m);
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cxMutexUnlock(m);
    });
    while (!held) std::this_thread::yield();
    // The holder keeps the lock for 100 ms, well inside the wait before cxMutexFree gives up, so
    // Free must block until the unlock.
    cxMutexFree(m); // returns only once the holder is gone; ASan would catch a use after free
    holder.join();
}

TEST(CxMutex, FreeGivesUpOnAHolderThatStaysAndLeavesTheMutexClosing) {
    // Threshold 2 still keeps the warning line checked below.
    LogCapture log(2);
    CxMutex* m = cxMutexNew(CX_MUTEX_LOCAL, 0);
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        cxMutexLock(m);
        held = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cxMutexUnlock(m);
    });
    while (!held) std::this_thread::yield();
    cxMutexFree(m); // about two seconds, then the warning
    EXPECT_EQ(m->closing.load(), 1);
    EXPECT_EQ(cxMutexLock(m), -1);
    EXPECT_NE(log.text().find("cxMutexFree(): Wait for other threads to release mutex!\nMaybe deadlocked!!"),
              std::string::npos);
    release = true;
    holder.join();
    // Closing is already set, so this second free returns at once. The test therefore deletes the
    // section and the mutex itself.
    cxMutexFree(m); // already closing: nothing happens
    delete m->section;
    delete m;
}

} // namespace
