// A started thread that can be waited for.
#pragma once

#include <thread>

using CxThreadFunc = unsigned (*)(void* argument);

struct CxThread {
    std::thread thread;
    unsigned exitCode = 0; // what the function returned, valid after cxThreadFree has waited
};

// Starts function(argument) on a new thread. Null when the thread cannot be created.
CxThread* cxThreadNew(CxThreadFunc function, void* argument);
// Waits for the thread to end and frees the record: 0, or -1 when t is null or the wait cannot be
// done (a thread waiting for itself); then nothing is freed.
int cxThreadFree(CxThread* t);
