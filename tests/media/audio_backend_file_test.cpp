// The file backend in real time: capture plays its file at the device's pace, playback writes a
// real-time record, a looping sound is continuous, and a sound file is heard together with call audio.
#include "media/audio_backend_file.h"
#include "media/g711.h"
#include "media/speech_signal.h"
#include "media/wav_io.h"
#include "media/wave_audio.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change to the system clock cannot skew the timing checks.
double secondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Counts calls and lets the test wait for a count.
struct CallCounter {
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;

    // Returns the count from before this call, so the first call gives 0 and callers use it as a
    // buffer index. Notifying ahead of the increment is fine because a woken waiter can only
    // re-check once this lock is released.
    int Next() {
        std::lock_guard<std::mutex> lock(mutex);
        changed.notify_all();
        return calls++;
    }
    bool Wait(int count) {
        std::unique_lock<std::mutex> lock(mutex);
        // Gives false after 20 s, which the tests turn into an assertion failure instead of a
        // hang.
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return calls >= count; });
    }
};

class FileBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps tests running in parallel processes from sharing or deleting each
        // other's directory.
        dir = std::filesystem::temp_directory_path() / ("file_backend_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Path(const char* name) const { return (dir / name).string(); }

    std::filesystem::path dir;
};

// The captured buffers are the file's samples, then silence, one 10 ms buffer per 10 ms.
TEST_F(FileBackendTest, CaptureReadsTheFileInRealTime) {
    const std::vector<int16_t> speech = speechSignal(1.0);
    ASSERT_TRUE(testWavWrite(Path("in.wav"), speech));
    WaveAudio audio(audioBackendFileNew(Path("in.wav"), ""));
    std::vector<int16_t> captured;
    CallCounter counter;
    ASSERT_EQ(audio.SetCallbacks(
                  [&](const uint8_t* d, int n) {
                      // Each buffer is little-endian 16-bit samples, joined low byte first; an odd
                      // trailing byte is dropped.
                      for (int i = 0; i + 1 < n; i += 2)
                          captured.push_back(static_cast<int16_t>(d[i] | (d[i + 1] << 8)));
                      counter.Next();
                      return n;
                  },
                  nullptr),
              0);
    ASSERT_EQ(audio.OpenCapture(24, 16, 8000, 1, 10), 0);
    const Clock::time_point start = Clock::now();
    ASSERT_EQ(audio.StartCapture(), 0);
    // 150 buffers of 10 ms take 1.5 s: the one-second file, then half a second of silence. That is
    // why the lower bound is 1.49 s, and 2.5 s leaves room for scheduling delays.
    ASSERT_TRUE(counter.Wait(150));
    const double elapsed = secondsSince(start);
    ASSERT_EQ(audio.StopCapture(), 0);
    ASSERT_EQ(audio.CloseCapture(), 0);

    EXPECT_GE(elapsed, 1.49);
    EXPECT_LT(elapsed, 2.5);
    // 150 buffers of 80 samples each.
    ASSERT_GE(captured.size(), 150u * 80);
    EXPECT_TRUE(std::equal(speech.begin(), speech.end(), captured.begin()));
    // Everything after the one-second file (8000 samples at 8 kHz) must be silence.
    EXPECT_TRUE(std::all_of(captured.begin() + 8000, captured.end(), [](int16_t s) { return s == 0; }));
}

// Playback writes what the source supplies and silence where it had nothing, so the file's length is the
// time the output ran.
TEST_F(FileBackendTest, PlaybackWritesARealTimeRecord) {
    const std::vector<int16_t> speech = speechSignal(1.0);
    // u-law takes one byte per sample.
    std::vector<uint8_t> coded(speech.size());
    g711UlawEncode(speech.data(), coded.data(), speech.size());
    CallCounter counter;
    double elapsed = 0.0;
    {
        WaveAudio audio(audioBackendFileNew("", Path("out.wav")));
        // Buffers 0-24: the first half second; 25-49: nothing; 50-74: the second half second.
        ASSERT_EQ(audio.SetCallbacks(nullptr,
                                     [&](uint8_t* b, int n) {
                                         const int k = counter.Next();
                                         // At 20 ms and one byte per sample a buffer is 160 bytes.
                                         // Returning 0 leaves a buffer empty, which playback must
                                         // record as silence.
                                         if (k >= 75 || (k >= 25 && k < 50) || n != 160) return 0;
                                         // Buffers 0 to 24 take bytes from k*160, and buffers 50
                                         // to 74 from (k-25)*160. For example, k = 50 gives from =
                                         // 4000, the start of the second half second.
                                         const int from = (k < 25 ? k : k - 25) * 160;
                                         std::copy_n(coded.begin() + from, 160, b);
                                         return 160;
                                     }),
                  0);
        ASSERT_EQ(audio.OpenPlayback(0, 8, 8000, 1, 20), 0);
        const Clock::time_point start = Clock::now();
        ASSERT_EQ(audio.StartPlayback(), 0);
        // 105 calls run the output 30 buffers (0.6 s) past the last one supplied, so trailing
        // silence is recorded too.
        ASSERT_TRUE(counter.Wait(105));
        ASSERT_EQ(audio.StopPlayback(), 0);
        elapsed = secondsSince(start);
        ASSERT_EQ(audio.ClosePlayback(), 0);
    }
    const std::vector<int16_t> record = testWavRead(Path("out.wav"));
    const double seconds = static_cast<double>(record.size()) / 8000.0;
    // The record's length must match the measured time to within 0.15 s, or 1200 samples.
    EXPECT_NEAR(seconds, elapsed, 0.15);
    ASSERT_GE(record.size(), 16000u);
    std::vector<int16_t> want(16000, 0);
    for (size_t i = 0; i < 8000; ++i)
        want[i < 4000 ? i : i + 4000] = g711LinearFromUlaw(coded[i]);
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(record[i], want[i]) << "sample " << i;
}

// A looping sound file recorded while it plays is the sound over and over, without a gap.
TEST_F(FileBackendTest, LoopingSoundIsContinuous) {
    const std::vector<int16_t> clip = speechSignal(0.3);
    ASSERT_TRUE(testWavWrite(Path("loop.wav"), clip));
    CallCounter counter;
    {
        WaveAudio audio(audioBackendFileNew("", Path("out.wav")));
        // The call's source supplies nothing: it only tells the time, once per 20 ms buffer.
        ASSERT_EQ(audio.SetCallbacks(nullptr,
                                     [&](uint8_t*, int) {
                                         counter.Next();
                                         return 0;
                                     }),
                  0);
        // The loop is started before playback is opened, so the record holds the sound from its
        // first buffer.
        ASSERT_EQ(audio.PlaySoundFile(Path("loop.wav").c_str(), WAVE_SOUND_ASYNC | WAVE_SOUND_LOOP), 0);
        ASSERT_EQ(audio.OpenPlayback(0, 8, 8000, 1, 20), 0);
        ASSERT_EQ(audio.StartPlayback(), 0);
        // 90 buffers of 20 ms give 1.8 s, enough for the five whole passes of the 0.3 s clip that
        // are checked below.
        ASSERT_TRUE(counter.Wait(90));
        ASSERT_EQ(audio.StopSoundFile(), 0);
        ASSERT_EQ(audio.StopPlayback(), 0);
        ASSERT_EQ(audio.ClosePlayback(), 0);
    }
    const std::vector<int16_t> record = testWavRead(Path("out.wav"));
    size_t looped = 0;
    // looped % clip.size() wraps the index, so sample clip.size() is compared with clip[0] again;
    // the count stops at the first sample that differs.
    while (looped < record.size() && record[looped] == clip[looped % clip.size()])
        ++looped;
    EXPECT_GE(looped, 5 * clip.size()) << "the loop broke off at sample " << looped;
    // Past the first mismatch everything must be zero, so the sound may end only where it was
    // stopped, not in a gap or a glitch.
    EXPECT_TRUE(std::all_of(record.begin() + static_cast<long>(looped), record.end(),
                            [](int16_t s) { return s == 0; }));
}

// A sound file started during call audio is heard with it: the record is the call's audio plus the sound.
TEST_F(FileBackendTest, SoundFileDuringCallAudio) {
    const std::vector<int16_t> speech = speechSignal(2.0);
    std::vector<int16_t> tone(4000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(std::lround(8000.0 * std::cos(2.0 * M_PI * 1000.0 * i / 8000.0)));
    ASSERT_TRUE(testWavWrite(Path("tone.wav"), tone));
    CallCounter counter;
    {
        WaveAudio audio(audioBackendFileNew("", Path("out.wav")));
        ASSERT_EQ(audio.SetCallbacks(nullptr,
                                     [&](uint8_t* b, int n) {
                                         const int k = counter.Next();
                                         if (k >= 200 || n != 160) return 0;
                                         for (int i = 0; i < 80; ++i) {
                                             // Buffer k carries speech samples k*80 to k*80+79;
                                             // the 200 buffers cover 16000 samples, the whole two
                                             // seconds.
                                             const uint16_t v = static_cast<uint16_t>(speech[k * 80 + i]);
                                             b[2 * i] = static_cast<uint8_t>(v & 0xff);
                                             b[2 * i + 1] = static_cast<uint8_t>(v >> 8);
                                         }
                                         return 160;
                                     }),
                  0);
        ASSERT_EQ(audio.OpenPlayback(24, 16, 8000, 1, 10), 0);
        ASSERT_EQ(audio.StartPlayback(), 0);
        // The sound is started only after 50 buffers, so it must join the call audio about half a
        // second in.
        ASSERT_TRUE(counter.Wait(50));
        ASSERT_EQ(audio.PlaySoundFile(Path("tone.wav").c_str(), WAVE_SOUND_ASYNC), 0);
        ASSERT_TRUE(counter.Wait(210));
        ASSERT_EQ(audio.StopPlayback(), 0);
        ASSERT_EQ(audio.ClosePlayback(), 0);
    }
    std::vector<int16_t> record = testWavRead(Path("out.wav"));
    ASSERT_GE(record.size(), speech.size());
    std::vector<int> residual(speech.size());
    for (size_t i = 0; i < speech.size(); ++i)
        residual[i] = record[i] - speech[i];
    const auto first = std::find_if(residual.begin(), residual.end(), [](int r) { return r != 0; });
    ASSERT_NE(first, residual.end()) << "the sound is not heard";
    const size_t joined = static_cast<size_t>(first - residual.begin());
    // The lower bound lets the tone appear one buffer (80 samples) ahead of buffer 50, at sample
    // 3920 at the earliest.
    EXPECT_GE(joined, 50u * 80 - 80) << "the sound started before it was played";
    // The whole tone must fall inside the call audio so that the sample-by-sample check covers all
    // of it.
    ASSERT_LE(joined + tone.size(), residual.size());
    for (size_t i = 0; i < residual.size(); ++i) {
        const int want = i >= joined && i < joined + tone.size() ? tone[i - joined] : 0;
        ASSERT_EQ(residual[i], want) << "sample " << i;
    }
}

} // namespace
