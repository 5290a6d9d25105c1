// The PortAudio backend on the real device path, against ALSA devices the test configures: the null
// device (capture gives undefined samples, playback is discarded, neither is paced) and a machine without
// any. ALSA reads its configuration once per process; CTest runs each case in its own.
#include "cx/debug_print.h"
#include "media/audio_backend_portaudio.h"
#include "media/wav_io.h"
#include "media/wave_audio.h"

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Counter {
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    std::vector<int> lengths;

    void Add(int length) {
        std::lock_guard<std::mutex> lock(mutex);
        ++calls;
        lengths.push_back(length);
        changed.notify_all();
    }
    bool Wait(int count) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return calls >= count; });
    }
};

class PortAudioTest : public ::testing::TestWithParam<int> {
  protected:
    void UseAlsaConfig(const char* text) {
        dir = std::filesystem::temp_directory_path() / ("portaudio_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        const std::string path = (dir / "alsa.conf").string();
        std::ofstream(path) << text;
        setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
    }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir;
};

// Opens, streams a bounded amount each way and closes, at 8 kHz and resampled from a 48 kHz device.
TEST_P(PortAudioTest, NullDeviceStreamsAndCloses) {
    UseAlsaConfig("pcm.!default {\n    type null\n}\n");
    WaveAudio audio(audioBackendPortAudioNew(GetParam()));
    Counter captured, supplied;
    ASSERT_EQ(audio.SetCallbacks(
                  [&](const uint8_t* d, int n) {
                      (void)d; // what ALSA's null device captures is not defined
                      captured.Add(n);
                      return n;
                  },
                  [&](uint8_t* b, int n) {
                      std::fill_n(b, n, uint8_t{0x55});
                      supplied.Add(n);
                      return n;
                  }),
              0);
    ASSERT_EQ(audio.OpenCapture(0, 8, 8000, 1, 20), 0);
    ASSERT_EQ(audio.StartCapture(), 0);
    ASSERT_TRUE(captured.Wait(50));
    ASSERT_EQ(audio.StopCapture(), 0);
    ASSERT_EQ(audio.CloseCapture(), 0);
    for (int n : captured.lengths)
        EXPECT_EQ(n, 160);

    ASSERT_EQ(audio.OpenPlayback(24, 16, 8000, 1, 10), 0);
    ASSERT_EQ(audio.StartPlayback(), 0);
    ASSERT_TRUE(supplied.Wait(50));
    ASSERT_EQ(audio.StopPlayback(), 0);
    ASSERT_EQ(audio.ClosePlayback(), 0);
    for (int n : supplied.lengths)
        EXPECT_EQ(n, 160);

    const std::string clip = (dir / "clip.wav").string();
    ASSERT_TRUE(testWavWrite(clip, std::vector<int16_t>(800, 1000)));
    EXPECT_EQ(audio.PlaySoundFile(clip.c_str(), 0), 0); // returns when played
}

INSTANTIATE_TEST_SUITE_P(DeviceRates, PortAudioTest, ::testing::Values(0, 48000));

// Without a sound device, opening gives -1 and a status line that says so; nothing crashes.
TEST(PortAudioNoDevice, OpensFailWithAStatusLine) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("portaudio_nodev_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream((dir / "alsa.conf").string()) << "pcm.!default {\n    type hw\n    card 7\n}\n";
    setenv("ALSA_CONFIG_PATH", (dir / "alsa.conf").c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);

    std::mutex mutex;
    std::vector<std::string> lines;
    debugPrintSetSink([&](const char* text) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.emplace_back(text);
    });
    {
        WaveAudio audio(audioBackendPortAudioNew());
        EXPECT_EQ(audio.OpenCapture(0, 8, 8000, 1, 20), -1);
        EXPECT_EQ(audio.OpenPlayback(0, 8, 8000, 1, 20), -1);
        EXPECT_EQ(audio.StartCapture(), -1);
        const std::string clip = (dir / "clip.wav").string();
        ASSERT_TRUE(testWavWrite(clip, std::vector<int16_t>(800, 1000)));
        EXPECT_EQ(audio.PlaySoundFile(clip.c_str(), WAVE_SOUND_ASYNC), -1);
    }
    debugPrintClearSink();
    std::filesystem::remove_all(dir);
    const std::vector<std::string> want = {"[WaveAudio] No sound capture device.",
                                           "[WaveAudio] No sound playback device.",
                                           "[WaveAudio] No sound playback device."};
    EXPECT_EQ(lines, want);
}

} // namespace
