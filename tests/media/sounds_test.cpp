#include "media/audio_analysis.h"
#include "media/g711.h"
#include "media/sound_files.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <sndfile.h>
#include <string>
#include <vector>

namespace {

const std::string kFolder = DORVEX_SOUND_FOLDER;

// Reads a WAV file; fails the test unless it is 8 kHz mono.
std::vector<int16_t> readWav(const char* name) {
    std::string path = soundPath(kFolder, name);
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << path;
    if (!file) return {};
    EXPECT_EQ(info.samplerate, 8000) << path;
    EXPECT_EQ(info.channels, 1) << path;
    std::vector<int16_t> samples(static_cast<size_t>(info.frames));
    EXPECT_EQ(sf_read_short(file, samples.data(), info.frames), info.frames);
    sf_close(file);
    return samples;
}

std::vector<uint8_t> readRaw(const char* name) {
    std::ifstream in(soundPath(kFolder, name), std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

double rms(const std::vector<int16_t>& s, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

// ITU-T Q.23, by key index (digits, "#", "*").
constexpr double kRows[] = {697, 770, 852, 941};
constexpr double kCols[] = {1209, 1336, 1477, 1633};
struct KeyPair {
    double low, high;
};
constexpr KeyPair kKeys[SOUND_KEY_TONES] = {
    {941, 1336}, {697, 1209}, {697, 1336}, {697, 1477}, {770, 1209}, {770, 1336},
    {770, 1477}, {852, 1209}, {852, 1336}, {852, 1477}, {941, 1477}, {941, 1209},
};
constexpr size_t kKeyToneSamples = 960; // 120 ms of tone
constexpr size_t kKeySamples = 1280;    // then 40 ms of silence

// The tone part holds exactly the key's pair: both at a DTMF level, no other row or column near.
void expectKeyPair(const std::vector<int16_t>& s, int key, const std::string& what) {
    ASSERT_GE(s.size(), kKeyToneSamples) << what;
    auto level = [&](double f) { return audioToneAmplitude(s.data(), kKeyToneSamples, f); };
    double low = level(kKeys[key].low);
    double high = level(kKeys[key].high);
    EXPECT_GT(low, 4000) << what;
    EXPECT_GT(high, 4000) << what;
    EXPECT_GT(high, low) << what << ": the high group is the louder";
    for (double f : kRows) {
        if (f != kKeys[key].low) {
            EXPECT_LT(level(f), low / 20) << what << " at " << f;
        }
    }
    for (double f : kCols) {
        if (f != kKeys[key].high) {
            EXPECT_LT(level(f), high / 20) << what << " at " << f;
        }
    }
}

class KeyTone : public testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Keys, KeyTone, testing::Range(0, SOUND_KEY_TONES));

TEST_P(KeyTone, LocalSoundHasTheKeysPair) {
    int key = GetParam();
    std::vector<int16_t> wav = readWav(soundKeyWavFile(key));
    ASSERT_EQ(wav.size(), kKeySamples);
    expectKeyPair(wav, key, soundKeyWavFile(key));
    EXPECT_EQ(rms(wav, kKeyToneSamples, kKeySamples), 0.0);
}

// The in-band tones are the local sound coded in each law: decoded with their own law they come back
// within G.711's quantisation, and they fit the phone's 2048-byte key-tone entries.
TEST_P(KeyTone, InBandTonesAreTheLocalSoundInG711) {
    int key = GetParam();
    std::vector<int16_t> wav = readWav(soundKeyWavFile(key));
    struct Law {
        bool alaw;
        void (*decode)(const uint8_t*, int16_t*, size_t);
    };
    for (Law law : {Law{true, g711AlawDecode}, Law{false, g711UlawDecode}}) {
        const char* name = soundKeyToneFile(key, law.alaw);
        std::vector<uint8_t> coded = readRaw(name);
        ASSERT_EQ(coded.size(), kKeySamples) << name;
        ASSERT_LE(coded.size(), static_cast<size_t>(SOUND_KEY_TONE_MAX));
        std::vector<int16_t> decoded(coded.size());
        law.decode(coded.data(), decoded.data(), coded.size());
        expectKeyPair(decoded, key, name);
        EXPECT_GT(audioSnrDb(wav, decoded), 30.0) << name;
    }
}

struct Progress {
    const char* file;
    size_t samples; // one cadence period
    size_t onSamples;
    double frequencies[2];
};

void PrintTo(const Progress& p, std::ostream* os) {
    *os << p.file;
}

class CallProgress : public testing::TestWithParam<Progress> {};

INSTANTIATE_TEST_SUITE_P(Sounds, CallProgress,
                         testing::Values(Progress{SOUND_RING_FILE, 48000, 16000, {1000, 1333}},
                                         Progress{SOUND_RINGBACK_FILE, 48000, 16000, {440, 480}},
                                         Progress{SOUND_BUSY_FILE, 8000, 4000, {480, 620}}),
                         [](const testing::TestParamInfo<Progress>& info) {
                             std::string name = info.param.file;
                             return name.substr(6, name.size() - 10); // "Sound/<name>.wav"
                         });

// One period of the cadence: the tone while on, each of its frequencies clearly present and unrelated
// ones absent; then silence until the period ends.
TEST_P(CallProgress, CadenceAndFrequencies) {
    const Progress& p = GetParam();
    std::vector<int16_t> s = readWav(p.file);
    ASSERT_EQ(s.size(), p.samples) << p.file;
    EXPECT_GT(rms(s, 0, p.onSamples), 2000) << p.file;
    EXPECT_EQ(rms(s, p.onSamples, s.size()), 0.0) << p.file;
    double a = audioToneAmplitude(s.data(), p.onSamples, p.frequencies[0]);
    double b = audioToneAmplitude(s.data(), p.onSamples, p.frequencies[1]);
    EXPECT_GT(a, 2000) << p.file;
    EXPECT_GT(b, 2000) << p.file;
    for (double other : {350.0, 800.0, 1800.0})
        EXPECT_LT(audioToneAmplitude(s.data(), p.onSamples, other), std::min(a, b) / 10) << p.file;
}

} // namespace
