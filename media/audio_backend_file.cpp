/*
 * Implements AudioBackend over sound files instead of devices: capture hands out samples loaded
 * from a file, and playback writes 8000 Hz mono 16-bit WAV. Each direction keeps a PacedDirection
 * that turns wall-clock time since its start into a sample count, so reads and writes wait on its
 * condition variable about as long as a real device would. Capture and playback have separate
 * mutexes and may run on separate threads. Calls go open, start, reads or writes, stop, close;
 * with an empty path capture yields silence and playback discards what it is given.
 */
#include "media/audio_backend_file.h"

#include "cx/debug_print.h"
#include "media/sound_clip.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sndfile.h>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One direction's clock: samples the device has taken (playback) or given (capture) since its start.
struct PacedDirection {
    std::mutex mutex;
    std::condition_variable wake;
    bool open = false;
    bool running = false;
    // Set by the Interrupt calls and cleared only by the matching Start, so until then a read or
    // write that would wait returns 0 at once.
    bool interrupted = false;
    Clock::time_point start;
    long long done = 0; // samples read (capture) or written (playback) since the start

    // Samples the clock has produced since start, truncated: 25,000 µs × 8000 / 1,000,000 gives
    // 200 samples.
    long long Elapsed(Clock::time_point now) const {
        return std::chrono::duration_cast<std::chrono::microseconds>(now - start).count() * AUDIO_RATE /
               1000000;
    }
    // The inverse of Elapsed, the moment a sample count is reached: 200 samples is start + 25,000
    // µs.
    Clock::time_point TimeOf(long long samples) const {
        return start + std::chrono::microseconds(samples * 1000000 / AUDIO_RATE);
    }
};

void status(const std::string& text) {
    DebugPrint(text.c_str());
}

class FileBackend : public AudioBackend {
  public:
    FileBackend(std::string capturePath, std::string playbackPath)
        : capturePath_(std::move(capturePath)), playbackPath_(std::move(playbackPath)) {}
    ~FileBackend() override {
        if (outFile_) sf_close(outFile_);
    }

    // The whole input file is loaded into input_ at open; reopening while open fails with -1.
    int CaptureOpen() override {
        std::lock_guard<std::mutex> lock(in_.mutex);
        if (in_.open) return -1;
        input_.clear();
        inputPos_ = 0;
        if (!capturePath_.empty() && soundClipLoad(capturePath_.c_str(), &input_) != 0) {
            status("[WaveAudio] Cannot read the sound input file " + capturePath_);
            return -1;
        }
        in_.open = true;
        return 0;
    }

    int CaptureStart() override {
        std::lock_guard<std::mutex> lock(in_.mutex);
        if (!in_.open) return -1;
        in_.running = true;
        in_.interrupted = false;
        // The capture clock starts here, not at the first read, so samples pile up from this
        // moment.
        in_.start = Clock::now();
        in_.done = 0;
        return 0;
    }

    int CaptureRead(int16_t* samples, int count) override {
        if (!samples || count <= 0 || count > AUDIO_MAX_FRAME_SAMPLES) return -1;
        std::unique_lock<std::mutex> lock(in_.mutex);
        for (;;) {
            if (!in_.running) return -1;
            const long long elapsed = in_.Elapsed(Clock::now());
            if (elapsed - in_.done > AUDIO_FILE_QUEUE_SAMPLES) {
                // The reader fell behind by more than the device keeps: the oldest samples are lost.
                const long long lost = elapsed - in_.done - AUDIO_FILE_QUEUE_SAMPLES;
                // The dropped samples are skipped in the file too, so the file position stays in
                // step with the clock.
                inputPos_ += static_cast<size_t>(lost);
                in_.done += lost;
            }
            // Enough samples are ready: for count 160 the clock must be 160 samples (20 ms) past
            // the end of the previous read.
            if (elapsed - in_.done >= count) break;
            // The interrupt is checked only after the ready test, so samples already captured are
            // still delivered.
            if (in_.interrupted) return 0;
            // Sleeps until the needed samples will exist; Interrupt or Stop wakes it early, and
            // the loop then rechecks running and interrupted.
            in_.wake.wait_until(lock, in_.TimeOf(in_.done + count));
        }
        for (int i = 0; i < count; ++i, ++inputPos_)
            samples[i] = inputPos_ < input_.size() ? input_[inputPos_] : 0;
        in_.done += count;
        return 1;
    }

    int CaptureQueued() override {
        std::lock_guard<std::mutex> lock(in_.mutex);
        if (!in_.running) return 0;
        const long long queued = in_.Elapsed(Clock::now()) - in_.done;
        // Lag beyond AUDIO_FILE_QUEUE_SAMPLES is dropped at the next read, so the reported count
        // is capped there.
        return static_cast<int>(std::clamp<long long>(queued, 0, AUDIO_FILE_QUEUE_SAMPLES));
    }

    void CaptureInterrupt() override {
        std::lock_guard<std::mutex> lock(in_.mutex);
        in_.interrupted = true;
        in_.wake.notify_all();
    }

    int CaptureStop() override {
        std::lock_guard<std::mutex> lock(in_.mutex);
        if (!in_.running) return -1;
        // open stays set, so a later CaptureStart restarts the clock from zero; the notify lets a
        // blocked read see running cleared and return -1.
        in_.running = false;
        in_.wake.notify_all();
        return 0;
    }

    int CaptureClose() override {
        std::lock_guard<std::mutex> lock(in_.mutex);
        if (!in_.open) return -1;
        in_.running = false;
        in_.open = false;
        // The loaded samples are released; the next open reloads the file.
        input_.clear();
        return 0;
    }

    int PlaybackOpen() override {
        std::lock_guard<std::mutex> lock(out_.mutex);
        if (out_.open) return -1;
        // The output file is opened on the first PlaybackOpen and kept across close and reopen
        // until the backend is destroyed, so a reopened playback appends to the same WAV.
        if (!playbackPath_.empty() && !outFile_) {
            SF_INFO info{};
            info.samplerate = AUDIO_RATE;
            info.channels = 1;
            info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
            outFile_ = sf_open(playbackPath_.c_str(), SFM_WRITE, &info);
            if (!outFile_) {
                status("[WaveAudio] Cannot write the sound output file " + playbackPath_);
                return -1;
            }
        }
        out_.open = true;
        return 0;
    }

    int PlaybackStart() override {
        std::lock_guard<std::mutex> lock(out_.mutex);
        if (!out_.open) return -1;
        out_.running = true;
        out_.interrupted = false;
        // The playback clock is left unstarted here and begins at the first write.
        clockStarted_ = false;
        out_.done = 0;
        return 0;
    }

    int PlaybackWrite(const int16_t* samples, int count) override {
        if (!samples || count <= 0 || count > AUDIO_MAX_FRAME_SAMPLES) return -1;
        std::unique_lock<std::mutex> lock(out_.mutex);
        if (!out_.running) return -1;
        if (!clockStarted_) {
            // The device starts playing with the first samples it is given.
            out_.start = Clock::now();
            clockStarted_ = true;
        }
        for (;;) {
            if (!out_.running) return -1;
            const long long elapsed = out_.Elapsed(Clock::now());
            if (out_.done < elapsed) {
                // The device ran dry and played silence meanwhile.
                WriteSilence(elapsed - out_.done);
                out_.done = elapsed;
            }
            // At most AUDIO_FILE_QUEUE_SAMPLES may be queued ahead of the clock; otherwise it
            // sleeps until the clock reaches done + count minus that limit, when enough has played
            // to make room.
            if (out_.done + count - elapsed <= AUDIO_FILE_QUEUE_SAMPLES) break;
            if (out_.interrupted) return 0;
            out_.wake.wait_until(lock, out_.TimeOf(out_.done + count - AUDIO_FILE_QUEUE_SAMPLES));
        }
        // A short file write fails the call without advancing done.
        if (outFile_ && sf_write_short(outFile_, samples, count) != count) return -1;
        out_.done += count;
        return 1;
    }

    void PlaybackInterrupt() override {
        std::lock_guard<std::mutex> lock(out_.mutex);
        out_.interrupted = true;
        out_.wake.notify_all();
    }

    int PlaybackStop() override {
        std::lock_guard<std::mutex> lock(out_.mutex);
        if (!out_.running) return -1;
        out_.running = false;
        out_.wake.notify_all();
        // Rewrites the WAV header now, so the file reads with its current length before the
        // destructor closes it.
        if (outFile_) sf_command(outFile_, SFC_UPDATE_HEADER_NOW, nullptr, 0);
        return 0;
    }

    int PlaybackClose() override {
        std::lock_guard<std::mutex> lock(out_.mutex);
        if (!out_.open) return -1;
        // The output file stays open here; only the destructor closes it.
        out_.running = false;
        out_.open = false;
        return 0;
    }

  private:
    void WriteSilence(long long count) {
        if (!outFile_) return;
        // Gaps of any length are written in chunks of at most one frame from a shared zero buffer,
        // with no allocation.
        static constexpr int16_t kZeros[AUDIO_MAX_FRAME_SAMPLES] = {};
        while (count > 0) {
            const long long n = std::min<long long>(count, AUDIO_MAX_FRAME_SAMPLES);
            sf_write_short(outFile_, kZeros, n);
            count -= n;
        }
    }

    const std::string capturePath_;
    const std::string playbackPath_;
    PacedDirection in_;
    std::vector<int16_t> input_; // guarded by in_.mutex
    // Next sample of input_ to hand out, guarded by in_.mutex; it may run past the end, which
    // CaptureRead turns into zeros.
    size_t inputPos_ = 0;
    PacedDirection out_;
    SNDFILE* outFile_ = nullptr; // guarded by out_.mutex
    // Guarded by out_.mutex; cleared by PlaybackStart and set by the first PlaybackWrite.
    bool clockStarted_ = false;
};

} // namespace

std::unique_ptr<AudioBackend> audioBackendFileNew(const std::string& capturePath,
                                                  const std::string& playbackPath) {
    return std::make_unique<FileBackend>(capturePath, playbackPath);
}
