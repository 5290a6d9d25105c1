// Writes 8 kHz mono 16-bit PCM WAV files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// true when the whole file was written; otherwise the reason is on standard error.
bool wavFileWrite(const std::string& path, const std::vector<int16_t>& samples);
