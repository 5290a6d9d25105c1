#include "media/audio_analysis.h"
#include "media/g711.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <numbers>
#include <ostream>
#include <utility>
#include <vector>

namespace {

// The G.711 quantisers written as interval tables rather than shifts: magnitude (negative samples by
// their one's complement) -> segment -> step within the segment.
uint8_t ulawReference(int x) {
    int magnitude = (x < 0 ? ~x : x) >> 2; // 14-bit scale
    int biased = std::min(magnitude + 33, 8191);
    int segment = 0;
    while (biased >= (64 << segment))
        ++segment;
    int step = (biased - (32 << segment)) / (2 << segment);
    int code = 0x7F - (16 * segment + step);
    return static_cast<uint8_t>(x >= 0 ? code | 0x80 : code);
}

uint8_t alawReference(int x) {
    int magnitude = (x < 0 ? ~x : x) >> 4; // 12-bit scale
    int index = magnitude;
    if (magnitude >= 32) {
        int segment = 2;
        while (magnitude >= (32 << (segment - 1)))
            ++segment;
        index = 16 * segment + (magnitude - (16 << (segment - 1))) / (1 << (segment - 1));
    }
    return static_cast<uint8_t>((x >= 0 ? index | 0x80 : index) ^ 0x55);
}

struct Law {
    const char* name;
    uint8_t (*encode)(int16_t);
    int16_t (*decode)(uint8_t);
    uint8_t (*reference)(int);
    void (*encodeBuffer)(const int16_t*, uint8_t*, size_t);
    void (*decodeBuffer)(const uint8_t*, int16_t*, size_t);
};

const Law kUlaw{"ulaw",        g711UlawFromLinear, g711LinearFromUlaw,
                ulawReference, g711UlawEncode,     g711UlawDecode};
const Law kAlaw{"alaw",        g711AlawFromLinear, g711LinearFromAlaw,
                alawReference, g711AlawEncode,     g711AlawDecode};

void PrintTo(const Law& law, std::ostream* os) {
    *os << law.name;
}

class G711 : public testing::TestWithParam<Law> {};

INSTANTIATE_TEST_SUITE_P(Laws, G711, testing::Values(kUlaw, kAlaw),
                         [](const testing::TestParamInfo<Law>& info) { return info.param.name; });

TEST(G711Pairs, KnownEncodingsAndDecodings) {
    struct Pair {
        int16_t linear;
        uint8_t ulaw;
        uint8_t alaw;
    };
    // Negative inputs near zero show the one's-complement rule: -1 and -4 share the code of the
    // smallest negative step, where negating first would move -4 and -5 to other steps.
    const Pair pairs[] = {
        {0, 0xFF, 0xD5},    {-1, 0x7F, 0x55},    {-4, 0x7F, 0x55},    {-5, 0x7E, 0x55},
        {-12, 0x7E, 0x55},  {-13, 0x7D, 0x55},   {-16, 0x7D, 0x55},   {-17, 0x7D, 0x54},
        {1000, 0xCE, 0xFA}, {-1000, 0x4E, 0x7A}, {32767, 0x80, 0xAA}, {-32768, 0x00, 0x2A},
    };
    for (const Pair& p : pairs) {
        EXPECT_EQ(g711UlawFromLinear(p.linear), p.ulaw) << p.linear;
        EXPECT_EQ(g711AlawFromLinear(p.linear), p.alaw) << p.linear;
    }
    const std::pair<uint8_t, int16_t> ulawLevels[] = {{0xFF, 0},   {0x7F, 0},     {0xFE, 8},
                                                      {0xF0, 120}, {0x80, 32124}, {0x00, -32124}};
    for (auto [code, linear] : ulawLevels)
        EXPECT_EQ(g711LinearFromUlaw(code), linear) << int(code);
    const std::pair<uint8_t, int16_t> alawLevels[] = {
        {0xD5, 8}, {0x55, -8}, {0xD4, 24}, {0xAA, 32256}, {0x2A, -32256}};
    for (auto [code, linear] : alawLevels)
        EXPECT_EQ(g711LinearFromAlaw(code), linear) << int(code);
}

TEST_P(G711, EveryInputFollowsTheReferenceRule) {
    const Law& law = GetParam();
    std::vector<int16_t> all(65536);
    for (int x = -32768; x <= 32767; ++x)
        all[x + 32768] = static_cast<int16_t>(x);
    std::vector<uint8_t> codes(all.size());
    law.encodeBuffer(all.data(), codes.data(), all.size());
    int wrong = 0;
    for (int x = -32768; x <= 32767; ++x) {
        uint8_t expected = law.reference(x);
        if (codes[x + 32768] != expected || law.encode(static_cast<int16_t>(x)) != expected) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

// Each code stands for an interval of inputs; its decoded value lies inside that interval, at its
// middle (within the half-sample the reference rounds by). Exceptions: u-law's negative zero, which
// decodes to 0, and the u-law overload codes, whose intervals run on to full scale.
TEST_P(G711, DecodedLevelsSitInTheMiddleOfTheirIntervals) {
    const Law& law = GetParam();
    std::map<int, std::pair<int, int>> interval;
    for (int x = -32768; x <= 32767; ++x) {
        auto [it, fresh] = interval.try_emplace(law.encode(static_cast<int16_t>(x)), x, x);
        if (!fresh) it->second.second = x;
    }
    ASSERT_EQ(interval.size(), 256u);
    for (auto [code, range] : interval) {
        int level = law.decode(static_cast<uint8_t>(code));
        bool ulaw = law.encode == g711UlawFromLinear;
        if (ulaw && code == 0x7F) {
            EXPECT_EQ(level, 0);
            continue;
        }
        EXPECT_GE(level, range.first) << code;
        EXPECT_LE(level, range.second) << code;
        if (!(ulaw && (code == 0x80 || code == 0x00))) {
            EXPECT_LE(std::abs(2 * level - (range.first + range.second)), 4) << code;
        }
    }
}

TEST_P(G711, EveryCodeDecodesAndEncodesToItself) {
    const Law& law = GetParam();
    std::vector<uint8_t> codes(256);
    for (int c = 0; c < 256; ++c)
        codes[c] = static_cast<uint8_t>(c);
    std::vector<int16_t> linear(256);
    std::vector<uint8_t> again(256);
    law.decodeBuffer(codes.data(), linear.data(), 256);
    law.encodeBuffer(linear.data(), again.data(), 256);
    for (int c = 0; c < 256; ++c) {
        // u-law's negative zero decodes to 0, which is coded as positive zero.
        uint8_t expected = (law.encode == g711UlawFromLinear && c == 0x7F) ? 0xFF : c;
        EXPECT_EQ(again[c], expected) << c;
    }
}

TEST_P(G711, FullScaleToneKeepsItsSnr) {
    const Law& law = GetParam();
    std::vector<int16_t> tone(8000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] =
            static_cast<int16_t>(std::lround(32000 * std::sin(2 * std::numbers::pi * 1020 * i / 8000.0)));
    std::vector<uint8_t> coded(tone.size());
    std::vector<int16_t> decoded(tone.size());
    law.encodeBuffer(tone.data(), coded.data(), tone.size());
    law.decodeBuffer(coded.data(), decoded.data(), coded.size());
    // Logarithmic coding of a full-scale sine gives about 38 dB.
    EXPECT_GT(audioSnrDb(tone, decoded), 35.0);
}

} // namespace
