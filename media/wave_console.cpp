/*
 * Formats a line into a 256-byte buffer, truncating longer text, then writes and flushes it.
 */
#include "media/wave_console.h"

#include <cstdarg>
#include <cstdio>

void waveConsolePrint(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fputs(line, stdout);
    std::fflush(stdout);
}
