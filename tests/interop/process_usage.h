// What a running peer process costs, read from /proc (CPU time, peak resident memory), and finding
// that process by the private folder it was started with.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

// The process whose program is named program (argv[0]'s last part) and one of whose arguments starts
// with folder: the peer itself, not the `timeout` that watches it. -1 when there is none.
pid_t processUsingFolder(const std::string& program, const std::filesystem::path& folder);

// User plus system CPU seconds the process has used so far (all its threads); negative when unreadable.
double processCpuSeconds(pid_t pid);

// The process's peak resident memory (VmHWM) in megabytes; negative when unreadable.
double processPeakMegabytes(pid_t pid);
