/*
 * Scoped guard that locks the transaction layer's stack mutex when there is one, and counts each
 * thread's live guards for heldHere.
 */
#include "ua/ua_lock.h"

#include "transaction/sip_tx_lib.h"

namespace {
thread_local int t_depth = 0;
} // namespace

UaLock::UaLock() : lock_(sipTxStackLock()) {
    if (lock_ && cxMutexLock(lock_) != 0) lock_ = nullptr;
    ++t_depth;
}

UaLock::~UaLock() {
    --t_depth;
    if (lock_) cxMutexUnlock(lock_);
}

bool UaLock::heldHere() {
    return t_depth > 0;
}
