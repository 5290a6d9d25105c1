#include "media/audio_analysis.h"
#include "media/g729.h"
#include "media/speech_signal.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Frame = std::array<uint8_t, G729_FRAME_BYTES>;

std::vector<Frame> encodeAll(const std::vector<int16_t>& signal) {
    std::vector<Frame> frames(signal.size() / G729_FRAME_SAMPLES);
    for (size_t f = 0; f < frames.size(); ++f)
        EXPECT_EQ(g729Encode(&signal[f * G729_FRAME_SAMPLES], frames[f].data()), 0);
    return frames;
}

std::vector<int16_t> decodeAll(const std::vector<Frame>& frames) {
    std::vector<int16_t> out(frames.size() * G729_FRAME_SAMPLES);
    for (size_t f = 0; f < frames.size(); ++f)
        EXPECT_EQ(g729Decode(frames[f].data(), &out[f * G729_FRAME_SAMPLES], 0), 0);
    return out;
}

// The 11 parameters of a frame, read most significant bit first in the RFC 3551 order:
// L0+L1, L2+L3, P1, P0, C1, S1, GA1+GB1, P2, C2, S2, GA2+GB2.
std::array<unsigned, 11> unpack(const Frame& frame) {
    static constexpr int kWidths[11] = {8, 10, 8, 1, 13, 4, 7, 5, 13, 4, 7};
    std::array<unsigned, 11> fields{};
    int bit = 0;
    for (int f = 0; f < 11; ++f) {
        for (int w = 0; w < kWidths[f]; ++w, ++bit)
            fields[f] = (fields[f] << 1) | ((frame[bit / 8] >> (7 - bit % 8)) & 1);
    }
    return fields;
}

class G729 : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(g729EncoderInit(), 0);
        ASSERT_EQ(g729DecoderInit(), 0);
    }
};

// CS-ACELP matches the waveform, not just the spectrum, so the decoded signal follows the original
// (40 samples late: the coder's 5 ms look-ahead). Measured on this signal: 0.82; with the frame bits in
// another order (bytes reversed, nibbles swapped) or scrambled, under 0.1. 0.7 leaves room for the
// coder's postfilter and other builds of it while any layout or state mismatch fails clearly.
TEST_F(G729, SpeechSurvivesEncodeAndDecode) {
    std::vector<int16_t> speech = speechSignal(4.0);
    std::vector<int16_t> decoded = decodeAll(encodeAll(speech));
    double correlation = audioMaxCorrelation(speech, decoded);
    RecordProperty("correlation", std::to_string(correlation));
    EXPECT_GT(correlation, 0.7);
}

// The parity bit P0 covers the six most significant bits of P1 (odd parity): it holds in every frame
// only when the fields sit where RFC 3551 puts them.
TEST_F(G729, FramesHaveTheRfc3551Layout) {
    for (const Frame& frame : encodeAll(speechSignal(2.0))) {
        auto fields = unpack(frame);
        unsigned parity = 1;
        for (int b = 2; b < 8; ++b)
            parity ^= (fields[2] >> b) & 1;
        EXPECT_EQ(fields[3], parity);
    }
}

// A steady pulse train of period 50 samples: P1 codes the first subframe's pitch delay T in thirds of
// a sample, T = (P1 + 58) / 3 for P1 below 197. After the first frames it stays within a sample and a
// half of 50 (92 exactly in most frames).
TEST_F(G729, PitchDelaySitsInP1) {
    std::vector<int16_t> pulses(8000, 0);
    for (size_t i = 0; i < pulses.size(); i += 50) {
        pulses[i] = 12000;
        pulses[i + 1] = -6000;
    }
    auto frames = encodeAll(pulses);
    for (size_t f = 2; f < frames.size(); ++f) {
        unsigned p1 = unpack(frames[f])[2];
        ASSERT_LT(p1, 197u) << "frame " << f;
        EXPECT_NEAR((p1 + 58) / 3.0, 50.0, 1.5) << "frame " << f;
    }
}

TEST_F(G729, SilenceStillGivesFullFrames) {
    std::vector<int16_t> silence(20 * G729_FRAME_SAMPLES, 0);
    std::vector<int16_t> decoded = decodeAll(encodeAll(silence));
    for (int16_t s : decoded)
        ASSERT_LT(std::abs(s), 100);
}

TEST_F(G729, InitResetsTheStates) {
    std::vector<int16_t> speech = speechSignal(1.0);
    std::vector<Frame> first = encodeAll(speech);
    std::vector<int16_t> firstDecoded = decodeAll(first);
    // Running on changes both states; a reset must bring back the same output as a fresh start.
    std::vector<Frame> carried = encodeAll(speech);
    decodeAll(carried);
    EXPECT_NE(carried, first);
    ASSERT_EQ(g729EncoderInit(), 0);
    ASSERT_EQ(g729DecoderInit(), 0);
    EXPECT_EQ(encodeAll(speech), first);
    EXPECT_EQ(decodeAll(first), firstDecoded);
}

TEST_F(G729, LostFramesAreConcealedAndBadArgumentsRefused) {
    std::vector<int16_t> speech = speechSignal(0.5);
    decodeAll(encodeAll(speech));
    int16_t out[G729_FRAME_SAMPLES];
    EXPECT_EQ(g729Decode(nullptr, out, 1), 0);
    int loudest = 0;
    for (int16_t s : out)
        loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    EXPECT_GT(loudest, 0); // the last voice goes on, fading, rather than a hole

    uint8_t frame[G729_FRAME_BYTES] = {};
    EXPECT_EQ(g729Encode(nullptr, frame), -1);
    EXPECT_EQ(g729Encode(out, nullptr), -1);
    EXPECT_EQ(g729Decode(nullptr, out, 0), -1);
    EXPECT_EQ(g729Decode(frame, nullptr, 0), -1);
}

} // namespace
