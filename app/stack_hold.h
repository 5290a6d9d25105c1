// Holds the stack lock for a scope; nothing when there is no lock (the user agent does not run).
#pragma once

#include "cx/cx_mutex.h"

class StackHold {
  public:
    explicit StackHold(CxMutex* lock) : lock_(lock && cxMutexLock(lock) == 0 ? lock : nullptr) {}
    ~StackHold() {
        if (lock_) cxMutexUnlock(lock_);
    }
    StackHold(const StackHold&) = delete;
    StackHold& operator=(const StackHold&) = delete;
    // False when no lock is held: the user agent does not run.
    explicit operator bool() const { return lock_ != nullptr; }

  private:
    CxMutex* lock_;
};
