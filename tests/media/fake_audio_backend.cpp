/*
 * Implements the test-driven audio backend. Each operation takes mutex_ and signals changed_, so
 * that test threads in WaitFor and backend threads blocked in CaptureRead or PlaybackWrite
 * re-check their conditions. All except CaptureRead, CaptureQueued, PlaybackWrite and
 * PlaybackInterrupt also log their name in calls_. Captured frames wait in captured_ until a read
 * takes one, and playback writes block until AllowWrites grants them, then are copied into
 * writes_. The Interrupt calls release a blocked read or write, and the matching Start clears that
 * flag again.
 */
#include "media/fake_audio_backend.h"

#include <algorithm>

void FakeAudioBackend::PushCapture(Frame frame) {
    std::lock_guard<std::mutex> lock(mutex_);
    captured_.push_back(std::move(frame));
    changed_.notify_all();
}

void FakeAudioBackend::AllowWrites(int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A negative count, or a budget already unlimited, leaves it at -1 for good. Otherwise the
    // count is added: 2 then 3 gives 5, and 2 then -1 gives -1, which a later 4 does not change.
    writesAllowed_ = count < 0 || writesAllowed_ < 0 ? -1 : writesAllowed_ + count;
    changed_.notify_all();
}

std::vector<FakeAudioBackend::Frame> FakeAudioBackend::Writes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writes_;
}

bool FakeAudioBackend::WaitWrites(size_t count) const {
    return WaitFor([&] { return writes_.size() >= count; });
}

bool FakeAudioBackend::WaitCall(const std::string& name) const {
    return WaitFor([&] { return std::find(calls_.begin(), calls_.end(), name) != calls_.end(); });
}

bool FakeAudioBackend::WaitCaptureInterrupt() const {
    return WaitFor([&] { return captureInterrupted_; });
}

std::vector<std::string> FakeAudioBackend::Calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

void FakeAudioBackend::FailOpen(bool capture, bool playback) {
    std::lock_guard<std::mutex> lock(mutex_);
    failCaptureOpen_ = capture;
    failPlaybackOpen_ = playback;
}

// The caller must hold mutex_. The notify here is also what wakes a CaptureRead blocked when
// CaptureInterrupt sets its flag.
void FakeAudioBackend::Log(const char* name) {
    calls_.emplace_back(name);
    changed_.notify_all();
}

int FakeAudioBackend::CaptureOpen() {
    std::lock_guard<std::mutex> lock(mutex_);
    Log("CaptureOpen");
    return failCaptureOpen_ ? -1 : 0;
}

int FakeAudioBackend::CaptureStart() {
    std::lock_guard<std::mutex> lock(mutex_);
    Log("CaptureStart");
    captureInterrupted_ = false;
    return 0;
}

int FakeAudioBackend::CaptureRead(int16_t* samples, int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    // A queued frame is taken even when an interrupt is pending, so frames pushed earlier are
    // never lost to it.
    changed_.wait(lock, [&] { return !captured_.empty() || captureInterrupted_; });
    // The flag stays set until CaptureStart, so after an interrupt every read on an empty queue
    // returns 0 at once.
    if (captured_.empty()) return 0;
    Frame frame = std::move(captured_.front());
    captured_.pop_front();
    // A short frame is padded with zeros and a long one is cut, so exactly count samples are
    // copied.
    frame.resize(static_cast<size_t>(count));
    std::copy(frame.begin(), frame.end(), samples);
    return 1;
}

int FakeAudioBackend::CaptureQueued() {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t total = 0;
    for (const Frame& f : captured_)
        total += f.size();
    return static_cast<int>(total);
}

void FakeAudioBackend::CaptureInterrupt() {
    std::lock_guard<std::mutex> lock(mutex_);
    Log("CaptureInterrupt");
    captureInterrupted_ = true;
}

int FakeAudioBackend::CaptureStop() {
    std::lock_guard<std::mutex> lock(mutex_);
    Log("CaptureStop");
    return 0;
}

int FakeAudioBackend::CaptureClose() {
    std::lock_guard<std::mutex> lock(mutex_);
    Log("CaptureClose");
    return 0;
}

int FakeAudioBackend::PlaybackOpen() {
    std::lock_guard<std::mutex> lock(mutex_);
    Log("PlaybackOpen");
    return failPlaybackOpen_ ? -1 : 0;
}

int FakeAudioBackend::PlaybackStart() {
    std::lock_guard<std::mutex> lock(mutex_);
    Log("PlaybackStart");
    playbackInterrupted_ = false;
    return 0;
}

int FakeAudioBackend::PlaybackWrite(const int16_t* samples, int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    // With a budget of -1 this never blocks; with 0 it waits until AllowWrites or
    // PlaybackInterrupt.
    changed_.wait(lock, [&] { return writesAllowed_ != 0 || playbackInterrupted_; });
    // An interrupt with no budget left returns 0 and records nothing; the -1 budget is never
    // decremented.
    if (writesAllowed_ == 0) return 0;
    if (writesAllowed_ > 0) --writesAllowed_;
    writes_.emplace_back(samples, samples + count);
    // Wakes WaitWrites in the test thread.
    changed_.notify_all();
    return 1;
}

void FakeAudioBackend::PlaybackInterrupt() {
    std::lock_guard<std::mutex> lock(mutex_);
    playbackInterrupted_ = true;
    changed_.notify_all();
}

int FakeAudioBackend::PlaybackStop() {
    std::lock_guard<std::mutex> lock(mutex_);
    Log("PlaybackStop");
    return 0;
}

int FakeAudioBackend::PlaybackClose() {
    std::lock_guard<std::mutex> lock(mutex_);
    Log("PlaybackClose");
    return 0;
}
