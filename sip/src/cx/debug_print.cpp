#include "cx/debug_print.h"

#include <mutex>
#include <utility>

namespace {
// Recursive so that a sink may itself write a status line.
std::recursive_mutex g_sinkLock;
DebugSink g_sink;
} // namespace

void DebugPrint(const char* text) {
    if (!text) return;
    std::lock_guard<std::recursive_mutex> hold(g_sinkLock);
    if (g_sink) g_sink(text);
}

void debugPrintSetSink(DebugSink sink) {
    std::lock_guard<std::recursive_mutex> hold(g_sinkLock);
    g_sink = std::move(sink);
}

void debugPrintClearSink() {
    DebugSink old;
    {
        std::lock_guard<std::recursive_mutex> hold(g_sinkLock);
        old = std::move(g_sink);
        g_sink = nullptr;
    }
}
