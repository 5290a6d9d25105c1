#include "cx/cx_timer.h"

#include "cx/cx_log.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Entry {
    CxTimerCB callback = nullptr;
    void* argument = nullptr;
    Clock::time_point due{};
    int position = 0; // index in heap
};

// heap[1..count] is a min-heap of pending ids ordered by due time; heap[boundary..size-1] holds expired
// ids whose callbacks are still to run; the ids between are free. Slot 0 is never used.
struct Queue {
    int size = 0;
    std::vector<Entry> entries;
    std::vector<int> heap;
    int count = 0;
    int boundary = 0;
    bool armed = false;         // armedDue holds the due time of the root
    Clock::time_point armedDue; // when the server is to run the next pass
};

std::recursive_mutex g_lock; // the queue lock; below the external lock, above the trace log
int g_initCount = 0;
std::unique_ptr<Queue> g_queue;
CxMutex* g_external = nullptr;
CxTimerWakeup g_wakeup = nullptr;
void* g_wakeupContext = nullptr;
std::atomic<double> g_scale{1.0};
std::atomic<bool> g_passRunning{false};

// A signed time as seconds and microseconds, the microseconds kept within 0 to 999,999.
struct SecUsec {
    int sec;
    int usec;
};
SecUsec split(Clock::duration d) {
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(d).count();
    auto sec = us / 1000000 - (us % 1000000 < 0 ? 1 : 0);
    return {static_cast<int>(sec), static_cast<int>(us - sec * 1000000)};
}

// What a log line prints as a timer's remaining time: its due time minus the armed expiry.
SecUsec remaining(const Queue& q, int id, Clock::time_point reference) {
    return split(q.entries[id].due - reference);
}

void swapPositions(Queue& q, int a, int b) {
    std::swap(q.heap[a], q.heap[b]);
    q.entries[q.heap[a]].position = a;
    q.entries[q.heap[b]].position = b;
}

bool earlier(const Queue& q, int posA, int posB) {
    return q.entries[q.heap[posA]].due < q.entries[q.heap[posB]].due;
}

// Stops at an equal parent.
void moveUp(Queue& q, int pos) {
    while (pos > 1 && earlier(q, pos, pos / 2)) {
        swapPositions(q, pos, pos / 2);
        pos /= 2;
    }
}

// Takes the smaller child (the left one on a tie) and moves only when it is strictly smaller.
void moveDown(Queue& q, int pos) {
    for (;;) {
        int child = pos * 2;
        if (child > q.count) return;
        if (child + 1 <= q.count && earlier(q, child + 1, child)) ++child;
        if (!earlier(q, child, pos)) return;
        swapPositions(q, pos, child);
        pos = child;
    }
}

// The server is always armed for the root.
void findNext(Queue& q) {
    q.armed = q.count > 0;
    if (q.armed) q.armedDue = q.entries[q.heap[1]].due;
}

void scheduleTimer(Queue& q, int id, int seconds, int microseconds) {
    cxLogPrintf(100, "<scheduleTimer>: %d: %d.%06d\n", id, seconds, microseconds);
    int64_t delay = std::max<int64_t>(0, int64_t{seconds} * 1000000 + microseconds);
    auto scaled = std::chrono::duration<double, std::micro>(static_cast<double>(delay) * g_scale.load());
    Entry& e = q.entries[id];
    e.due = Clock::now() + std::chrono::duration_cast<Clock::duration>(scaled);

    cxLogPrintf(100, "<resetTimer>: %d: %d.%06d\n", -1, seconds, microseconds);
    if (!q.armed || e.due < q.armedDue) {
        q.armed = true;
        q.armedDue = e.due;
        if (g_wakeup) g_wakeup(g_wakeupContext);
    }
    SecUsec left = remaining(q, id, q.armedDue);
    cxLogPrintf(100, "%s: (%d) = %d.%06d\n", "setting", id, left.sec, left.usec);
}

// Moves the root into the expired region.
void expireRoot(Queue& q) {
    swapPositions(q, 1, q.count);
    swapPositions(q, q.count, q.boundary - 1);
    --q.count;
    --q.boundary;
    moveDown(q, 1);
}

// Runs the callback of the first expired entry: the external lock first, then the queue lock to read
// the entry; only the external lock is held while the callback runs. Called and returns with the queue
// lock held once. 1 when a callback ran, 0 when the entry had been cancelled, -1 when none was left.
int runFirstExpired() {
    CxMutex* external = g_external;
    g_lock.unlock();
    bool locked = external && cxMutexLock(external) == 0;
    g_lock.lock();
    Queue* q = g_queue.get();
    int result = -1;
    if (q && q->boundary < q->size) {
        int id = q->heap[q->boundary];
        CxTimerCB callback = q->entries[id].callback;
        void* argument = q->entries[id].argument;
        g_lock.unlock();
        if (callback) callback(argument);
        g_lock.lock();
        q = g_queue.get(); // a callback may have cleaned the queue
        if (!callback) cxLogPrintf(1, "cx_timer.c: id=%d: doCB() error: cb==NULL\n", id);
        if (q && q->boundary < q->size && q->heap[q->boundary] == id) {
            q->entries[id].callback = nullptr;
            ++q->boundary;
        }
        result = callback ? 1 : 0;
    }
    if (locked) cxMutexUnlock(external);
    return result;
}

} // namespace

int cxTimerInit(int n) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (n < 1) return -1;
    if (g_initCount++ > 0) return 0;
    auto q = std::unique_ptr<Queue>(new (std::nothrow) Queue);
    if (!q) {
        --g_initCount;
        return -1;
    }
    q->size = n + 1;
    q->entries.resize(q->size);
    q->heap.resize(q->size);
    for (int i = 0; i < q->size; ++i) {
        q->heap[i] = i;
        q->entries[i].position = i;
    }
    q->boundary = q->size;
    g_queue = std::move(q);
    return 0;
}

int cxTimerClean() {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (g_initCount > 0 && --g_initCount == 0) g_queue.reset();
    return 0;
}

void cxTimerHold() {
    g_lock.lock();
    cxLogPrintf(101, "cxTimerHold()\n");
}

void cxTimerRelease() {
    g_lock.unlock();
    cxLogPrintf(101, "cxTimerRelease()\n");
}

int cxTimerSet(int seconds, int microseconds, CxTimerCB callback, void* argument) {
    if (!callback) return -1;
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    Queue* q = g_queue.get();
    if (!q || q->count + 1 >= q->boundary) return -1;
    ++q->count;
    int id = q->heap[q->count];
    q->entries[id].callback = callback;
    q->entries[id].argument = argument;
    scheduleTimer(*q, id, seconds, microseconds);
    moveUp(*q, q->count);
    return id;
}

void* cxTimerDel(int id) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    Queue* q = g_queue.get();
    if (!q || id < 0 || id >= q->size || !q->entries[id].callback) return nullptr;
    Entry& e = q->entries[id];
    e.callback = nullptr;
    int pos = e.position;
    if (pos <= q->count) {
        swapPositions(*q, pos, q->count);
        --q->count;
        if (pos <= q->count) {
            moveDown(*q, pos);
            moveUp(*q, pos);
        }
        findNext(*q); // the root may have changed; a later one needs no wake-up
    }
    return e.argument;
}

int sipTimerSet(int milliseconds, CxTimerCB callback, void* argument) {
    return cxTimerSet(milliseconds / 1000, (milliseconds % 1000) * 1000, callback, argument);
}

void* sipTimerDel(int id) {
    return cxTimerDel(id);
}

int cxTimerWaitMs(int timeoutMs) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    Queue* q = g_queue.get();
    if (!q || q->count == 0) return timeoutMs;
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(q->entries[q->heap[1]].due - Clock::now()).count();
    int wait = static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
    return timeoutMs < 0 ? wait : std::min(timeoutMs, wait);
}

int cxTimerRunDue() {
    if (g_passRunning.exchange(true)) return 0;
    int ran = 0;
    cxTimerHold();
    if (Queue* q = g_queue.get()) {
        cxLogPrintf(100, "in doCB\n");
        const Clock::time_point reference = q->armed ? q->armedDue : Clock::now();
        q->armed = false;
        const auto limit = Clock::now() + std::chrono::milliseconds(CX_TIMER_RESOLUTION_MS);
        while (q->count >= 1 && q->entries[q->heap[1]].due <= limit) {
            SecUsec delay = remaining(*q, q->heap[1], reference);
            cxLogPrintf(100, "delay.sec=%d, delay.usec=%d\n", delay.sec, delay.usec);
            expireRoot(*q);
        }
        findNext(*q);
        for (int r; (r = runFirstExpired()) >= 0;)
            ran += r;
    }
    g_passRunning = false;
    cxTimerRelease();
    return ran;
}

int cxTimerSetLock(CxMutex* lock) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    g_external = lock;
    return 0;
}

int cxTimerSetWakeup(CxTimerWakeup wakeup, void* context) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    g_wakeup = wakeup;
    g_wakeupContext = context;
    return 0;
}

int cxTimerSetTimeScale(double factor) {
    if (!(factor > 0)) return -1;
    g_scale = factor;
    return 0;
}
