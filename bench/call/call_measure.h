// One measured call between two phone processes, whichever program they run: setup time from the
// dial to the caller's connected report, then CPU per second of call and peak memory of both.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>

struct ProcessFigures {
    double cpuPerSecond = -1; // CPU seconds per second of call
    double peakMegabytes = -1;
};

struct CallFigures {
    std::string failure; // empty when the call was measured
    double setupMs = -1;
    ProcessFigures caller, callee;
};

// How to drive one call: the two processes and the commands and reports of their program.
struct CallDriver {
    pid_t caller = -1;
    pid_t callee = -1;
    std::function<bool()> dial;             // false when the command was refused
    std::function<bool()> callerConnected;  // the caller reports the call connected
    std::function<bool()> calleeConnected;  // the callee reports it too
    std::function<void()> hangUp;           // the caller ends the call
    std::function<std::string()> diagnosis; // what both wrote, for a failure message
};

// Dials, waits for both to connect (15 s at most), keeps the call up for seconds, measures, hangs up.
CallFigures measureCall(const CallDriver& driver, std::chrono::seconds callLength);
