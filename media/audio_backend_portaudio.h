// The system's default capture and playback devices through PortAudio (ALSA, PulseAudio, PipeWire).
// A device that refuses 8 kHz is opened at its own rate and resampled. A machine without a sound device
// still gets the backend: its opens fail with a status line.
#pragma once

#include "media/audio_backend.h"

#include <memory>

// deviceRate 0 opens the devices at 8 kHz where they take it; any other rate opens them at that rate
// and resamples.
std::unique_ptr<AudioBackend> audioBackendPortAudioNew(int deviceRate = 0);
