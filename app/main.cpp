// dorvex: the softphone. This build has no window: the phone runs headless, driven from standard
// input (see --help).
#include "app/headless/headless_options.h"
#include "app/headless/headless_phone.h"
#include "cx/cx_timer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#ifndef DORVEX_VERSION
// This version string is used when the build does not define DORVEX_VERSION.
#define DORVEX_VERSION "0.0.0"
#endif

namespace {

// g_phone is set only while phone lives in main, so the signal handler never reaches a destroyed
// object.
HeadlessPhone* g_phone = nullptr;

void onSignal(int) {
    if (g_phone) g_phone->Stop();
}

// Test-only: DORVEX_TIMER_SCALE=0.01 runs the protocol timers a hundred times faster.
void applyTimerScale() {
    const char* scale = std::getenv("DORVEX_TIMER_SCALE");
    if (!scale || !*scale) return;
    char* end = nullptr;
    double factor = std::strtod(scale, &end);
    // Trailing characters after the number, or a factor the timer module refuses, leave the timers
    // unchanged; "0.01x" is one example.
    if (*end || cxTimerSetTimeScale(factor) != 0)
        std::fprintf(stderr, "dorvex: ignoring DORVEX_TIMER_SCALE=%s (a number above 0)\n", scale);
}

} // namespace

// Exits with 64 on a bad command line. --help wins over --version when both are given.
int main(int argc, char** argv) {
    HeadlessOptions options;
    std::string error;
    if (!parseHeadlessOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "dorvex: %s\n", error.c_str());
        return 64;
    }
    if (options.help) {
        std::fputs(headlessUsage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("dorvex %s\n", DORVEX_VERSION);
        return 0;
    }
    applyTimerScale();

    // Ignoring SIGPIPE makes writes to a closed standard output fail with an error instead of
    // killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    HeadlessConsole console;
    HeadlessPhone phone(options, console);
    g_phone = &phone;
    // With no SA_RESTART flag, a signal interrupts poll with EINTR. The handler's eventfd write
    // wakes the loop in any case.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    int status = phone.Run(STDIN_FILENO);
    g_phone = nullptr;
    return status;
}
