// Generates the phone's sound files into <folder>/Sound: the ring, ring-back and busy sounds, the
// local key sounds and the G.711 key tones sent in-band. Every sound is made here from its recipe.
//
//   dorvex_soundgen <folder>
#include "media/g711.h"
#include "media/sound_files.h"
#include "tone_synth.h"
#include "wav_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Peak amplitudes: 0 dBm0 is a sine of peak 22656 in G.711's 16-bit scale.
constexpr double kDtmfLow = 8040;   // -9 dBm0
constexpr double kDtmfHigh = 10120; // -7 dBm0: the high group a little louder, as for a real keypad
constexpr double kProgress = 5700;  // call-progress tones, -12 dBm0 each
constexpr double kRing = 11300;     // the ringer, -6 dBm0

// ITU-T Q.23 frequency pairs for the key tones in index order: 0-9, "#", "*".
struct KeyPair {
    double low;
    double high;
};
constexpr KeyPair kKeys[SOUND_KEY_TONES] = {
    {941, 1336}, {697, 1209}, {697, 1336}, {697, 1477}, {770, 1209}, {770, 1336},
    {770, 1477}, {852, 1209}, {852, 1336}, {852, 1477}, {941, 1477}, {941, 1209},
};

// A key tone: 120 ms of the pair, then 40 ms of silence so that two quick presses stay two digits.
std::vector<int16_t> keyTone(int index) {
    ToneSynth s;
    s.tone({{kKeys[index].low, kDtmfLow}, {kKeys[index].high, kDtmfHigh}}, 120);
    s.silence(40);
    return s.samples();
}

// One cadence period each; the phone loops them.
std::vector<int16_t> ring() {
    ToneSynth s; // 2 s of a 1000/1333 Hz trill, 4 s of silence
    s.warble({{1000, kRing}, {1333, kRing}}, 50, 2000);
    s.silence(4000);
    return s.samples();
}

std::vector<int16_t> ringBack() {
    ToneSynth s; // 440 + 480 Hz, 2 s on, 4 s off
    s.tone({{440, kProgress}, {480, kProgress}}, 2000);
    s.silence(4000);
    return s.samples();
}

std::vector<int16_t> busy() {
    ToneSynth s; // 480 + 620 Hz, 0.5 s on, 0.5 s off
    s.tone({{480, kProgress}, {620, kProgress}}, 500);
    s.silence(500);
    return s.samples();
}

bool writeRaw(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write\n", path.c_str());
        return false;
    }
    return true;
}

bool writeKeyTones(const std::string& folder, int index) {
    std::vector<int16_t> tone = keyTone(index);
    std::vector<uint8_t> alaw(tone.size());
    std::vector<uint8_t> ulaw(tone.size());
    g711AlawEncode(tone.data(), alaw.data(), tone.size());
    g711UlawEncode(tone.data(), ulaw.data(), tone.size());
    return wavFileWrite(soundPath(folder, soundKeyWavFile(index)), tone) &&
           writeRaw(soundPath(folder, soundKeyToneFile(index, true)), alaw) &&
           writeRaw(soundPath(folder, soundKeyToneFile(index, false)), ulaw);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder) / "Sound", error);
    if (error) {
        std::fprintf(stderr, "%s/Sound: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    bool ok = wavFileWrite(soundPath(folder, SOUND_RING_FILE), ring()) &&
              wavFileWrite(soundPath(folder, SOUND_RINGBACK_FILE), ringBack()) &&
              wavFileWrite(soundPath(folder, SOUND_BUSY_FILE), busy());
    for (int i = 0; ok && i < SOUND_KEY_TONES; ++i)
        ok = writeKeyTones(folder, i);
    return ok ? 0 : 1;
}
