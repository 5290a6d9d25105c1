/*
 * Measures test audio. audioMaxCorrelation finds the best normalized cross-correlation between a
 * reference and a recording over a range of lags. audioToneAmplitude estimates the amplitude at
 * one frequency with the Goertzel recurrence. audioSnrDb gives the signal-to-noise ratio of a
 * decoded signal against its original.
 */
#include "media/audio_analysis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double audioMaxCorrelation(const std::vector<int16_t>& reference, const std::vector<int16_t>& recording,
                           int sampleRate, double edgeSeconds, int maxLagMs) {
    // edgeSeconds are trimmed from both ends of the recording: at 8000 Hz and 1 s, a 40000-sample
    // recording keeps samples 8000 to 32000.
    const long edge = std::lround(edgeSeconds * sampleRate);
    const long begin = edge;
    const long end = static_cast<long>(recording.size()) - edge;
    if (end - begin <= 0) return 0.0;
    const long window = end - begin;
    // Milliseconds become samples: 200 ms at 8000 Hz is 1600, so 3201 lags are tried.
    const long maxLag = static_cast<long>(maxLagMs) * sampleRate / 1000;
    const long refSize = static_cast<long>(reference.size());
    double best = 0.0;
    for (long lag = -maxLag; lag <= maxLag; ++lag) {
        // recording[i] is compared with reference[i - lag]: a positive lag means the recording is late.
        long from = std::max(begin, lag);
        long to = std::min(end, refSize + lag);
        // Lags that overlap the reference for less than half the window are skipped, so a short
        // chance match cannot score high.
        if (to - from < window / 2) continue;
        double dot = 0.0, recEnergy = 0.0, refEnergy = 0.0;
        for (long i = from; i < to; ++i) {
            double r = recording[i];
            double f = reference[i - lag];
            dot += r * f;
            recEnergy += r * r;
            refEnergy += f * f;
        }
        // Lags where either side is silent are left out. best starts at 0, so a negative
        // correlation reports 0.
        if (recEnergy > 0.0 && refEnergy > 0.0) best = std::max(best, dot / std::sqrt(recEnergy * refEnergy));
    }
    return best;
}

double audioToneAmplitude(const int16_t* samples, size_t count, double frequency, int sampleRate) {
    if (count == 0) return 0.0;
    const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
    // Goertzel coefficient 2cos(w), where w is the target frequency in radians per sample.
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = 0; i < count; ++i) {
        double s0 = samples[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // Scaling the bin magnitude by 2/count gives about A for a sine of amplitude A that fills the
    // buffer at a bin frequency.
    return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(count);
}

double audioSnrDb(const std::vector<int16_t>& original, const std::vector<int16_t>& decoded) {
    double signal = 0.0, noise = 0.0;
    // Only the common length is compared. Identical inputs give infinity, and a silent original
    // with any error gives minus infinity.
    size_t n = std::min(original.size(), decoded.size());
    for (size_t i = 0; i < n; ++i) {
        double d = static_cast<double>(decoded[i]) - original[i];
        signal += static_cast<double>(original[i]) * original[i];
        noise += d * d;
    }
    if (noise == 0.0) return INFINITY;
    return 10.0 * std::log10(signal / noise);
}
