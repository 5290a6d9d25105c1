/*
 * Builds seconds × sampleRate samples of vowel-like sound: a pulse train whose pitch wanders
 * between 95 and 145 Hz, plus faint noise, goes through three cascaded resonators whose
 * frequencies glide between four vowels each syllable, then gets a per-syllable envelope and is
 * scaled so the largest sample is 12000 in magnitude.
 */
#include "media/speech_signal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

struct Vowel {
    double formant[3];
};
// Formants of /a/, /i/, /u/, /e/ (Hz).
constexpr Vowel kVowels[] = {
    {{730, 1090, 2440}}, {{270, 2290, 3010}}, {{300, 870, 2240}}, {{530, 1840, 2480}}};
constexpr double kBandwidth[3] = {80, 100, 140};

struct Resonator {
    double y1 = 0.0, y2 = 0.0;
    double step(double x, double frequency, double bandwidth, int sampleRate) {
        // With an 80 Hz bandwidth at 8 kHz, r = exp(-0.0314) ≈ 0.969; c puts the pole pair at
        // angle 2π·frequency/sampleRate, and (1 − r) scales the input.
        double r = std::exp(-std::numbers::pi * bandwidth / sampleRate);
        double c = 2.0 * r * std::cos(2.0 * std::numbers::pi * frequency / sampleRate);
        double y = (1.0 - r) * x + c * y1 - r * r * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

} // namespace

std::vector<int16_t> speechSignal(double seconds, int sampleRate) {
    const int count = static_cast<int>(seconds * sampleRate);
    const int syllable = sampleRate / 4;
    std::vector<double> out(count);
    Resonator resonators[3];
    // Starting at 1.0 makes the very first sample a pulse.
    double phase = 1.0;
    unsigned noise = 12345;
    for (int i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / sampleRate;
        double pitch = 120.0 + 25.0 * std::sin(2.0 * std::numbers::pi * 0.7 * t);
        phase += pitch / sampleRate;
        double x = 0.0;
        if (phase >= 1.0) {
            phase -= 1.0;
            x = 1.0;
        }
        noise = noise * 1103515245u + 12345u;
        // Bits 16 to 30 give 0 to 32767, which becomes roughly −1 to 1 and then ±0.02.
        x += 0.02 * ((static_cast<double>(noise >> 16 & 0x7FFF) / 16384.0) - 1.0);

        // Formants glide from one vowel to the next over each syllable.
        int s = i / syllable;
        // At 8 kHz a syllable is 2000 samples, so sample 3000 has s = 1 and blend = 0.5, halfway
        // from /i/ to /u/.
        double blend = static_cast<double>(i % syllable) / syllable;
        const Vowel& from = kVowels[s % 4];
        const Vowel& to = kVowels[(s + 1) % 4];
        double y = x;
        for (int f = 0; f < 3; ++f) {
            double frequency = from.formant[f] + (to.formant[f] - from.formant[f]) * blend;
            y = resonators[f].step(y, frequency, kBandwidth[f], sampleRate);
        }
        // Rises from 0.25 at a syllable's edges to 1.0 at its middle.
        double envelope = 0.25 + 0.75 * std::pow(std::sin(std::numbers::pi * blend), 2);
        out[i] = y * envelope;
    }
    double peak = 0.0;
    for (double v : out)
        peak = std::max(peak, std::fabs(v));
    std::vector<int16_t> samples(count);
    for (int i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(std::lround(out[i] / peak * 12000.0));
    return samples;
}
