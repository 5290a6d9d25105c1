/*
 * Wraps a one-channel speexdsp resampler at VoIP quality behind an opaque State made in the
 * constructor and destroyed in the destructor. Process feeds the input in as many passes as
 * speexdsp needs and appends every output to the caller's vector.
 */
#include "media/audio_resampler.h"

#include <speex/speex_resampler.h>

struct AudioResampler::State {
    SpeexResamplerState* speex;
};

AudioResampler::AudioResampler(int inRate, int outRate) : inRate_(inRate), outRate_(outRate) {
    // A non-positive rate or a failed init leaves state_ null, which Valid reports.
    if (inRate <= 0 || outRate <= 0) return;
    int error = 0;
    SpeexResamplerState* speex =
        speex_resampler_init(1, static_cast<spx_uint32_t>(inRate), static_cast<spx_uint32_t>(outRate),
                             SPEEX_RESAMPLER_QUALITY_VOIP, &error);
    if (!speex || error != RESAMPLER_ERR_SUCCESS) {
        if (speex) speex_resampler_destroy(speex);
        return;
    }
    // Drops the filter's leading zeros so output starts without the start-up delay.
    speex_resampler_skip_zeros(speex);
    state_ = new State{speex};
}

AudioResampler::~AudioResampler() {
    if (!state_) return;
    speex_resampler_destroy(state_->speex);
    delete state_;
}

void AudioResampler::Process(const int16_t* in, size_t count, std::vector<int16_t>& out) {
    if (!state_ || !in) return;
    while (count > 0) {
        spx_uint32_t inLen = static_cast<spx_uint32_t>(count);
        // Expected output plus slack: 160 samples from 8000 to 48000 get 960 + 16.
        const size_t room = count * static_cast<size_t>(outRate_) / static_cast<size_t>(inRate_) + 16;
        const size_t at = out.size();
        out.resize(at + room);
        spx_uint32_t outLen = static_cast<spx_uint32_t>(room);
        speex_resampler_process_int(state_->speex, 0, in, &inLen, out.data() + at, &outLen);
        out.resize(at + outLen);
        // Ends when speexdsp takes and gives nothing, so the loop cannot spin.
        if (inLen == 0 && outLen == 0) break;
        in += inLen;
        count -= inLen;
    }
}
