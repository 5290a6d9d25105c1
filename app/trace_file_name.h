// The trace file of a run: "log_" + the application's start time as "%m%d_%H%M" in local time +
// ".txt" (log_1030_1405.txt for 30 October 14:05). Every restart of the call manager reuses it.
#pragma once

#include <ctime>
#include <string>

std::string traceFileName(std::time_t startTime);
