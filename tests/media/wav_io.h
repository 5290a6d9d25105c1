// WAV files for the audio tests: mono 16-bit written at any rate, read back whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// true when the whole file was written.
bool testWavWrite(const std::string& path, const std::vector<int16_t>& samples, int rate = 8000);
// The file's samples (first channel); rate gets the file's rate. Empty when it cannot be read.
std::vector<int16_t> testWavRead(const std::string& path, int* rate = nullptr);
