// The process-wide queue of one-shot timers ("cx_timer"). Each timer has an absolute due time on the
// steady clock; the queue has no thread of its own: its server (the event dispatcher that serves it, or
// a small loop in tests) waits at most cxTimerWaitMs and runs cxTimerRunDue, so expired timers run on
// the serving thread.
//
// A full queue makes cxTimerSet return -1. The transaction layer does not keep -1 as a running timer:
// it treats a retransmission or wait timer that cannot be started as that timer's time-out, so the
// transaction ends through its normal time-out path instead of staying forever without a timer.
#pragma once

#include "cx/cx_mutex.h"

// The callback gets the argument given to cxTimerSet; its result is ignored.
using CxTimerCB = int (*)(void* argument);
// Called, under the queue lock, when the earliest due time moved earlier: the server must end its wait.
using CxTimerWakeup = void (*)(void* context);

// Resolution: one pass runs every timer due within this time.
constexpr int CX_TIMER_RESOLUTION_MS = 10;

// Counted: the first call makes room for n timers (ids 1 to n); 0, or -1 when n is below 1.
int cxTimerInit(int n);
// Counted: the last call drops every timer and the queue itself. 0.
int cxTimerClean();
// Take and release the queue lock (traced at level 101).
void cxTimerHold();
void cxTimerRelease();

// Starts a timer due seconds and microseconds from now (a delay of zero or less is due at once): its id
// (1 or more), or -1 for a null callback, a queue that does not exist or a full queue.
int cxTimerSet(int seconds, int microseconds, CxTimerCB callback, void* argument);
// Cancels timer id, pending or expired but not yet started: the argument, which the caller owns again;
// null when id is not a live timer.
void* cxTimerDel(int id);
int sipTimerSet(int milliseconds, CxTimerCB callback, void* argument);
void* sipTimerDel(int id);

// Milliseconds until the earliest timer is due (0 when it is due), bounded by timeoutMs; timeoutMs
// itself (-1: no bound) when no timer is pending.
int cxTimerWaitMs(int timeoutMs);
// One pass: every timer due within the resolution leaves the queue in due order and the callbacks run
// in the reverse of that order, each under the external lock when one is set (taken before the queue
// lock, so a cancel from a thread that holds it never meets a running callback). The number of
// callbacks run. A pass started while another runs returns 0 at once.
int cxTimerRunDue();

// The lock every callback runs under (the stack lock), or null for none. 0, or -1 without a queue.
int cxTimerSetLock(CxMutex* lock);
// The server's wake-up, or null for none. 0, or -1 without a queue.
int cxTimerSetWakeup(CxTimerWakeup wakeup, void* context);
// Test-only: every delay set from now on is multiplied by factor (1 is real time). 0, or -1 when
// factor is not above 0.
int cxTimerSetTimeScale(double factor);
