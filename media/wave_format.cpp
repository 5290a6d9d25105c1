/*
 * Maps a codec number to a sound device format, checking bits, rate, channels and frame time
 * before anything is written to either output.
 */
#include "media/wave_format.h"

#include "media/audio_backend.h"

int waveFormatForCodec(int codec, int bits, int rate, int channels, int frameMs, WaveFormat* format,
                       int* bufferSize) {
    if (!format || !bufferSize) return -1;
    int tag = 0;
    int wantBits = 0;
    switch (codec) {
    case 0:
        tag = WAVE_TAG_ULAW;
        wantBits = 8;
        break;
    case 8:
        tag = WAVE_TAG_ALAW;
        wantBits = 8;
        break;
    case 24:
        tag = WAVE_TAG_PCM;
        wantBits = 16;
        break;
    default:
        return -1;
    }
    if (bits != wantBits || rate != AUDIO_RATE || channels != 1) return -1;
    if (frameMs <= 0 || frameMs > 1000) return -1;
    // At 8000 samples per second a 20 ms frame gives 160 samples, and a 1 ms frame gives 8.
    const int samples = rate * frameMs / 1000;
    if (samples <= 0 || samples > AUDIO_MAX_FRAME_SAMPLES) return -1;

    WaveFormat f;
    f.formatTag = tag;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.avgBytesPerSec = rate * (bits / 8);
    f.blockAlign = channels * bits / 8;
    f.bitsPerSample = bits;
    f.extraSize = 0;
    *format = f;
    *bufferSize = f.avgBytesPerSec * frameMs / 1000;
    return 0;
}
