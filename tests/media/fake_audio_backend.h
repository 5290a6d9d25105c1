// A sound device pair driven by the test: captured frames are pushed by the test, every playback write
// is recorded, and writes go through only as the test allows them. Every call is logged by name.
#pragma once

#include "media/audio_backend.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class FakeAudioBackend : public AudioBackend {
  public:
    using Frame = std::vector<int16_t>;

    // Capture: the next read takes this frame (and waits while none is there).
    void PushCapture(Frame frame);
    // Playback: lets count more writes through (-1: all from now on).
    void AllowWrites(int count);
    std::vector<Frame> Writes() const;
    // Waits (up to 10 s) until at least count writes have been recorded.
    bool WaitWrites(size_t count) const;
    // Waits (up to 10 s) until the operation has been called.
    bool WaitCall(const std::string& name) const;
    bool WaitCaptureInterrupt() const;
    std::vector<std::string> Calls() const;
    // Makes the named open fail.
    void FailOpen(bool capture, bool playback);

    int CaptureOpen() override;
    int CaptureStart() override;
    int CaptureRead(int16_t* samples, int count) override;
    int CaptureQueued() override;
    void CaptureInterrupt() override;
    int CaptureStop() override;
    int CaptureClose() override;
    int PlaybackOpen() override;
    int PlaybackStart() override;
    int PlaybackWrite(const int16_t* samples, int count) override;
    void PlaybackInterrupt() override;
    int PlaybackStop() override;
    int PlaybackClose() override;

  private:
    void Log(const char* name);
    template <class Pred>
    bool WaitFor(Pred pred) const {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), pred);
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> calls_;
    std::deque<Frame> captured_;
    bool captureInterrupted_ = false;
    bool playbackInterrupted_ = false;
    int writesAllowed_ = 0;
    std::vector<Frame> writes_;
    bool failCaptureOpen_ = false;
    bool failPlaybackOpen_ = false;
};
