// Status lines for the user. Any thread may write one; the application installs the sink that shows
// them (standard output when headless, the debug window otherwise). Without a sink nothing happens.
#pragma once

#include <functional>

// Receives one status line, without a line break; the sink adds the break its display needs.
// Calls are serialised: lines arrive whole and in the order they were written.
using DebugSink = std::function<void(const char* text)>;

void DebugPrint(const char* text);

// Installs the sink, replacing any earlier one.
void debugPrintSetSink(DebugSink sink);
// Removes the sink. Returns once no line is being delivered to it any more.
void debugPrintClearSink();
