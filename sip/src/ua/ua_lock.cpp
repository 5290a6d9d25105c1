#include "ua/ua_lock.h"

#include "transaction/sip_tx_lib.h"

UaLock::UaLock() : lock_(sipTxStackLock()) {
    if (lock_) cxMutexLock(lock_);
}

UaLock::~UaLock() {
    if (lock_) cxMutexUnlock(lock_);
}
