// The two sides of the comparison, configured alike: two processes on 127.0.0.1, G.711 u-law, a WAV
// file as each microphone, what each hears recorded to a file, the callee answering on its own. Each
// call starts fresh processes.
#pragma once

#include "call_measure.h"

#include <chrono>
#include <filesystem>

struct CallPlan {
    std::chrono::seconds length{30};
    std::filesystem::path speech; // the microphone of both phones, longer than the call
};

// Two baresip instances.
CallFigures baresipCall(const CallPlan& plan);
// Two headless Dorvex phones.
CallFigures dorvexCall(const CallPlan& plan);
