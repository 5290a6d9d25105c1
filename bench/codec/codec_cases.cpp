/*
 * Defines the cases that the codec bench times and counts. Each step() does one 20 ms block of
 * work on a fixed two-second synthetic signal, so every run and every case sees the same input.
 * G.711 cases handle 160 samples per step. G.729 cases handle two 80-sample, 10-byte frames, and
 * our wrappers are set against bcg729 called directly. Decode cases work on input encoded once
 * beforehand, so step() times decoding alone.
 */
#include "codec_cases.h"

#include "media/g711.h"
#include "media/g729.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

extern "C" {
#include <bcg729/decoder.h>
#include <bcg729/encoder.h>
}

namespace {

constexpr int kStepSamples = 160; // 20 ms at 8 kHz
constexpr int kSignalSteps = 100; // the signal repeats after 2 s

// A voiced, slowly swelling signal: harmonics of 130 Hz falling off with frequency, plus a little noise.
const std::vector<int16_t>& signal() {
    static const std::vector<int16_t> samples = [] {
        std::vector<int16_t> s(kSignalSteps * kStepSamples);
        // A fixed seed and a linear congruential generator make the noise, and so the whole
        // signal, identical in every run.
        unsigned noise = 1;
        for (size_t i = 0; i < s.size(); ++i) {
            double t = static_cast<double>(i) / 8000.0;
            double v = 0.0;
            for (int h = 1; h <= 20; ++h)
                v += std::sin(2.0 * std::numbers::pi * 130.0 * h * t) / h;
            noise = noise * 1664525u + 1013904223u;
            // noise >> 16 lies in 0..65535, so this adds noise within about ±0.05.
            v += 0.05 * (static_cast<double>(noise >> 16) / 32768.0 - 1.0);
            // The envelope swings between 0.2 and 1.0 three times a second.
            double swell = 0.6 + 0.4 * std::sin(2.0 * std::numbers::pi * 3.0 * t);
            // The peak is at most about (3.6 + 0.05) × 5000 ≈ 18 250, where 3.6 is the sum of 1/h
            // for 20 harmonics, so the cast never overflows.
            s[i] = static_cast<int16_t>(std::lround(5000.0 * v * swell));
        }
        return s;
    }();
    return samples;
}

const int16_t* stepSamples(int step) {
    // step wraps at kSignalSteps, so step 100 reads the same 160 samples as step 0.
    return &signal()[static_cast<size_t>(step % kSignalSteps) * kStepSamples];
}

// The whole signal as G.729 frames, made once with a fresh bcg729 encoder.
const std::vector<std::array<uint8_t, 10>>& g729Frames() {
    static const std::vector<std::array<uint8_t, 10>> frames = [] {
        // One frame per 80 samples: 16 000 samples give 200 frames.
        std::vector<std::array<uint8_t, 10>> f(signal().size() / 80);
        bcg729EncoderChannelContextStruct* encoder = initBcg729EncoderChannel(0);
        for (size_t i = 0; i < f.size(); ++i) {
            uint8_t length = 0;
            bcg729Encoder(encoder, &signal()[i * 80], f[i].data(), &length);
        }
        closeBcg729EncoderChannel(encoder);
        return f;
    }();
    return frames;
}

template <void (*Encode)(const int16_t*, uint8_t*, size_t)>
class G711Encode : public CodecCase {
    int n_ = 0;
    uint8_t out_[kStepSamples];

  public:
    void step() override { Encode(stepSamples(n_++), out_, kStepSamples); }
};

template <void (*Encode)(const int16_t*, uint8_t*, size_t), void (*Decode)(const uint8_t*, int16_t*, size_t)>
class G711Decode : public CodecCase {
    int n_ = 0;
    std::vector<uint8_t> coded_;
    int16_t out_[kStepSamples];

  public:
    // The whole signal is encoded once here, so each step only decodes.
    G711Decode() : coded_(signal().size()) { Encode(signal().data(), coded_.data(), signal().size()); }
    void step() override {
        Decode(&coded_[static_cast<size_t>(n_++ % kSignalSteps) * kStepSamples], out_, kStepSamples);
    }
};

class OurG729Encode : public CodecCase {
    int n_ = 0;
    uint8_t frame_[10];

  public:
    OurG729Encode() { g729EncoderInit(); }
    void step() override {
        const int16_t* in = stepSamples(n_++);
        g729Encode(in, frame_);
        // Both 80-sample halves go into the same frame_ buffer, since only the work is measured
        // and the output is not kept.
        g729Encode(in + 80, frame_);
    }
};

class DirectG729Encode : public CodecCase {
    int n_ = 0;
    uint8_t frame_[10];
    // Each case object owns its own bcg729 encoder channel, which the destructor closes.
    bcg729EncoderChannelContextStruct* encoder_ = initBcg729EncoderChannel(0);

  public:
    ~DirectG729Encode() override { closeBcg729EncoderChannel(encoder_); }
    void step() override {
        const int16_t* in = stepSamples(n_++);
        uint8_t length = 0;
        bcg729Encoder(encoder_, in, frame_, &length);
        bcg729Encoder(encoder_, in + 80, frame_, &length);
    }
};

class OurG729Decode : public CodecCase {
    size_t n_ = 0;
    int16_t out_[80];

  public:
    OurG729Decode() {
        // Touching g729Frames here builds the frames before timing starts, so no step pays for
        // encoding them.
        g729Frames();
        g729DecoderInit();
    }
    void step() override {
        for (int i = 0; i < 2; ++i)
            g729Decode(g729Frames()[n_++ % g729Frames().size()].data(), out_, 0);
    }
};

class DirectG729Decode : public CodecCase {
    size_t n_ = 0;
    int16_t out_[80];
    bcg729DecoderChannelContextStruct* decoder_ = initBcg729DecoderChannel();

  public:
    // This builds the shared frames ahead of timing, as OurG729Decode does.
    DirectG729Decode() { g729Frames(); }
    ~DirectG729Decode() override { closeBcg729DecoderChannel(decoder_); }
    void step() override {
        for (int i = 0; i < 2; ++i)
            bcg729Decoder(decoder_, g729Frames()[n_++ % g729Frames().size()].data(), 10, 0, 0, 0, out_);
    }
};

template <class T>
std::unique_ptr<CodecCase> make() {
    return std::make_unique<T>();
}

} // namespace

const std::vector<CodecCaseInfo>& codecCases() {
    // The second field names the case a row is compared against. printInstructionTable looks up
    // references among rows already counted, so each reference is listed before the case that uses
    // it.
    static const std::vector<CodecCaseInfo> cases = {
        {"g711_ulaw_encode", nullptr, make<G711Encode<g711UlawEncode>>},
        {"g711_ulaw_decode", nullptr, make<G711Decode<g711UlawEncode, g711UlawDecode>>},
        {"g711_alaw_encode", nullptr, make<G711Encode<g711AlawEncode>>},
        {"g711_alaw_decode", nullptr, make<G711Decode<g711AlawEncode, g711AlawDecode>>},
        {"g729_encode_bcg729", nullptr, make<DirectG729Encode>},
        {"g729_encode_ours", "g729_encode_bcg729", make<OurG729Encode>},
        {"g729_decode_bcg729", nullptr, make<DirectG729Decode>},
        {"g729_decode_ours", "g729_decode_bcg729", make<OurG729Decode>},
    };
    return cases;
}

const CodecCaseInfo* codecCaseFind(const std::string& name) {
    for (const CodecCaseInfo& c : codecCases()) {
        // Names are compared exactly, and a name that is not listed yields nullptr.
        if (name == c.name) return &c;
    }
    return nullptr;
}
