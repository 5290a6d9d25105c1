/*
 * Renders tone recipes into 8 kHz 16-bit samples appended to one buffer, so tone, warble and
 * silence calls lay sounds end to end in call order. Each burst restarts its sine phase at sample
 * zero, fades over its first and last 40 samples, and is clamped and rounded to 16 bits.
 */
#include "tone_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kFadeSamples = 40; // 5 ms

int samplesIn(int ms) {
    return ms * TONE_SAMPLE_RATE / 1000;
}

// Raised-cosine gain at the edges of a burst of count samples.
double fadeGain(int i, int count) {
    int edge = std::min(i, count - 1 - i);
    if (edge >= kFadeSamples) return 1.0;
    // Edge 0 gives about 0.0004 and edge 39 about 0.9996; from edge 40 the gain is 1.
    return 0.5 - 0.5 * std::cos(std::numbers::pi * (edge + 0.5) / kFadeSamples);
}

int16_t toSample(double value) {
    return static_cast<int16_t>(std::lround(std::clamp(value, -32768.0, 32767.0)));
}

double componentAt(const ToneComponent& c, int i) {
    return c.amplitude * std::sin(2.0 * std::numbers::pi * c.frequency * i / TONE_SAMPLE_RATE);
}

} // namespace

void ToneSynth::tone(const std::vector<ToneComponent>& components, int ms) {
    int count = samplesIn(ms);
    for (int i = 0; i < count; ++i) {
        double value = 0.0;
        for (const ToneComponent& c : components)
            value += componentAt(c, i);
        samples_.push_back(toSample(value * fadeGain(i, count)));
    }
}

void ToneSynth::warble(const std::vector<ToneComponent>& components, int switchMs, int ms) {
    int count = samplesIn(ms);
    int turn = samplesIn(switchMs);
    for (int i = 0; i < count; ++i) {
        // With switchMs 50 a turn is 400 samples, so samples 0-399 use the first component,
        // 400-799 the second, and so on cyclically.
        const ToneComponent& c = components[(i / turn) % components.size()];
        samples_.push_back(toSample(componentAt(c, i) * fadeGain(i, count)));
    }
}

void ToneSynth::silence(int ms) {
    samples_.insert(samples_.end(), samplesIn(ms), 0);
}
