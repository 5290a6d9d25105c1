/*
 * Decodes a sound file with libsndfile, averages its channels into mono, and resamples to
 * AUDIO_RATE only when the file's rate differs.
 */
#include "media/sound_clip.h"

#include "media/audio_backend.h"
#include "media/audio_resampler.h"

#include <sndfile.h>

int soundClipLoad(const char* path, std::vector<int16_t>* samples) {
    if (!path || !samples) return -1;
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (!file) return -1;
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0) {
        sf_close(file);
        return -1;
    }
    const size_t channels = static_cast<size_t>(info.channels);
    std::vector<int16_t> interleaved(static_cast<size_t>(info.frames) * channels);
    const sf_count_t got = sf_readf_short(file, interleaved.data(), info.frames);
    sf_close(file);
    if (got < 0) return -1;

    // Sized by the frames actually read, which can be fewer than info.frames.
    std::vector<int16_t> mono(static_cast<size_t>(got));
    for (size_t i = 0; i < mono.size(); ++i) {
        long sum = 0;
        for (size_t c = 0; c < channels; ++c)
            sum += interleaved[i * channels + c];
        // Integer division truncates toward zero. For example, stereo samples 3 and -6 sum to -3
        // and give -1.
        mono[i] = static_cast<int16_t>(sum / static_cast<long>(channels));
    }
    if (info.samplerate == AUDIO_RATE) {
        *samples = std::move(mono);
        return 0;
    }
    // An invalid resampler fails the load and leaves *samples as it was.
    AudioResampler resampler(info.samplerate, AUDIO_RATE);
    if (!resampler.Valid()) return -1;
    std::vector<int16_t> out;
    resampler.Process(mono.data(), mono.size(), out);
    *samples = std::move(out);
    return 0;
}
