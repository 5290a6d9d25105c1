// Mutual exclusion with a hold counter and a guarded shutdown.
#pragma once

#include <atomic>
#include <mutex>

enum CxMutexKind {
    CX_MUTEX_LOCAL = 0, // in-process, recursive: the holder may take it again
    CX_MUTEX_NAMED = 1, // system-wide named mutex; not available here (cxMutexNew refuses it)
};

struct CxMutex {
    int kind = CX_MUTEX_LOCAL;
    int key = 0;
    std::atomic<int> holds{0};   // successful locks not yet unlocked
    std::atomic<int> closing{0}; // set when cxMutexFree starts; no new locks after that
    std::atomic<int> waiters{0}; // threads inside cxMutexLock; cxMutexFree waits for them too
    std::recursive_mutex* section = nullptr;
};

// A new mutex, or null when kind is not CX_MUTEX_LOCAL (the named kind is refused) or allocation fails.
CxMutex* cxMutexNew(int kind, int key);
// 0, or -1 when m is null, closing or has no section.
int cxMutexLock(CxMutex* m);
// 0, or -1 when m is null or has no section.
int cxMutexUnlock(CxMutex* m);
// Marks m closing, waits up to about two seconds for its holders to let go, then frees it. When the
// holders do not let go it logs a warning and leaves m allocated and closing.
void cxMutexFree(CxMutex* m);
