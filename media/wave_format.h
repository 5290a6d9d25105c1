// The sound device formats the phone opens, by codec number: u-law and a-law (8 bits, 20 ms frames) and
// 16-bit linear PCM (10 ms frames for G.729), always 8000 samples per second, one channel.
#pragma once

constexpr int WAVE_TAG_PCM = 1;
constexpr int WAVE_TAG_ALAW = 6;
constexpr int WAVE_TAG_ULAW = 7;

struct WaveFormat {
    int formatTag = 0;
    int channels = 0;
    int samplesPerSec = 0;
    int avgBytesPerSec = 0;
    int blockAlign = 0;
    int bitsPerSample = 0;
    int extraSize = 0;
};

// Fills format and bufferSize (bytes per buffer: avgBytesPerSec * frameMs / 1000) for codec 0 (u-law),
// 8 (a-law) or 24 (linear). 0, or -1 with nothing filled for any other codec, for bits that do not
// match the codec's format, for a rate other than 8000, more than one channel, or a frame time that
// gives no sample or more than AUDIO_MAX_FRAME_SAMPLES (audio_backend.h).
int waveFormatForCodec(int codec, int bits, int rate, int channels, int frameMs, WaveFormat* format,
                       int* bufferSize);

// Samples in a buffer of bufferSize bytes of the format.
inline int waveFormatSamples(const WaveFormat& format, int bufferSize) {
    return format.blockAlign > 0 ? bufferSize / format.blockAlign : 0;
}
