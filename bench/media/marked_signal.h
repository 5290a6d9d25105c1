// The microphone signal of the latency benchmark: silence with a loud tone burst every half second,
// and the detector that finds where a burst starts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int MARK_PERIOD_MS = 500;
constexpr int MARK_LENGTH_MS = 100;

// seconds of the signal: a 1 kHz burst of MARK_LENGTH_MS at the start of every period.
std::vector<int16_t> markedSignal(double seconds);
// Writes samples as 8 kHz mono 16-bit WAV. true when written whole.
bool markedSignalWrite(const std::string& path, const std::vector<int16_t>& samples);

// Finds burst starts in consecutive frames: true for the first loud frame after a quiet one.
class MarkDetector {
  public:
    bool Onset(const int16_t* samples, int count);

  private:
    bool loud_ = false;
};
