// Starting and stopping the sound device while its callbacks run on its threads, with sound files
// started and stopped from another thread: no callback after its direction has stopped, and the thread
// sanitizer sees no race.
#include "media/audio_backend_null.h"
#include "media/wav_io.h"
#include "media/wave_audio.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Counts callback runs under a mutex so the test thread can wait for new ones; WaitMore returns
// false if calls has not reached from + more within 20 seconds.
struct Counter {
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;

    void Add() {
        std::lock_guard<std::mutex> lock(mutex);
        ++calls;
        changed.notify_all();
    }
    int Get() {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    bool WaitMore(int from, int more) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return calls >= from + more; });
    }
};

TEST(WaveAudioThreads, StartAndStopRaceTheCallbacks) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("wave_threads_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The directory name carries the process id so that concurrent test processes write separate
    // files; the clip is 240 samples, which is 30 ms at 8 kHz.
    const std::string clip = (dir / "clip.wav").string();
    ASSERT_TRUE(testWavWrite(clip, std::vector<int16_t>(240, 500)));

    WaveAudio audio(audioBackendNullNew());
    Counter captured, supplied;
    std::atomic<bool> captureStopped{false}, playbackStopped{false};
    std::atomic<int> late{0};
    ASSERT_EQ(audio.SetCallbacks(
                  [&](const uint8_t*, int n) {
                      // A callback counts as late when it runs after its direction's flag was
                      // raised, and each flag is raised only after the matching Stop has returned.
                      if (captureStopped) ++late;
                      captured.Add();
                      return n;
                  },
                  [&](uint8_t* b, int n) {
                      if (playbackStopped) ++late;
                      std::fill_n(b, n, uint8_t{1});
                      supplied.Add();
                      return n;
                  }),
              0);

    std::atomic<bool> done{false};
    // Plays the clip once on even passes and looping on odd ones, and stops it on every third
    // pass, racing the rounds below; its results are not checked.
    std::thread sounds([&] {
        for (int k = 0; !done; ++k) {
            audio.PlaySoundFile(clip.c_str(), WAVE_SOUND_ASYNC | (k % 2 ? WAVE_SOUND_LOOP : 0));
            std::this_thread::yield();
            if (k % 3 == 0) audio.StopSoundFile();
        }
    });
    for (int round = 0; round < 15; ++round) {
        // Rounds alternate codec 0 with 8-bit samples in 20 ms buffers and codec 24 with 16-bit
        // samples in 10 ms buffers.
        const int codec = round % 2 ? 24 : 0;
        const int bits = codec == 24 ? 16 : 8;
        const int frameMs = codec == 24 ? 10 : 20;
        ASSERT_EQ(audio.OpenCapture(codec, bits, 8000, 1, frameMs), 0);
        ASSERT_EQ(audio.OpenPlayback(codec, bits, 8000, 1, frameMs), 0);
        captureStopped = playbackStopped = false;
        // These counts are taken before the start, so each wait needs two callbacks from this
        // round.
        const int c0 = captured.Get(), s0 = supplied.Get();
        ASSERT_EQ(audio.StartCapture(), 0);
        ASSERT_EQ(audio.StartPlayback(), 0);
        ASSERT_TRUE(captured.WaitMore(c0, 2));
        ASSERT_TRUE(supplied.WaitMore(s0, 2));
        ASSERT_EQ(audio.StopPlayback(), 0);
        playbackStopped = true;
        ASSERT_EQ(audio.StopCapture(), 0);
        captureStopped = true;
        ASSERT_EQ(audio.CloseCapture(), 0);
        ASSERT_EQ(audio.ClosePlayback(), 0);
    }
    // The sound thread is joined before late is read and before the clip's directory is removed.
    done = true;
    sounds.join();
    EXPECT_EQ(late, 0);
    std::filesystem::remove_all(dir);
}

} // namespace
