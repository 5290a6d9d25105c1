// Failure lines of the sound device threads: one line each on the process's standard output.
#pragma once

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void waveConsolePrint(const char* format, ...);
