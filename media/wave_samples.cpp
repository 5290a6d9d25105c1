/*
 * Converts between 16-bit samples and the byte layout of a sound device format. The two G.711 tags
 * go through the g711 codec at one byte per sample, and every other tag is treated as 16-bit
 * little-endian linear.
 */
#include "media/wave_samples.h"

#include "media/g711.h"

void waveSamplesToBytes(const WaveFormat& format, const int16_t* samples, int count, uint8_t* out) {
    if (count <= 0) return;
    switch (format.formatTag) {
    case WAVE_TAG_ULAW:
        g711UlawEncode(samples, out, static_cast<size_t>(count));
        break;
    case WAVE_TAG_ALAW:
        g711AlawEncode(samples, out, static_cast<size_t>(count));
        break;
    default:
        for (int i = 0; i < count; ++i) {
            // Low byte first: sample -2 (0xfffe) becomes bytes 0xfe then 0xff.
            const uint16_t v = static_cast<uint16_t>(samples[i]);
            out[2 * i] = static_cast<uint8_t>(v & 0xff);
            out[2 * i + 1] = static_cast<uint8_t>(v >> 8);
        }
        break;
    }
}

int waveSamplesFromBytes(const WaveFormat& format, const uint8_t* bytes, int length, int16_t* out) {
    if (length <= 0) return 0;
    switch (format.formatTag) {
    case WAVE_TAG_ULAW:
        g711UlawDecode(bytes, out, static_cast<size_t>(length));
        return length;
    case WAVE_TAG_ALAW:
        g711AlawDecode(bytes, out, static_cast<size_t>(length));
        return length;
    default: {
        // Five bytes give two samples; the fifth byte is not read.
        const int count = length / 2;
        for (int i = 0; i < count; ++i)
            out[i] = static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
        return count;
    }
    }
}
