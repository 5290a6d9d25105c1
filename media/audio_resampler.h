// Converts a stream of mono 16-bit samples from one rate to another (speexdsp, VoIP quality). Keeps
// its filter history from one call to the next, so a stream may be fed in pieces of any size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class AudioResampler {
  public:
    // Valid() tells whether the resampler could be made (both rates positive).
    AudioResampler(int inRate, int outRate);
    ~AudioResampler();
    AudioResampler(const AudioResampler&) = delete;
    AudioResampler& operator=(const AudioResampler&) = delete;

    bool Valid() const { return state_ != nullptr; }
    // Appends the converted samples of in[0, count) to out.
    void Process(const int16_t* in, size_t count, std::vector<int16_t>& out);

  private:
    struct State;
    State* state_ = nullptr;
    int inRate_;
    int outRate_;
};
