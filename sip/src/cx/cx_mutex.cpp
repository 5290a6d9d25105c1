/*
 * Wraps a heap-allocated recursive mutex with atomic counters so that freeing can wait for its
 * users. cxMutexLock counts itself as a waiter before it reads closing, and cxMutexFree sets
 * closing before it polls holds and waiters until both reach zero.
 */
#include "cx/cx_mutex.h"

#include <chrono>
#include <new>
#include <thread>

#include "cx/cx_log.h"

namespace {
constexpr int kFreeWaitSteps = 200;
constexpr auto kFreeWaitStep = std::chrono::milliseconds(10);
} // namespace

CxMutex* cxMutexNew(int kind, int key) {
    if (kind != CX_MUTEX_LOCAL) return nullptr;
    auto* m = new (std::nothrow) CxMutex;
    if (!m) return nullptr;
    m->kind = kind;
    m->key = key;
    m->section = new (std::nothrow) std::recursive_mutex;
    if (!m->section) {
        delete m;
        return nullptr;
    }
    return m;
}

int cxMutexLock(CxMutex* m) {
    if (!m || !m->section) return -1;
    // Because the count rises before closing is read, either Free sees this waiter or this call
    // sees closing.
    m->waiters.fetch_add(1);
    if (m->closing.load()) {
        m->waiters.fetch_sub(1);
        return -1;
    }
    m->section->lock();
    m->holds.fetch_add(1);
    m->waiters.fetch_sub(1);
    return 0;
}

int cxMutexUnlock(CxMutex* m) {
    if (!m || !m->section) return -1;
    m->holds.fetch_sub(1);
    m->section->unlock();
    return 0;
}

void cxMutexFree(CxMutex* m) {
    if (!m || m->closing.exchange(1)) return;
    // 200 steps of 10 ms give the limit of about two seconds.
    for (int steps = 0; m->holds.load() != 0 || m->waiters.load() != 0; ++steps) {
        if (steps >= kFreeWaitSteps) {
            cxLogPrintf(2, "cxMutexFree(): Wait for other threads to release mutex!\nMaybe deadlocked!!");
            return;
        }
        std::this_thread::sleep_for(kFreeWaitStep);
    }
    if (m->section) {
        // Let a holder that is just leaving finish before the section goes away.
        m->section->lock();
        m->section->unlock();
        delete m->section;
    }
    delete m;
}
