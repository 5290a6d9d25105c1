// The duration of the call that is up, counted by one tick a second: hours, minutes and seconds.
#pragma once

#include <cstdint>
#include <string>

class CallTimer {
  public:
    // Back to 00:00:00.
    void Reset();
    // Adds one second and returns the duration as "%02d:%02d:%02d" (hours, minutes, seconds).
    std::string Tick();

  private:
    uint16_t seconds_ = 0;
    uint16_t minutes_ = 0;
    uint16_t hours_ = 0;
};
