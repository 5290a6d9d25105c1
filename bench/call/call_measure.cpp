/*
 * Drives one call through a CallDriver's callbacks and measures it. The setup time runs from just
 * before the dial to the first poll at which the caller reports connected. CPU per second is the
 * change in process CPU seconds across a sleep of the call length, divided by the wall time
 * actually slept. Any failure returns the figures gathered so far, with the reason and the tail of
 * both programs' output.
 */
#include "call_measure.h"

#include "interop/process_usage.h"

#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Polls ready every millisecond (setup times on loopback are a few milliseconds) until it holds or
// limit passes; the moment it held, or nothing.
bool waitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit, Clock::time_point* when) {
    const Clock::time_point until = Clock::now() + limit;
    for (;;) {
        // ready is checked before the deadline, so a report already present counts even with a
        // zero limit.
        if (ready()) {
            *when = Clock::now();
            return true;
        }
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::string tail(const std::string& text, size_t length = 3000) {
    // Keeps only the last length characters and marks the cut with a leading "...".
    return text.size() <= length ? text : "..." + text.substr(text.size() - length);
}

} // namespace

CallFigures measureCall(const CallDriver& d, std::chrono::seconds callLength) {
    CallFigures figures;
    auto fail = [&](const std::string& why) {
        figures.failure = why + "\n" + tail(d.diagnosis());
        return figures;
    };
    if (d.caller < 0 || d.callee < 0) return fail("a phone process was not found in /proc");

    const Clock::time_point dialled = Clock::now();
    if (!d.dial()) return fail("the caller refused the dial command");
    Clock::time_point connected;
    if (!waitUntil(d.callerConnected, std::chrono::seconds(15), &connected))
        return fail("the caller did not report the call connected within 15 s");
    // The setup time includes the dial command itself, because dialled is taken before it.
    figures.setupMs = std::chrono::duration<double, std::milli>(connected - dialled).count();
    Clock::time_point calleeAt;
    // The callee is awaited so that the measured interval covers an established call; its own time
    // is not recorded.
    if (!waitUntil(d.calleeConnected, std::chrono::seconds(5), &calleeAt))
        return fail("the callee did not report the call connected within 5 s");

    const double callerStart = processCpuSeconds(d.caller), calleeStart = processCpuSeconds(d.callee);
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(callLength);
    const double callerEnd = processCpuSeconds(d.caller), calleeEnd = processCpuSeconds(d.callee);
    // The real elapsed time is the divisor because the sleep can overrun. For example, 0.6 CPU s
    // over 30.0 s gives 0.02, reported as 20 ms per s.
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    figures.caller.peakMegabytes = processPeakMegabytes(d.caller);
    figures.callee.peakMegabytes = processPeakMegabytes(d.callee);
    // Peak memory is read before hangup, and hangup comes before the checks, so a failed reading
    // still ends the call.
    d.hangUp();
    // Any negative reading is treated as the process having ended during the call.
    if (callerStart < 0 || calleeStart < 0 || callerEnd < 0 || calleeEnd < 0 ||
        figures.caller.peakMegabytes < 0 || figures.callee.peakMegabytes < 0)
        return fail("a phone process ended during the call");
    figures.caller.cpuPerSecond = (callerEnd - callerStart) / wall;
    figures.callee.cpuPerSecond = (calleeEnd - calleeStart) / wall;
    return figures;
}
