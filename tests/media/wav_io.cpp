/*
 * Writes mono 16-bit PCM WAV files and reads any WAV file back as its first channel, both through
 * libsndfile.
 */
#include "media/wav_io.h"

#include <sndfile.h>

bool testWavWrite(const std::string& path, const std::vector<int16_t>& samples, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    const sf_count_t count = static_cast<sf_count_t>(samples.size());
    const bool whole = sf_write_short(file, samples.data(), count) == count;
    // The file is closed even after a short write, and true needs both every sample written and a
    // clean close.
    return sf_close(file) == 0 && whole;
}

std::vector<int16_t> testWavRead(const std::string& path, int* rate) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return {};
    std::vector<int16_t> all(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t got = sf_readf_short(file, all.data(), info.frames);
    sf_close(file);
    std::vector<int16_t> samples;
    for (sf_count_t i = 0; i < got; ++i)
        samples.push_back(all[static_cast<size_t>(i) * static_cast<size_t>(info.channels)]);
    if (rate) *rate = info.samplerate;
    return samples;
}
