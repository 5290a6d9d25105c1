// Sound files read whole into 8 kHz mono 16-bit samples, whatever their own rate and channels.
#pragma once

#include <cstdint>
#include <vector>

// Reads the sound file at path (any format libsndfile reads, WAV above all): channels are averaged and
// the rate converted to 8000. 0, or -1 when the file cannot be opened or read.
int soundClipLoad(const char* path, std::vector<int16_t>* samples);
