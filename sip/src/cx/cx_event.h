// The event dispatcher: the single wait point of the network side. Sockets are registered with an event
// mask and a callback; cxEventDispatch waits with poll() until a registered socket is ready, a wake-up
// arrives or the time-out passes, then calls the callback of every ready socket. A dispatcher that
// serves the timer queue also ends its wait when the next timer is due and runs the expired timers on
// its own thread.
//
// Registration is safe from any thread. A thread other than the dispatching one unregisters and frees a
// socket only while it holds the stack lock given with cxEventSetLock, so no callback gets a freed socket.
#pragma once

#include "cx/cx_mutex.h"
#include "cx/cx_sock.h"

#include <atomic>
#include <mutex>
#include <thread>

enum CxEventMask {
    CX_EVENT_READ = 1,
    CX_EVENT_WRITE = 2,
    CX_EVENT_EXCEPT = 4,
};

constexpr int CX_EVENT_SLOTS = 64;

// Called with the socket, its ready events (bits of CxEventMask), 0, and the registration's userData.
// The result is ignored.
using CxEventCB = int (*)(CxSock* sock, int events, int reserved, void* userData);

struct CxEventSlot {
    int inUse = 0;
    int mask = 0;
    CxEventCB callback = nullptr;
    CxSock* sock = nullptr; // not owned
    void* userData = nullptr;
};

struct CxEvent {
    std::mutex slotLock; // guards the table against registration from other threads
    CxEventSlot slots[CX_EVENT_SLOTS];
    int maxIndex = -1;  // highest slot in use
    int maxHandle = -1; // highest registered handle
    int wakeFd = -1;    // eventfd that ends a wait
    std::atomic<CxMutex*> stackLock{nullptr};
    std::atomic<bool> servesTimers{false};
    std::atomic<std::thread::id> dispatcher{}; // the thread inside cxEventDispatch, if any
};

// A dispatcher with every slot free, or null.
CxEvent* cxEventNew();
// Frees d (registered sockets are neither unregistered nor closed) and stops it serving timers. 0.
int cxEventFree(CxEvent* d);
// Registers sock for the events of mask, reusing the slot that already holds its handle. -1 for a null
// or zero argument (userData may be null), a socket without a handle, or a full table; else 0. A
// dispatch waiting on another thread is woken so it waits on the new table.
int cxEventRegister(CxEvent* d, CxSock* sock, int mask, CxEventCB callback, void* userData);
// Clears every slot holding sock's handle. -1 for a null d or when no slot matched; else 0.
int cxEventUnregister(CxEvent* d, CxSock* sock);
// Waits up to timeoutMs (for ever when -1), then runs the callbacks of the ready sockets, in slot
// order, under the stack lock when one is set; the table is read again at every step, readiness is the
// one seen by the wait. A dispatcher serving timers then runs the expired timers. The number of ready
// sockets, 0 after a time-out or a wake-up, -1 when the wait fails.
int cxEventDispatch(CxEvent* d, int timeoutMs);
// Ends the current (or the next) wait of d at once, from any thread. 0, or -1.
int cxEventWake(CxEvent* d);
// The lock the callbacks run under (the stack lock), or null. 0, or -1 for null d.
int cxEventSetLock(CxEvent* d, CxMutex* lock);
// Makes d (on != 0) or stops it being (on == 0) the server of the timer queue. 0, or -1 for null d.
int cxEventServeTimers(CxEvent* d, int on);
