/*
 * Counts a call's duration one call of Tick at a time, carrying 60 seconds into a minute and 60
 * minutes into an hour.
 */
#include "app/call_timer.h"

#include <cstdio>

void CallTimer::Reset() {
    seconds_ = minutes_ = hours_ = 0;
}

// For example, a tick at 00:59:59 gives 01:00:00; hours keep counting and never roll over to zero.
std::string CallTimer::Tick() {
    if (++seconds_ == 60) {
        seconds_ = 0;
        if (++minutes_ == 60) {
            minutes_ = 0;
            ++hours_;
        }
    }
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours_, minutes_, seconds_);
    return text;
}
