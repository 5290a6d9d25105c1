// The voice path: captured buffers coded and sent, received payloads stored and played.
#include "media/g729.h"
#include "media/media_manager.h"
#include "media/media_manager_codec.h"
#include "media/wave_samples.h"
#include "rtp/kiv_rtp.h"

#include <algorithm>

namespace {

// Most bytes of captured G.711 one packet carries.
constexpr int kMaxPacket = 4096;

const WaveFormat& linearFormat() {
    static const WaveFormat format = [] {
        WaveFormat f;
        int size = 0;
        waveFormatForCodec(MEDIA_CODEC_G729, 16, AUDIO_RATE, 1, 10, &f, &size);
        return f;
    }();
    return format;
}

} // namespace

int MediaManager::TakeKeyTone(int codec, uint8_t* out) {
    if (keyTone_ < 0) return -1;
    std::lock_guard<std::mutex> hold(lock_);
    const int index = keyTone_;
    if (index < 0) return -1;
    if (codec == MEDIA_CODEC_G729) {
        // G.729 carries no in-band tone: the key is only heard locally.
        keyTone_ = -1;
        return -1;
    }
    const MediaKeyTone& tone = codec == MEDIA_CODEC_ALAW ? tones_.alaw[index] : tones_.ulaw[index];
    const int packet = mediaCodecInfo(codec).bytesPerPacket;
    int count = packet;
    if (keyTonePos_ + packet >= tone.length) {
        count = std::max(0, tone.length - keyTonePos_);
        keyTone_ = -1;
    }
    std::copy_n(tone.data + keyTonePos_, count, out);
    keyTonePos_ += count;
    return count > 0 ? count : -1; // an empty tone file leaves the microphone's audio in place
}

int MediaManager::OnCapture(const uint8_t* data, int length) {
    if (!data || length <= 0) return 0;
    const int codec = codec_;
    uint8_t tone[SOUND_KEY_TONE_MAX];
    const int toneBytes = TakeKeyTone(codec, tone);
    if (toneBytes >= 0) {
        const int sent = kivRTPWrite(slot_, nullptr, tone, toneBytes);
        return std::min(toneBytes, sent);
    }
    if (codec == MEDIA_CODEC_G729) {
        int16_t samples[G729_FRAME_SAMPLES] = {};
        waveSamplesFromBytes(linearFormat(), data, std::min(length, 2 * G729_FRAME_SAMPLES), samples);
        uint8_t frame[G729_FRAME_BYTES];
        if (g729Encode(samples, frame) != 0) return 0;
        const int sent = kivRTPWrite(slot_, nullptr, frame, G729_FRAME_BYTES);
        return std::min(length, sent);
    }
    const int sent = kivRTPWrite(slot_, nullptr, data, std::min(length, kMaxPacket));
    return std::min(length, sent);
}

int MediaManager::OnPlayback(uint8_t* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    if (codec_ != MEDIA_CODEC_G729) return std::max(0, byteRingRead(ring_, buffer, size));
    // G.729 never waits for the network: a frame not (fully) there is played as zero bytes.
    uint8_t frame[G729_FRAME_BYTES] = {};
    byteRingRead(ring_, frame, G729_FRAME_BYTES);
    int16_t samples[G729_FRAME_SAMPLES];
    if (g729Decode(frame, samples, 0) != 0) return 0;
    const int count = std::min(G729_FRAME_SAMPLES, size / 2);
    waveSamplesToBytes(linearFormat(), samples, count, buffer);
    return 2 * count;
}

int MediaManager::OnRtpPayload(int /*slot*/, const uint8_t* payload, int length) {
    if (!payload || length <= 0) return 0;
    int count = length;
    if (codec_ == MEDIA_CODEC_G729) {
        // Only whole frames go in: a cut frame (buffer full, or a trailing comfort-noise frame of two
        // bytes) would shift every later frame. This thread is the only writer, so the space seen
        // here can only grow before the write.
        count = std::min(length, byteRingSpace(ring_));
        count -= count % G729_FRAME_BYTES;
        if (count == 0) return 0;
    }
    return std::max(0, byteRingWrite(ring_, payload, count));
}
