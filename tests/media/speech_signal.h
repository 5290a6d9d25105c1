// A speech-like test signal: a glottal pulse train with a wandering pitch, shaped by three formant
// resonators that move from vowel to vowel, in syllables of 250 ms.
#pragma once

#include <cstdint>
#include <vector>

std::vector<int16_t> speechSignal(double seconds, int sampleRate = 8000);
