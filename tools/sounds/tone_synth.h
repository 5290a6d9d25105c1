// Builds 8 kHz signals from tone bursts and pauses: the raw material of the phone's sounds.
#pragma once

#include <cstdint>
#include <vector>

constexpr int TONE_SAMPLE_RATE = 8000;

struct ToneComponent {
    double frequency; // Hz
    double amplitude; // peak, in 16-bit sample units
};

class ToneSynth {
  public:
    // Appends ms milliseconds of the sum of the components, faded in and out over a few milliseconds
    // so that bursts start and end without a click.
    void tone(const std::vector<ToneComponent>& components, int ms);
    // Appends ms milliseconds of a warble: the components take turns, each for switchMs at a time.
    void warble(const std::vector<ToneComponent>& components, int switchMs, int ms);
    void silence(int ms);

    const std::vector<int16_t>& samples() const { return samples_; }

  private:
    std::vector<int16_t> samples_;
};
