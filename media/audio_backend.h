// What a sound device pair must do for WaveAudio: capture from and play to the system's default devices
// at 8000 samples per second, one channel, signed 16-bit samples. Each direction is used by one thread at
// a time (capture by the capture thread, playback by the output thread), opened, started, stopped and
// closed by the caller of WaveAudio; the two directions may be used at the same time.
//
// A device keeps only a few frames queued and is paced by its own clock: a read waits until the samples
// have been captured, a write waits until there is room for them. Nothing spins.
#pragma once

#include <cstdint>

constexpr int AUDIO_RATE = 8000;
// Longest frame WaveAudio reads or writes at once (60 ms).
constexpr int AUDIO_MAX_FRAME_SAMPLES = 480;

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;

    // Results: 0 on success, -1 on failure. Open failures are reported as a status line (DebugPrint).
    virtual int CaptureOpen() = 0;
    virtual int CaptureStart() = 0;
    // Waits until count samples (at most AUDIO_MAX_FRAME_SAMPLES) have been captured and copies them:
    // 1, 0 when the wait was interrupted, -1 when the device failed or is not started.
    virtual int CaptureRead(int16_t* samples, int count) = 0;
    // Samples captured and not yet read; a read of that many does not wait.
    virtual int CaptureQueued() = 0;
    // From now until the next CaptureStart, a read that would wait returns 0 at once.
    virtual void CaptureInterrupt() = 0;
    virtual int CaptureStop() = 0;
    virtual int CaptureClose() = 0;

    virtual int PlaybackOpen() = 0;
    virtual int PlaybackStart() = 0;
    // Waits until the device has room for count samples (at most AUDIO_MAX_FRAME_SAMPLES) and queues
    // them: 1, 0 when the wait was interrupted, -1 when the device failed or is not started.
    virtual int PlaybackWrite(const int16_t* samples, int count) = 0;
    // From now until the next PlaybackStart, a write that would wait returns 0 at once.
    virtual void PlaybackInterrupt() = 0;
    // Plays what is queued (a few frames at most) and stops.
    virtual int PlaybackStop() = 0;
    virtual int PlaybackClose() = 0;
};
