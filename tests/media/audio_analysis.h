// Measuring sound in tests: the one comparison every audio test uses, and single-frequency levels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Largest normalised cross-correlation (-1 to 1) between the middle of recording (its first and last
// edgeSeconds left out) and reference shifted by up to maxLagMs either way. Lags at which less than
// half of that middle part overlaps the reference are not counted. 0 when nothing can be compared.
double audioMaxCorrelation(const std::vector<int16_t>& reference, const std::vector<int16_t>& recording,
                           int sampleRate = 8000, double edgeSeconds = 1.0, int maxLagMs = 500);

// Peak amplitude of the sine of the given frequency in samples[0, count) (Goertzel).
double audioToneAmplitude(const int16_t* samples, size_t count, double frequency, int sampleRate = 8000);

// Signal-to-noise ratio in dB of decoded against original (same length).
double audioSnrDb(const std::vector<int16_t>& original, const std::vector<int16_t>& decoded);
