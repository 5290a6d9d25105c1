/*
 * Runs a C-style function on a std::thread whose lambda stores its return value in the record;
 * cxThreadFree joins the thread and then deletes the record.
 */
#include "cx/cx_thread.h"

#include <new>
#include <system_error>

CxThread* cxThreadNew(CxThreadFunc function, void* argument) {
    if (!function) return nullptr;
    auto* t = new (std::nothrow) CxThread;
    if (!t) return nullptr;
    try {
        t->thread = std::thread([t, function, argument] { t->exitCode = function(argument); });
    } catch (const std::system_error&) {
        delete t;
        return nullptr;
    }
    return t;
}

int cxThreadFree(CxThread* t) {
    // A thread cannot join itself, so a thread freeing its own record gets -1.
    if (!t || !t->thread.joinable() || t->thread.get_id() == std::this_thread::get_id()) return -1;
    t->thread.join();
    delete t;
    return 0;
}
