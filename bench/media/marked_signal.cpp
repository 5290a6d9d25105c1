/*
 * Builds the marked microphone signal, writes it to a WAV file through libsndfile, and finds burst
 * starts from the mean loudness of each frame, using hysteresis.
 */
#include "marked_signal.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sndfile.h>

namespace {

constexpr int kRate = 8000;
// Mean absolute sample above which a frame counts as loud, and below which as quiet again.
constexpr double kLoud = 1500.0;
constexpr double kQuiet = 300.0;

} // namespace

std::vector<int16_t> markedSignal(double seconds) {
    std::vector<int16_t> samples(static_cast<size_t>(seconds * kRate));
    // At 8000 Hz a 500 ms period is 4000 samples and a 100 ms burst is 800, so samples 0 to 799 of
    // each period carry the tone and the rest stay zero.
    const size_t period = kRate * MARK_PERIOD_MS / 1000;
    const size_t burst = kRate * MARK_LENGTH_MS / 1000;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (i % period < burst)
            samples[i] = static_cast<int16_t>(
                std::lround(8000.0 * std::sin(2.0 * std::numbers::pi * 1000.0 * i / kRate)));
    }
    return samples;
}

bool markedSignalWrite(const std::string& path, const std::vector<int16_t>& samples) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    const auto count = static_cast<sf_count_t>(samples.size());
    const bool whole = sf_write_short(file, samples.data(), count) == count;
    // The file is closed even when the write came up short, and both must succeed for true.
    return sf_close(file) == 0 && whole;
}

bool MarkDetector::Onset(const int16_t* samples, int count) {
    if (count <= 0) return false;
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += std::abs(static_cast<int>(samples[i]));
    const double level = sum / count;
    // A frame of mean 2000 after quiet gives true; a next frame of mean 800 keeps loud_ set
    // without a new onset, and only a frame below 300 re-arms the detector.
    const bool onset = !loud_ && level >= kLoud;
    if (level >= kLoud) loud_ = true;
    if (level < kQuiet) loud_ = false;
    return onset;
}
