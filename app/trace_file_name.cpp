/*
 * Formats the trace file name from the start time, converted to local time.
 */
#include "app/trace_file_name.h"

std::string traceFileName(std::time_t startTime) {
    std::tm local{};
    localtime_r(&startTime, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%m%d_%H%M", &local);
    return std::string("log_") + stamp + ".txt";
}
