// WaveAudio over a device pair the test drives: formats, the order of operations and its refusals, the
// order of capture and playback buffers, and sound files mixed into the output.
#include "media/fake_audio_backend.h"
#include "media/g711.h"
#include "media/wav_io.h"
#include "media/wave_audio.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Frame = FakeAudioBackend::Frame;

class WaveAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Reset();
        dir = std::filesystem::temp_directory_path() / ("wave_audio_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        audio.reset();
        std::filesystem::remove_all(dir);
    }

    // A new device pair and sound device.
    void Reset() {
        audio.reset();
        auto backend = std::make_unique<FakeAudioBackend>();
        fake = backend.get();
        audio = std::make_unique<WaveAudio>(std::move(backend));
    }

    std::string WriteClip(const char* name, const std::vector<int16_t>& samples) {
        std::string path = (dir / name).string();
        EXPECT_TRUE(testWavWrite(path, samples));
        return path;
    }

    FakeAudioBackend* fake = nullptr;
    std::unique_ptr<WaveAudio> audio;
    std::filesystem::path dir;
};

// Captured buffers as the callback saw them, with a way to wait for them.
struct CaptureLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<uint8_t>> buffers;

    int Add(const uint8_t* data, int length) {
        std::lock_guard<std::mutex> lock(mutex);
        buffers.emplace_back(data, data + length);
        changed.notify_all();
        return length;
    }
    bool Wait(size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return buffers.size() >= count; });
    }
};

Frame ramp(int count, int start) {
    Frame f(static_cast<size_t>(count));
    std::iota(f.begin(), f.end(), static_cast<int16_t>(start));
    return f;
}

// Codec, its format and buffer.
struct FormatCase {
    int codec, bits, frameMs;
    int tag, avgBytes, align, bufferSize;
};

TEST_F(WaveAudioTest, FormatsByCodec) {
    const FormatCase cases[] = {
        {0, 8, 20, WAVE_TAG_ULAW, 8000, 1, 160},
        {8, 8, 20, WAVE_TAG_ALAW, 8000, 1, 160},
        {24, 16, 10, WAVE_TAG_PCM, 16000, 2, 160},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.codec);
        ASSERT_EQ(audio->OpenCapture(c.codec, c.bits, 8000, 1, c.frameMs), 0);
        ASSERT_EQ(audio->OpenPlayback(c.codec, c.bits, 8000, 1, c.frameMs), 0);
        for (const WaveFormat& f : {audio->CaptureFormat(), audio->PlaybackFormat()}) {
            EXPECT_EQ(f.formatTag, c.tag);
            EXPECT_EQ(f.channels, 1);
            EXPECT_EQ(f.samplesPerSec, 8000);
            EXPECT_EQ(f.avgBytesPerSec, c.avgBytes);
            EXPECT_EQ(f.blockAlign, c.align);
            EXPECT_EQ(f.bitsPerSample, c.bits);
            EXPECT_EQ(f.extraSize, 0);
        }
        EXPECT_EQ(audio->CaptureBufferSize(), c.bufferSize);
        EXPECT_EQ(audio->PlaybackBufferSize(), c.bufferSize);
        EXPECT_EQ(audio->CloseCapture(), 0);
        EXPECT_EQ(audio->ClosePlayback(), 0);
    }
}

TEST_F(WaveAudioTest, RefusedFormatsOpenNothing) {
    struct {
        int codec, bits, rate, channels, frameMs;
    } const cases[] = {
        {5, 8, 8000, 1, 20},    // unknown codec
        {0, 16, 8000, 1, 20},   // G.711 is 8 bits
        {24, 8, 8000, 1, 10},   // linear is 16 bits here
        {0, 8, 16000, 1, 20},   // the devices run at 8 kHz
        {0, 8, 8000, 2, 20},    // one channel
        {0, 8, 8000, 1, 0},     // no sample in a buffer
        {24, 16, 8000, 1, 100}, // longer than a device takes at once
    };
    for (const auto& c : cases) {
        EXPECT_EQ(audio->OpenCapture(c.codec, c.bits, c.rate, c.channels, c.frameMs), -1) << c.codec;
        EXPECT_EQ(audio->OpenPlayback(c.codec, c.bits, c.rate, c.channels, c.frameMs), -1) << c.codec;
    }
    EXPECT_FALSE(audio->IsCaptureOpen());
    EXPECT_FALSE(audio->IsPlaybackOpen());
    EXPECT_TRUE(fake->Calls().empty());
}

TEST_F(WaveAudioTest, OrderOfOperationsAndRefusals) {
    CaptureLog log;
    ASSERT_EQ(audio->SetCallbacks([&](const uint8_t* d, int n) { return log.Add(d, n); },
                                  [](uint8_t*, int) { return 0; }),
              0);
    // Capture.
    EXPECT_EQ(audio->StartCapture(), -1);
    EXPECT_EQ(audio->StopCapture(), -1);
    EXPECT_EQ(audio->CloseCapture(), 0);
    ASSERT_EQ(audio->OpenCapture(0, 8, 8000, 1, 20), 0);
    EXPECT_EQ(audio->OpenCapture(0, 8, 8000, 1, 20), -1);
    EXPECT_EQ(audio->SetCallbacks(nullptr, nullptr), -1);
    ASSERT_EQ(audio->StartCapture(), 0);
    EXPECT_TRUE(audio->IsCaptureRunning());
    EXPECT_EQ(audio->StartCapture(), -1);
    EXPECT_EQ(audio->CloseCapture(), -1);
    EXPECT_EQ(audio->StopCapture(), 0);
    EXPECT_EQ(audio->StopCapture(), -1);
    EXPECT_EQ(audio->StartCapture(), 0); // open again after a stop: it starts again
    EXPECT_EQ(audio->StopCapture(), 0);
    EXPECT_EQ(audio->CloseCapture(), 0);
    EXPECT_FALSE(audio->IsCaptureOpen());

    // Playback.
    EXPECT_EQ(audio->StartPlayback(), -1);
    EXPECT_EQ(audio->StopPlayback(), -1);
    ASSERT_EQ(audio->OpenPlayback(8, 8, 8000, 1, 20), 0);
    EXPECT_EQ(audio->OpenPlayback(8, 8, 8000, 1, 20), -1);
    ASSERT_EQ(audio->StartPlayback(), 0);
    EXPECT_EQ(audio->StartPlayback(), -1);
    EXPECT_EQ(audio->ClosePlayback(), -1);
    EXPECT_EQ(audio->StopPlayback(), 0);
    EXPECT_EQ(audio->StopPlayback(), -1);
    EXPECT_EQ(audio->ClosePlayback(), 0);

    // (A stop may interrupt the capture thread before it has started the device.)
    std::vector<std::string> calls = fake->Calls();
    calls.erase(std::remove(calls.begin(), calls.end(), "CaptureInterrupt"), calls.end());
    const std::vector<std::string> expected = {
        "CaptureOpen",  "CaptureStart", "CaptureStop",   "CaptureStart", "CaptureStop",
        "CaptureClose", "PlaybackOpen", "PlaybackStart", "PlaybackStop", "PlaybackClose",
    };
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(audio->SetCallbacks(nullptr, nullptr), 0);
}

TEST_F(WaveAudioTest, DeviceRefusalLeavesItClosed) {
    fake->FailOpen(true, true);
    EXPECT_EQ(audio->OpenCapture(0, 8, 8000, 1, 20), -1);
    EXPECT_EQ(audio->LastResult(), -1);
    EXPECT_EQ(audio->OpenPlayback(0, 8, 8000, 1, 20), -1);
    EXPECT_FALSE(audio->IsCaptureOpen());
    EXPECT_FALSE(audio->IsPlaybackOpen());
    EXPECT_EQ(audio->StartCapture(), -1);
    EXPECT_EQ(audio->StartPlayback(), -1);
    fake->FailOpen(false, false);
    EXPECT_EQ(audio->OpenCapture(0, 8, 8000, 1, 20), 0);
    EXPECT_EQ(audio->LastResult(), 0);
}

// Capture buffers reach the callback in order, in the bytes of the codec's format.
TEST_F(WaveAudioTest, CaptureBuffersInTheCodecsFormat) {
    struct {
        int codec, bits, frameMs, samples;
    } const cases[] = {{0, 8, 20, 160}, {8, 8, 20, 160}, {24, 16, 10, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codec);
        CaptureLog log;
        ASSERT_EQ(audio->SetCallbacks([&](const uint8_t* d, int n) { return log.Add(d, n); }, nullptr), 0);
        ASSERT_EQ(audio->OpenCapture(c.codec, c.bits, 8000, 1, c.frameMs), 0);
        std::vector<Frame> frames = {ramp(c.samples, -3000), ramp(c.samples, 500), ramp(c.samples, 7000)};
        for (const Frame& f : frames)
            fake->PushCapture(f);
        ASSERT_EQ(audio->StartCapture(), 0);
        ASSERT_TRUE(log.Wait(frames.size()));
        ASSERT_EQ(audio->StopCapture(), 0);
        ASSERT_EQ(audio->CloseCapture(), 0);
        ASSERT_EQ(log.buffers.size(), frames.size());
        for (size_t k = 0; k < frames.size(); ++k) {
            std::vector<uint8_t> want(160);
            if (c.codec == 0) g711UlawEncode(frames[k].data(), want.data(), frames[k].size());
            if (c.codec == 8) g711AlawEncode(frames[k].data(), want.data(), frames[k].size());
            if (c.codec == 24)
                for (size_t i = 0; i < frames[k].size(); ++i) {
                    want[2 * i] = static_cast<uint8_t>(frames[k][i] & 0xff);
                    want[2 * i + 1] = static_cast<uint8_t>((frames[k][i] >> 8) & 0xff);
                }
            EXPECT_EQ(log.buffers[k], want) << "buffer " << k;
        }
    }
}

// Stopping capture hands the buffers the device had already filled to the callback before it returns.
TEST_F(WaveAudioTest, StopCaptureDeliversQueuedBuffers) {
    CaptureLog log;
    std::mutex gateMutex;
    std::condition_variable gateChanged;
    bool open = false;
    ASSERT_EQ(audio->SetCallbacks(
                  [&](const uint8_t* d, int n) {
                      log.Add(d, n);
                      std::unique_lock<std::mutex> lock(gateMutex);
                      gateChanged.wait(lock, [&] { return open; });
                      return n;
                  },
                  nullptr),
              0);
    ASSERT_EQ(audio->OpenCapture(24, 16, 8000, 1, 10), 0);
    for (int k = 0; k < 4; ++k)
        fake->PushCapture(Frame(80, static_cast<int16_t>(k + 1)));
    ASSERT_EQ(audio->StartCapture(), 0);
    ASSERT_TRUE(log.Wait(1)); // the thread holds buffer 1 in the callback, 2 to 4 wait in the device

    std::thread stopper([&] { EXPECT_EQ(audio->StopCapture(), 0); });
    ASSERT_TRUE(fake->WaitCaptureInterrupt());
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        open = true;
    }
    gateChanged.notify_all();
    stopper.join();

    std::lock_guard<std::mutex> lock(log.mutex);
    ASSERT_EQ(log.buffers.size(), 4u);
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(log.buffers[k][0], k + 1) << "buffer " << k;
    EXPECT_EQ(fake->Calls().back(), "CaptureStop");
}

// The playback source answers from a script: nothing for a while, then numbered buffers, then a short one.
struct ScriptedSource {
    std::vector<int> sizes; // bytes supplied per call; 0 supplies nothing
    uint8_t base = 0x10;
    std::atomic<int> calls{0};

    int operator()(uint8_t* buffer, int size) {
        const int k = calls++;
        const int n = k < static_cast<int>(sizes.size()) ? std::min(sizes[k], size) : 0;
        std::fill_n(buffer, n, static_cast<uint8_t>(base + k));
        return n;
    }
};

TEST_F(WaveAudioTest, PlaybackWaitsForTheSourceAndKeepsTheOrder) {
    struct {
        int codec, bits, frameMs, frameSamples, shortSamples;
    } const cases[] = {{0, 8, 20, 160, 40}, {24, 16, 10, 80, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codec);
        Reset();
        ScriptedSource source;
        source.sizes = {0, 0, 0, 160, 160, 160, 40};
        ASSERT_EQ(audio->SetCallbacks(nullptr, [&](uint8_t* b, int n) { return source(b, n); }), 0);
        ASSERT_EQ(audio->OpenPlayback(c.codec, c.bits, 8000, 1, c.frameMs), 0);
        fake->AllowWrites(7);
        ASSERT_EQ(audio->StartPlayback(), 0);
        ASSERT_TRUE(fake->WaitWrites(7));
        std::vector<Frame> writes = fake->Writes();
        ASSERT_EQ(writes.size(), 7u);
        // While the source has nothing, the device plays silence of one buffer's time.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(writes[k], Frame(c.frameSamples, 0)) << "write " << k;
        // Then the source's buffers in order, the 40-byte one as a 40-byte buffer.
        for (int k = 3; k < 7; ++k) {
            const uint8_t byte = static_cast<uint8_t>(source.base + k);
            int16_t want = c.codec == 0 ? g711LinearFromUlaw(byte)
                                        : static_cast<int16_t>(static_cast<uint16_t>(byte | (byte << 8)));
            const int samples = k == 6 ? c.shortSamples : c.frameSamples;
            EXPECT_EQ(writes[k], Frame(samples, want)) << "write " << k;
        }
        ASSERT_EQ(audio->StopPlayback(), 0);
        ASSERT_EQ(audio->ClosePlayback(), 0);
    }
}

TEST_F(WaveAudioTest, SoundFileRefusals) {
    EXPECT_EQ(audio->PlaySoundFile((dir / "missing.wav").c_str(), WAVE_SOUND_ASYNC), -1);
    const std::string clip = WriteClip("clip.wav", Frame(400, 1000));
    EXPECT_EQ(audio->PlaySoundFile(clip.c_str(), WAVE_SOUND_LOOP), -1);
    fake->FailOpen(false, true);
    EXPECT_EQ(audio->PlaySoundFile(clip.c_str(), WAVE_SOUND_ASYNC), -1);
    EXPECT_EQ(audio->StopSoundFile(), 0);
}

// A sound played on its own opens and starts the output, plays whole in 20 ms buffers and, once it has
// ended, stops and closes the output; played without WAVE_SOUND_ASYNC, the call returns at its end.
TEST_F(WaveAudioTest, SoundFileRunsTheOutputWhileItPlays) {
    const Frame samples = ramp(400, -200);
    const std::string clip = WriteClip("clip.wav", samples);
    fake->AllowWrites(-1);
    ASSERT_EQ(audio->PlaySoundFile(clip.c_str(), 0), 0);
    ASSERT_TRUE(fake->WaitCall("PlaybackClose"));
    std::vector<Frame> writes = fake->Writes();
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0], Frame(samples.begin(), samples.begin() + 160));
    EXPECT_EQ(writes[1], Frame(samples.begin() + 160, samples.begin() + 320));
    Frame last(samples.begin() + 320, samples.end());
    last.resize(160, 0);
    EXPECT_EQ(writes[2], last);
    const std::vector<std::string> expected = {"PlaybackOpen", "PlaybackStart", "PlaybackStop",
                                               "PlaybackClose"};
    EXPECT_EQ(fake->Calls(), expected);
}

// A looping sound plays during the call's audio, mixed into it; stopping the call's playback leaves the
// sound playing without asking the source again; stopping the sound then ends the output.
TEST_F(WaveAudioTest, LoopingSoundMixedWithCallAudio) {
    ScriptedSource source;
    source.sizes = std::vector<int>(1000, 160);
    ASSERT_EQ(audio->SetCallbacks(nullptr, [&](uint8_t* b, int n) { return source(b, n); }), 0);
    const Frame tone(100, 300);
    const std::string clip = WriteClip("tone.wav", tone);
    ASSERT_EQ(audio->OpenPlayback(24, 16, 8000, 1, 10), 0);
    ASSERT_EQ(audio->StartPlayback(), 0);
    ASSERT_EQ(audio->PlaySoundFile(clip.c_str(), WAVE_SOUND_ASYNC | WAVE_SOUND_LOOP), 0);
    fake->AllowWrites(6);
    ASSERT_TRUE(fake->WaitWrites(6));
    ASSERT_EQ(audio->StopPlayback(), 0);
    const int callsAtStop = source.calls;
    fake->AllowWrites(4);
    ASSERT_TRUE(fake->WaitWrites(10));
    EXPECT_EQ(source.calls, callsAtStop);
    ASSERT_EQ(audio->StopSoundFile(), 0);
    ASSERT_TRUE(fake->WaitCall("PlaybackStop"));

    // Every sample is the call's (if any) plus the tone's, the tone looping without a gap from where it
    // joined.
    std::vector<int16_t> played, call;
    std::vector<Frame> writes = fake->Writes();
    for (size_t k = 0; k < 10; ++k) {
        played.insert(played.end(), writes[k].begin(), writes[k].end());
        const uint8_t byte = static_cast<uint8_t>(source.base + k);
        const int16_t value = static_cast<int>(k) < callsAtStop
                                  ? static_cast<int16_t>(static_cast<uint16_t>(byte | (byte << 8)))
                                  : 0;
        call.insert(call.end(), writes[k].size(), value);
    }
    size_t joined = 0;
    while (joined < played.size() && played[joined] == call[joined])
        ++joined;
    ASSERT_LT(joined, 80u * 2) << "the sound joined within the first buffers";
    for (size_t i = joined; i < played.size(); ++i)
        ASSERT_EQ(played[i], call[i] + tone[(i - joined) % tone.size()]) << "sample " << i;
    EXPECT_EQ(fake->Calls().back(), "PlaybackStop"); // the call's playback is still open
    EXPECT_TRUE(audio->IsPlaybackOpen());
    EXPECT_EQ(audio->ClosePlayback(), 0);
    EXPECT_EQ(fake->Calls().back(), "PlaybackClose");
}

} // namespace
