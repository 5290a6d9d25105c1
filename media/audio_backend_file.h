// Sound devices made of files, for a phone without a sound card and for tests. Capture plays the
// samples of a sound file in real time from its start at every CaptureOpen, then silence; playback
// writes 8 kHz mono 16-bit WAV in real time, with silence wherever the device ran dry, so the file is a
// real-time record of what played while playback ran. Both are paced by the system clock and keep at
// most AUDIO_FILE_QUEUE_SAMPLES queued.
#pragma once

#include "media/audio_backend.h"

#include <memory>
#include <string>

// 80 ms: four frames of 20 ms.
constexpr int AUDIO_FILE_QUEUE_SAMPLES = 640;

// capturePath: the sound file read as the microphone (empty: silence). playbackPath: the WAV file written
// (empty: playback is paced and discarded); it is created at the first PlaybackOpen and written until the
// backend is destroyed.
std::unique_ptr<AudioBackend> audioBackendFileNew(const std::string& capturePath,
                                                  const std::string& playbackPath);
