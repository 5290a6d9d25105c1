// Sound device buffers in the bytes of their format (u-law, a-law or 16-bit little-endian linear) to and
// from 16-bit samples.
#pragma once

#include "media/wave_format.h"

#include <cstdint>

// Codes count samples into out (count bytes for G.711, 2 * count for linear).
void waveSamplesToBytes(const WaveFormat& format, const int16_t* samples, int count, uint8_t* out);
// Decodes the samples held in length bytes into out and returns how many there were (a trailing odd
// byte of linear audio is left out).
int waveSamplesFromBytes(const WaveFormat& format, const uint8_t* bytes, int length, int16_t* out);
