// Library-internal: holds the stack lock for a scope (every entry point of the library takes it).
#pragma once

#include "cx/cx_mutex.h"

class UaLock {
  public:
    UaLock();
    ~UaLock();
    UaLock(const UaLock&) = delete;
    UaLock& operator=(const UaLock&) = delete;

    // Whether the calling thread holds the lock through a UaLock.
    static bool heldHere();

  private:
    CxMutex* lock_;
};
