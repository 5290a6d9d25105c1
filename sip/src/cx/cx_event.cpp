/*
 * Multiplexes up to 64 registered sockets and one eventfd through poll() and hands each ready
 * socket to its callback. Each dispatch copies the slot table into a pollfd array under slotLock
 * and waits without that lock. It then walks the live table slot by slot, so changes made by other
 * threads or by callbacks are honoured. The eventfd ends a wait when another thread changes the
 * table or the timer queue calls timerWakeup. The dispatcher field records the waiting thread, so
 * that only other threads write to the eventfd.
 */
#include "cx/cx_event.h"

#include "cx/cx_timer.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <new>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Readiness as select() reports it on Linux, per kind of event.
constexpr short kReadable = POLLIN | POLLRDNORM | POLLRDBAND | POLLHUP | POLLERR;
constexpr short kWritable = POLLOUT | POLLWRNORM | POLLWRBAND | POLLERR;
constexpr short kExcept = POLLPRI;

// Asks only for the main bit of each kind; poll reports POLLHUP and POLLERR anyway, and
// readyEvents counts them as readable.
short pollEvents(int mask) {
    short events = 0;
    if (mask & CX_EVENT_READ) events |= POLLIN;
    if (mask & CX_EVENT_WRITE) events |= POLLOUT;
    if (mask & CX_EVENT_EXCEPT) events |= POLLPRI;
    return events;
}

// The events of mask that the wait saw for a handle it waited on with that mask.
int readyEvents(int mask, short revents) {
    int ready = 0;
    if ((mask & CX_EVENT_READ) && (revents & kReadable)) ready |= CX_EVENT_READ;
    if ((mask & CX_EVENT_WRITE) && (revents & kWritable)) ready |= CX_EVENT_WRITE;
    if ((mask & CX_EVENT_EXCEPT) && (revents & kExcept)) ready |= CX_EVENT_EXCEPT;
    return ready;
}

// A handle the wait found ready, with what it was ready for (the copy the callbacks are matched to).
struct Ready {
    int fd;
    int events;
};

// Adds 1 to the eventfd counter; any non-zero count makes the descriptor readable until the
// dispatcher's read resets it to zero.
void wake(CxEvent* d) {
    uint64_t one = 1;
    (void)!write(d->wakeFd, &one, sizeof one);
}

// Another thread's change reaches a wait in progress at once; the dispatching thread itself reads the
// table and the timers afresh on its next call.
void wakeIfWaiting(CxEvent* d) {
    std::thread::id waiting = d->dispatcher.load();
    // Skips the dispatching thread itself, because it rebuilds its poll set on its next call, and
    // skips the case where no thread is waiting.
    if (waiting != std::thread::id() && waiting != std::this_thread::get_id()) wake(d);
}

void timerWakeup(void* context) {
    wakeIfWaiting(static_cast<CxEvent*>(context));
}

void recomputeMaxima(CxEvent* d) {
    d->maxIndex = -1;
    d->maxHandle = -1;
    for (int i = 0; i < CX_EVENT_SLOTS; ++i) {
        if (!d->slots[i].inUse) continue;
        d->maxIndex = i;
        // Scans all slots because clearing a slot can leave holes below the old maximum.
        if (d->slots[i].sock->fd > d->maxHandle) d->maxHandle = d->slots[i].sock->fd;
    }
}

} // namespace

CxEvent* cxEventNew() {
    auto* d = new (std::nothrow) CxEvent;
    if (!d) return nullptr;
    d->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (d->wakeFd < 0) {
        delete d;
        return nullptr;
    }
    return d;
}

int cxEventFree(CxEvent* d) {
    if (!d) return 0;
    // Removes the timer wakeup that points at d, if d was serving timers, before d is deleted.
    cxEventServeTimers(d, 0);
    close(d->wakeFd);
    delete d;
    return 0;
}

int cxEventRegister(CxEvent* d, CxSock* sock, int mask, CxEventCB callback, void* userData) {
    if (!d || !sock || !mask || !callback || sock->fd < 0) return -1;
    {
        std::lock_guard<std::mutex> hold(d->slotLock);
        int slot = -1;
        // Prefers the slot already holding this handle, then the first free hole, then the slot
        // past maxIndex. With slots 0 and 2 in use and slot 1 free, a new handle takes slot 1.
        for (int i = 0; i <= d->maxIndex && slot < 0; ++i)
            if (d->slots[i].inUse && d->slots[i].sock->fd == sock->fd) slot = i;
        for (int i = 0; i <= d->maxIndex && slot < 0; ++i)
            if (!d->slots[i].inUse) slot = i;
        if (slot < 0) slot = d->maxIndex + 1;
        if (slot >= CX_EVENT_SLOTS) return -1;
        d->slots[slot] = CxEventSlot{1, mask, callback, sock, userData};
        if (slot > d->maxIndex) d->maxIndex = slot;
        if (sock->fd > d->maxHandle) d->maxHandle = sock->fd;
    }
    wakeIfWaiting(d);
    return 0;
}

int cxEventUnregister(CxEvent* d, CxSock* sock) {
    if (!d || !sock) return -1;
    std::lock_guard<std::mutex> hold(d->slotLock);
    bool matched = false;
    // Every matching slot is cleared, not only the first.
    for (int i = 0; i <= d->maxIndex; ++i) {
        if (d->slots[i].inUse && d->slots[i].sock->fd == sock->fd) {
            d->slots[i] = CxEventSlot{};
            matched = true;
        }
    }
    recomputeMaxima(d);
    return matched ? 0 : -1;
}

int cxEventDispatch(CxEvent* d, int timeoutMs) {
    if (!d) return -1;
    d->dispatcher = std::this_thread::get_id();
    std::array<pollfd, CX_EVENT_SLOTS + 1> fds;
    std::array<int, CX_EVENT_SLOTS + 1> masks;
    int count = 0;
    // Entry 0 is always the eventfd, so socket entries start at 1 and masks uses the same indexes.
    fds[count++] = pollfd{d->wakeFd, POLLIN, 0};
    {
        std::lock_guard<std::mutex> hold(d->slotLock);
        for (int i = 0; i <= d->maxIndex; ++i) {
            if (!d->slots[i].inUse) continue;
            masks[count] = d->slots[i].mask;
            fds[count++] = pollfd{d->slots[i].sock->fd, pollEvents(d->slots[i].mask), 0};
        }
    }
    const bool timers = d->servesTimers.load();
    int wait = timeoutMs < 0 ? -1 : timeoutMs;
    // When this dispatcher serves timers, the caller's limit goes to cxTimerWaitMs and its result
    // becomes the poll time-out.
    if (timers) wait = cxTimerWaitMs(wait);

    int result = poll(fds.data(), static_cast<nfds_t>(count), wait);
    if (result < 0) {
        d->dispatcher = std::thread::id();
        return -1;
    }
    // Reading empties the eventfd counter so that the next wait blocks again.
    if (fds[0].revents & POLLIN) {
        uint64_t drained = 0;
        (void)!read(d->wakeFd, &drained, sizeof drained);
    }
    std::array<Ready, CX_EVENT_SLOTS> ready;
    int readyCount = 0;
    // Starts at 1 so that the wake-up never counts toward the result.
    for (int i = 1; i < count; ++i) {
        int events = readyEvents(masks[i], fds[i].revents);
        if (events) ready[readyCount++] = Ready{fds[i].fd, events};
    }

    if (readyCount > 0) {
        CxMutex* stackLock = d->stackLock.load();
        if (stackLock) cxMutexLock(stackLock);
        int remaining = readyCount;
        for (int i = 0; remaining > 0; ++i) {
            CxEventSlot slot;
            int fd = -1;
            {
                std::lock_guard<std::mutex> hold(d->slotLock);
                // The table is read again under slotLock for each slot, so callbacks may register
                // or unregister sockets. A slot cleared meanwhile, or one now holding a handle the
                // wait did not see ready, is skipped.
                if (i > d->maxIndex) break;
                slot = d->slots[i];
                if (slot.inUse) fd = slot.sock->fd;
            }
            if (!slot.inUse) continue;
            const Ready* seen = nullptr;
            for (int r = 0; r < readyCount && !seen; ++r)
                if (ready[r].fd == fd) seen = &ready[r];
            if (!seen) continue;
            // events is the mask registered at call time ANDed with what poll saw, so bits dropped
            // from the mask since the wait are not passed on.
            slot.callback(slot.sock, slot.mask & seen->events, 0, slot.userData);
            --remaining;
        }
        if (stackLock) cxMutexUnlock(stackLock);
    }
    // Timers run after the callbacks and outside the stack lock.
    if (timers) cxTimerRunDue();
    d->dispatcher = std::thread::id();
    return readyCount;
}

int cxEventWake(CxEvent* d) {
    if (!d) return -1;
    wake(d);
    return 0;
}

int cxEventSetLock(CxEvent* d, CxMutex* lock) {
    if (!d) return -1;
    d->stackLock = lock;
    return 0;
}

int cxEventServeTimers(CxEvent* d, int on) {
    if (!d) return -1;
    // Clears the timer wakeup only if this dispatcher was serving, so turning off one that was not
    // serving leaves another dispatcher's wakeup in place.
    bool was = d->servesTimers.exchange(on != 0);
    if (on)
        cxTimerSetWakeup(timerWakeup, d);
    else if (was)
        cxTimerSetWakeup(nullptr, nullptr);
    return 0;
}
