// Library-internal: holds the stack lock for a scope (every entry point of the library takes it).
#pragma once

#include "cx/cx_mutex.h"

class UaLock {
  public:
    UaLock();
    ~UaLock();
    UaLock(const UaLock&) = delete;
    UaLock& operator=(const UaLock&) = delete;

  private:
    CxMutex* lock_;
};
