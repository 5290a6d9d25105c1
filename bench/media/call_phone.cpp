/*
 * Runs one side of a benchmark call on file sound devices wrapped so that each burst onset is
 * time-stamped on capture and on playback. The media manager is initialised, its RTP port is
 * printed, and once "peer <port>" arrives on standard input the call runs for the given seconds.
 * The process CPU time of the call and the two lists of onset stamps are then printed for the
 * bench to read.
 */
#include "call_phone.h"

#include "marked_signal.h"
#include "media/audio_backend_file.h"
#include "media/media_manager.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Steady-clock microseconds; the bench subtracts stamps taken by the two phone processes from each
// other.
long long nowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// CPU time of the whole process, summed over all its threads, in microseconds.
long long cpuUs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// The file devices with the moments bursts pass: as a captured frame is handed over, and as a played
// frame is handed to the device.
class WatchedBackend : public AudioBackend {
  public:
    explicit WatchedBackend(std::unique_ptr<AudioBackend> inner) : inner_(std::move(inner)) {}

    int CaptureOpen() override { return inner_->CaptureOpen(); }
    int CaptureStart() override { return inner_->CaptureStart(); }
    int CaptureRead(int16_t* samples, int count) override {
        const int result = inner_->CaptureRead(samples, count);
        // Only a read that returned 1 is inspected, and the stamp is taken after the inner read
        // has filled the samples.
        if (result == 1 && captureMarks_.Onset(samples, count)) Note(&captured_);
        return result;
    }
    int CaptureQueued() override { return inner_->CaptureQueued(); }
    void CaptureInterrupt() override { inner_->CaptureInterrupt(); }
    int CaptureStop() override { return inner_->CaptureStop(); }
    int CaptureClose() override { return inner_->CaptureClose(); }
    int PlaybackOpen() override { return inner_->PlaybackOpen(); }
    int PlaybackStart() override { return inner_->PlaybackStart(); }
    int PlaybackWrite(const int16_t* samples, int count) override {
        // Checked before the inner write, so the stamp marks the hand-off to the device rather
        // than the end of the write.
        if (playbackMarks_.Onset(samples, count)) Note(&played_);
        return inner_->PlaybackWrite(samples, count);
    }
    void PlaybackInterrupt() override { inner_->PlaybackInterrupt(); }
    int PlaybackStop() override { return inner_->PlaybackStop(); }
    int PlaybackClose() override { return inner_->PlaybackClose(); }

    // Each stamp is preceded by a space, so the result can follow the key word directly on the
    // output line.
    std::string Times(bool capture) const {
        std::lock_guard<std::mutex> hold(mutex_);
        std::string line;
        for (long long t : capture ? captured_ : played_)
            line += " " + std::to_string(t);
        return line;
    }

  private:
    // The clock is read before taking the lock, so waiting on the other thread does not shift the
    // stamp.
    void Note(std::vector<long long>* times) {
        const long long now = nowUs();
        std::lock_guard<std::mutex> hold(mutex_);
        times->push_back(now);
    }

    std::unique_ptr<AudioBackend> inner_;
    MarkDetector captureMarks_;  // capture thread
    MarkDetector playbackMarks_; // output thread
    // Guards both stamp lists: the capture and output threads append to them while Times reads
    // them.
    mutable std::mutex mutex_;
    std::vector<long long> captured_;
    std::vector<long long> played_;
};

} // namespace

int callPhoneMain(int codec, const char* micPath, double seconds) {
    auto watched = std::make_unique<WatchedBackend>(audioBackendFileNew(micPath, ""));
    // Kept to read the stamps after ownership has moved into the media manager.
    WatchedBackend* backend = watched.get();
    MediaManager media(std::move(watched));
    if (media.Init(DORVEX_SOUND_FOLDER) != 0) return 1;
    const int port = media.OpenLocalRtp();
    std::cout << "port " << port << std::endl;
    std::string word;
    int peer = 0;
    // Anything other than "peer <number>" ends the phone with status 1 before any call starts.
    if (!(std::cin >> word >> peer) || word != "peer") return 1;

    // CPU is counted from here, so initialisation and port opening are left out.
    const long long cpuStart = cpuUs();
    media.SetCodec(codec);
    media.OpenRtp("127.0.0.1", peer, codec);
    if (media.StartAudio(codec) != 0) return 1;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    media.StopMedia();
    // Taken after StopMedia, so the work of stopping the media is included.
    const long long cpu = cpuUs() - cpuStart;

    std::cout << "cpu " << cpu << "\n";
    std::cout << "capture" << backend->Times(true) << "\n";
    std::cout << "playback" << backend->Times(false) << std::endl;
    return 0;
}
