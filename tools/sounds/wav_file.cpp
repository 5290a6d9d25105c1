/*
 * Writes samples as one mono 16-bit PCM WAV at TONE_SAMPLE_RATE through libsndfile.
 */
#include "wav_file.h"

#include "tone_synth.h"

#include <cstdio>
#include <sndfile.h>

bool wavFileWrite(const std::string& path, const std::vector<int16_t>& samples) {
    SF_INFO info{};
    info.samplerate = TONE_SAMPLE_RATE;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    sf_count_t count = static_cast<sf_count_t>(samples.size());
    bool whole = sf_write_short(file, samples.data(), count) == count;
    if (!whole) std::fprintf(stderr, "%s: %s\n", path.c_str(), sf_strerror(file));
    // The file is closed even after a short write, and a failing close also counts as failure.
    if (sf_close(file) != 0) whole = false;
    return whole;
}
