/*
 * Runs one output thread that feeds the backend with the call's buffers from the playback source,
 * or with silence, and mixes the current sound clip on top. The thread lives while a call runs or
 * a clip plays. The device is opened by whichever of OpenCall and PlaySound needs it first, and it
 * is closed by whichever of CloseCall and the ending thread finds the other side gone. mutex_
 * guards all the state. The thread releases it around the source call and the backend write.
 */
#include "media/wave_audio_output.h"

#include "media/wave_console.h"
#include "media/wave_samples.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace {

// Frame of the output when only a sound plays: 20 ms.
constexpr int kSoundFrameSamples = 160;
// The buffer index of the failure lines counts the call's buffers round this many.
constexpr int kBufferRing = 50;

// Sums the two samples and clamps to the 16-bit range. For example, 30000 + 10000 gives 32767.
int16_t addSaturated(int16_t a, int16_t b) {
    return static_cast<int16_t>(std::clamp(static_cast<int>(a) + static_cast<int>(b), -32768, 32767));
}

} // namespace

WaveAudioOutput::WaveAudioOutput(AudioBackend& backend) : backend_(backend) {}

WaveAudioOutput::~WaveAudioOutput() {
    std::unique_lock<std::mutex> lock(mutex_);
    clip_.reset();
    callRunning_ = false;
    changed_.wait(lock, [this] { return !inSource_; });
    EndThread(lock);
    if (deviceOpen_) {
        backend_.PlaybackClose();
        deviceOpen_ = false;
    }
}

int WaveAudioOutput::OpenCall(const WaveFormat& format, int bufferSize) {
    std::lock_guard<std::mutex> lock(mutex_);
    ReapThread();
    if (callOpen_) return -1;
    if (!deviceOpen_) {
        if (backend_.PlaybackOpen() != 0) return -1;
        deviceOpen_ = true;
    }
    format_ = format;
    bufferSize_ = bufferSize;
    callOpen_ = true;
    return 0;
}

int WaveAudioOutput::CloseCall() {
    std::lock_guard<std::mutex> lock(mutex_);
    ReapThread();
    if (!callOpen_ || callRunning_) return -1;
    callOpen_ = false;
    if (!threadRunning_ && deviceOpen_) {
        deviceOpen_ = false;
        return backend_.PlaybackClose() == 0 ? 0 : -1;
    }
    return 0; // a sound still plays: the device closes when it ends
}

int WaveAudioOutput::StartCall(WavePlaybackFn source) {
    std::lock_guard<std::mutex> lock(mutex_);
    ReapThread();
    if (!callOpen_ || callRunning_) return -1;
    source_ = std::move(source);
    // Set before EnsureThread, because Run leaves its loop at once when no call runs and no clip
    // is set.
    callRunning_ = true;
    if (EnsureThread() != 0) {
        callRunning_ = false;
        return -1;
    }
    return 0;
}

int WaveAudioOutput::StopCall() {
    std::unique_lock<std::mutex> lock(mutex_);
    ReapThread();
    if (!callRunning_) return -1;
    callRunning_ = false;
    // Once this wait returns, the source is not running, and with callRunning_ false it will not
    // be called again.
    changed_.wait(lock, [this] { return !inSource_; });
    // A clip that is still playing keeps the thread alive on frames of silence.
    if (!clip_) EndThread(lock);
    return 0;
}

bool WaveAudioOutput::CallOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return callOpen_;
}

bool WaveAudioOutput::CallRunning() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return callRunning_;
}

int WaveAudioOutput::PlaySound(WaveSoundClip clip, bool loop) {
    std::lock_guard<std::mutex> lock(mutex_);
    ReapThread();
    bool opened = false;
    if (!deviceOpen_) {
        if (backend_.PlaybackOpen() != 0) return -1;
        // opened records whether this call opened the device, so a failed thread start closes only
        // what it opened.
        deviceOpen_ = opened = true;
    }
    clip_ = std::move(clip);
    soundPos_ = 0;
    soundLoop_ = loop;
    changed_.notify_all();
    if (EnsureThread() != 0) {
        clip_.reset();
        if (opened) {
            backend_.PlaybackClose();
            deviceOpen_ = false;
        }
        return -1;
    }
    return 0;
}

int WaveAudioOutput::StopSound() {
    std::unique_lock<std::mutex> lock(mutex_);
    ReapThread();
    clip_.reset();
    changed_.notify_all();
    if (!callRunning_) EndThread(lock);
    return 0;
}

void WaveAudioOutput::WaitSound(const WaveSoundClip& clip) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The clip is compared by shared pointer, so the same file loaded twice counts as a different
    // clip.
    changed_.wait(lock, [&] { return clip_ != clip || !threadRunning_; });
}

int WaveAudioOutput::EnsureThread() {
    if (threadRunning_) return 0;
    if (backend_.PlaybackStart() != 0) return -1;
    stopThread_ = false;
    threadRunning_ = true;
    try {
        thread_ = std::thread(&WaveAudioOutput::Run, this);
    } catch (const std::system_error&) {
        threadRunning_ = false;
        backend_.PlaybackStop();
        return -1;
    }
    return 0;
}

void WaveAudioOutput::EndThread(std::unique_lock<std::mutex>& lock) {
    if (threadRunning_) {
        stopThread_ = true;
        changed_.notify_all();
        // Released before the interrupt and the join, because Run needs the lock to see
        // stopThread_ and leave its loop.
        lock.unlock();
        backend_.PlaybackInterrupt();
        thread_.join();
        lock.lock();
    }
    ReapThread();
}

// Joins a thread that has ended by itself. It takes the lock no more once it has said so, so this may
// wait for it with the lock held.
void WaveAudioOutput::ReapThread() {
    if (!threadRunning_ && thread_.joinable()) thread_.join();
}

void WaveAudioOutput::MixSound(int16_t* samples, int count) {
    if (!clip_) return;
    const std::vector<int16_t>& clip = *clip_;
    for (int i = 0; i < count && !clip.empty(); ++i) {
        if (soundPos_ >= clip.size()) {
            if (!soundLoop_) break;
            soundPos_ = 0;
        }
        samples[i] = addSaturated(samples[i], clip[soundPos_++]);
    }
    // An empty clip, or a one-shot clip played to its end, is dropped and the WaitSound callers
    // are woken. A looping clip instead wraps back to its start inside the loop.
    if (clip.empty() || (soundPos_ >= clip.size() && !soundLoop_)) {
        clip_.reset();
        changed_.notify_all();
    }
}

void WaveAudioOutput::Run() {
    std::vector<uint8_t> bytes;
    int16_t samples[AUDIO_MAX_FRAME_SAMPLES];
    int index = 1;
    bool failing = false;
    std::unique_lock<std::mutex> lock(mutex_);
    // Each pass produces one frame: the call's buffer when the source yields samples, otherwise
    // silence. The silent frame has the call's buffer length during a call, or kSoundFrameSamples
    // when only a sound plays.
    while (!stopThread_ && (callRunning_ || clip_)) {
        int count = 0;
        int frame = kSoundFrameSamples;
        if (callRunning_) {
            const WaveFormat format = format_;
            const int size = bufferSize_;
            frame = waveFormatSamples(format, size);
            bytes.resize(static_cast<size_t>(size));
            inSource_ = true;
            lock.unlock();
            // The source's result is capped at the buffer size. A result that yields no samples
            // gives a silent frame of the same length.
            const int got = source_ ? std::min(source_(bytes.data(), size), size) : 0;
            count = waveSamplesFromBytes(format, bytes.data(), got, samples);
            lock.lock();
            inSource_ = false;
            changed_.notify_all();
        }
        const bool fromCall = count > 0;
        if (!fromCall) {
            count = frame;
            std::fill_n(samples, count, int16_t{0});
        }
        MixSound(samples, count);
        lock.unlock();
        const int written = backend_.PlaybackWrite(samples, count);
        lock.lock();
        if (written < 0) {
            // Said once per run of failures; the next try waits one frame.
            if (!failing) waveConsolePrint("waveOutWrite fail!! i=%d\n", index);
            failing = true;
            // For example, a 160-sample frame waits 160 / 8 + 1 = 21 ms before the next try, and
            // the wait ends early if the thread is told to stop.
            changed_.wait_for(lock, std::chrono::milliseconds(count / 8 + 1), [this] { return stopThread_; });
        } else {
            failing = false;
        }
        if (fromCall) index = (index + 1) % kBufferRing;
    }
    threadRunning_ = false;
    // If the call was closed while a sound kept the thread alive, the thread closes the device
    // itself, after PlaybackStop and outside the lock.
    const bool close = !callOpen_;
    if (close) deviceOpen_ = false;
    changed_.notify_all();
    lock.unlock();
    if (backend_.PlaybackStop() != 0) waveConsolePrint("waveOutReset error!!\n");
    if (close) backend_.PlaybackClose();
}
