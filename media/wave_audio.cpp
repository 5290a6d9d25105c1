/*
 * Implements WaveAudio by driving capture from its own thread and handing playback and sound files
 * to WaveAudioOutput, which owns the output thread. The capture thread reads one buffer of samples
 * at a time from the backend, converts them to bytes of the capture format and passes them to the
 * capture callback. lock_ guards the open flag, the formats, the buffer sizes and the last result.
 * captureStop_ is atomic because the capture thread reads it without the lock. A direction must be
 * stopped before it can be closed.
 */
#include "media/wave_audio.h"

#include "media/sound_clip.h"
#include "media/wave_console.h"
#include "media/wave_samples.h"

#include <system_error>
#include <vector>

WaveAudio::WaveAudio(std::unique_ptr<AudioBackend> backend)
    : backend_(std::move(backend)), output_(*backend_) {}

// Stops everything before closing, since each Close call refuses while its direction is running.
WaveAudio::~WaveAudio() {
    StopSoundFile();
    StopCapture();
    StopPlayback();
    ClosePlayback();
    CloseCapture();
}

int WaveAudio::SetCallbacks(WaveCaptureFn capture, WavePlaybackFn playbackSource) {
    std::lock_guard<std::mutex> lock(lock_);
    // The running threads use these functions, so they are swapped only while both directions are
    // closed.
    if (captureOpen_ || output_.CallOpen()) return -1;
    capture_ = std::move(capture);
    playbackSource_ = std::move(playbackSource);
    captureBufferSize_ = 0;
    playbackBufferSize_ = 0;
    return 0;
}

int WaveAudio::OpenCapture(int codec, int bits, int rate, int channels, int frameMs) {
    std::lock_guard<std::mutex> lock(lock_);
    if (captureOpen_) return -1;
    WaveFormat format;
    int size = 0;
    if (waveFormatForCodec(codec, bits, rate, channels, frameMs, &format, &size) != 0) return -1;
    // lastResult_ keeps the backend's own code so that LastResult can report why the open failed.
    // The format and size are stored only on success.
    lastResult_ = backend_->CaptureOpen();
    if (lastResult_ != 0) return -1;
    captureFormat_ = format;
    captureBufferSize_ = size;
    captureOpen_ = true;
    return 0;
}

int WaveAudio::OpenPlayback(int codec, int bits, int rate, int channels, int frameMs) {
    std::lock_guard<std::mutex> lock(lock_);
    if (output_.CallOpen()) return -1;
    WaveFormat format;
    int size = 0;
    if (waveFormatForCodec(codec, bits, rate, channels, frameMs, &format, &size) != 0) return -1;
    lastResult_ = output_.OpenCall(format, size);
    if (lastResult_ != 0) return -1;
    playbackFormat_ = format;
    playbackBufferSize_ = size;
    return 0;
}

int WaveAudio::CloseCapture() {
    std::lock_guard<std::mutex> lock(lock_);
    if (!captureOpen_) return 0;
    // The capture thread must be stopped first, because closing now would remove the device from
    // under CaptureLoop.
    if (captureThread_.joinable()) return -1;
    lastResult_ = backend_->CaptureClose();
    if (lastResult_ != 0) return -1;
    captureOpen_ = false;
    return 0;
}

int WaveAudio::ClosePlayback() {
    std::lock_guard<std::mutex> lock(lock_);
    if (!output_.CallOpen()) return 0;
    if (output_.CallRunning()) return -1;
    lastResult_ = output_.CloseCall();
    return lastResult_ == 0 ? 0 : -1;
}

int WaveAudio::StartCapture() {
    std::lock_guard<std::mutex> lock(lock_);
    if (!captureOpen_ || captureThread_.joinable()) return -1;
    // Cleared before the thread starts, so a flag left set by an earlier StopCapture cannot end
    // the new loop at once.
    captureStop_ = false;
    try {
        captureThread_ = std::thread(&WaveAudio::CaptureLoop, this);
    } catch (const std::system_error&) {
        return -1;
    }
    return 0;
}

int WaveAudio::StartPlayback() {
    std::lock_guard<std::mutex> lock(lock_);
    if (!output_.CallOpen() || output_.CallRunning()) return -1;
    return output_.StartCall(playbackSource_);
}

int WaveAudio::StopCapture() {
    std::lock_guard<std::mutex> lock(lock_);
    if (!captureThread_.joinable()) return -1;
    captureStop_ = true;
    // The interrupt wakes a CaptureRead that may be blocked on the device, so the loop can see
    // captureStop_. CaptureLoop itself does not take lock_, which lets the lock be held across the
    // join.
    backend_->CaptureInterrupt();
    captureThread_.join();
    return 0;
}

int WaveAudio::StopPlayback() {
    std::lock_guard<std::mutex> lock(lock_);
    return output_.StopCall();
}

int WaveAudio::PlaySoundFile(const char* path, int flags) {
    if (!path) return StopSoundFile();
    // A looping clip never ends, so a synchronous wait for it would not return.
    if ((flags & WAVE_SOUND_LOOP) && !(flags & WAVE_SOUND_ASYNC)) return -1;
    // The file is decoded before the lock is taken, so a slow read does not hold up other calls.
    auto samples = std::make_shared<std::vector<int16_t>>();
    if (soundClipLoad(path, samples.get()) != 0) return -1;
    const WaveSoundClip clip = samples;
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (output_.PlaySound(clip, (flags & WAVE_SOUND_LOOP) != 0) != 0) return -1;
    }
    // Waits outside lock_, so StopSoundFile and other calls can end the sound in the meantime. The
    // wait ends when the clip finishes, is replaced or stopped, or the output thread ends.
    if (!(flags & WAVE_SOUND_ASYNC)) output_.WaitSound(clip);
    return 0;
}

int WaveAudio::StopSoundFile() {
    std::lock_guard<std::mutex> lock(lock_);
    return output_.StopSound();
}

void WaveAudio::CaptureLoop() {
    // Copied once. They cannot change while the thread runs, because OpenCapture refuses while
    // capture is open.
    const WaveFormat format = captureFormat_;
    const int size = captureBufferSize_;
    const int count = waveFormatSamples(format, size);
    std::vector<int16_t> samples(static_cast<size_t>(count));
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    auto deliver = [&] {
        waveSamplesToBytes(format, samples.data(), count, bytes.data());
        if (capture_) capture_(bytes.data(), size);
    };

    if (backend_->CaptureStart() != 0) {
        waveConsolePrint("waveInStart fail!!\n");
        return;
    }
    bool failed = false;
    while (!captureStop_) {
        // A read of 0 delivers nothing and the loop tries again. A negative read ends capture and
        // skips the drain.
        const int got = backend_->CaptureRead(samples.data(), count);
        if (got < 0) {
            waveConsolePrint("waveInAddBuffer fail!!\n");
            failed = true;
            break;
        }
        if (got > 0) deliver();
    }
    if (!failed) {
        // The buffers the device had filled when the stop came still reach the callback.
        for (int left = backend_->CaptureQueued() / count; left > 0; --left) {
            if (backend_->CaptureRead(samples.data(), count) != 1) break;
            deliver();
        }
    }
    // Reached on every path after a successful start, including a failed read.
    if (backend_->CaptureStop() != 0) waveConsolePrint("waveInReset fail!!\n");
}

int WaveAudio::LastResult() const {
    std::lock_guard<std::mutex> lock(lock_);
    return lastResult_;
}

bool WaveAudio::IsCaptureOpen() const {
    std::lock_guard<std::mutex> lock(lock_);
    return captureOpen_;
}

bool WaveAudio::IsCaptureRunning() const {
    std::lock_guard<std::mutex> lock(lock_);
    return captureThread_.joinable();
}

bool WaveAudio::IsPlaybackOpen() const {
    // Asks the output object, which has its own mutex, so lock_ is not taken.
    return output_.CallOpen();
}

bool WaveAudio::IsPlaybackRunning() const {
    return output_.CallRunning();
}

int WaveAudio::CaptureBufferSize() const {
    std::lock_guard<std::mutex> lock(lock_);
    return captureBufferSize_;
}

int WaveAudio::PlaybackBufferSize() const {
    std::lock_guard<std::mutex> lock(lock_);
    return playbackBufferSize_;
}

WaveFormat WaveAudio::CaptureFormat() const {
    std::lock_guard<std::mutex> lock(lock_);
    return captureFormat_;
}

WaveFormat WaveAudio::PlaybackFormat() const {
    std::lock_guard<std::mutex> lock(lock_);
    return playbackFormat_;
}
