/*
 * Encodes linear samples to G.711 u-law and a-law bytes by finding the segment with bit_width, and
 * decodes through two 256-entry tables built at compile time from the decode functions. The
 * static_asserts pin a few encoder outputs, and the public functions are per-sample or per-buffer
 * wrappers over these.
 */
#include "media/g711.h"

#include <array>
#include <bit>

namespace {

// Magnitude of a sample as the reference takes it: negative samples by their one's complement, so
// -1 and 0 land in the same (smallest) step and the full range stays symmetric.
constexpr int magnitudeOf(int16_t sample) {
    return sample < 0 ? ~sample : sample;
}

constexpr uint8_t ulawEncode(int16_t sample) {
    // 14-bit magnitude plus the bias of 33, limited to 13 bits.
    int biased = (magnitudeOf(sample) >> 2) + 33;
    if (biased > 0x1FFF) biased = 0x1FFF;
    // The segment runs from 1 to 8, and the mantissa is the four bits just below the top bit of
    // biased, inverted. For 1000: biased 250 + 33 = 283, 283 >> 6 = 4, segment 4, code (4 << 4) |
    // (15 − 1) = 0x4E, then 0xCE with the sign bit.
    int segment = 1 + std::bit_width(static_cast<unsigned>(biased >> 6));
    int code = ((8 - segment) << 4) | (15 - ((biased >> segment) & 0x0F));
    if (sample >= 0) code |= 0x80;
    return static_cast<uint8_t>(code);
}

constexpr int16_t ulawDecode(uint8_t code) {
    int inverted = ~code & 0xFF;
    int exponent = (inverted >> 4) & 0x07;
    int mantissa = inverted & 0x0F;
    int step = 4 << (exponent + 1);
    // Rebuilds the middle of the coded step and takes off the bias scaled back to 16 bits: 0xCE
    // inverts to 0x31, exponent 3, mantissa 1, step 64, 1024 + 64 + 32 − 132 = 988, so 1000 comes
    // back as 988.
    int magnitude = (0x80 << exponent) + step * mantissa + step / 2 - 4 * 33;
    return static_cast<int16_t>(code < 0x80 ? -magnitude : magnitude);
}

constexpr uint8_t alawEncode(int16_t sample) {
    // 12-bit magnitude; segments 0 and 1 share one step size.
    int index = magnitudeOf(sample) >> 4;
    if (index > 15) {
        // Above the first segments the exponent comes from the bit width and the mantissa is the
        // four bits below the top bit: for 1000, index 62, width 6, exponent 2, 62 >> 1 = 31, 31 −
        // 16 + 32 = 47, then the sign bit and the XOR give 0xFA.
        int exponent = std::bit_width(static_cast<unsigned>(index)) - 4;
        index = (index >> (exponent - 1)) - 16 + (exponent << 4);
    }
    if (sample >= 0) index |= 0x80;
    return static_cast<uint8_t>(index ^ 0x55);
}

constexpr int16_t alawDecode(uint8_t code) {
    int index = (code ^ 0x55) & 0x7F;
    int exponent = index >> 4;
    int mantissa = index & 0x0F;
    // Segments above 0 restore the top bit the encoder dropped, then the step's middle is added
    // and the segment's shift applied: 0xFA gives index 47, mantissa 31, 31 × 16 + 8 = 504,
    // shifted once to 1008.
    if (exponent > 0) mantissa += 16;
    mantissa = (mantissa << 4) + 8;
    if (exponent > 1) mantissa <<= exponent - 1;
    return static_cast<int16_t>(code > 0x7F ? mantissa : -mantissa);
}

template <int16_t (*Decode)(uint8_t)>
constexpr std::array<int16_t, 256> decodeTable() {
    std::array<int16_t, 256> table{};
    for (int code = 0; code < 256; ++code)
        table[code] = Decode(static_cast<uint8_t>(code));
    return table;
}

constexpr auto kUlawTable = decodeTable<ulawDecode>();
constexpr auto kAlawTable = decodeTable<alawDecode>();

// Pins the one's-complement rule: 0 and −1 differ only in the sign bit, and the most negative
// sample takes the lowest u-law code.
static_assert(ulawEncode(0) == 0xFF && ulawEncode(-1) == 0x7F && ulawEncode(-32768) == 0x00);
static_assert(alawEncode(0) == 0xD5 && alawEncode(-1) == 0x55);

} // namespace

uint8_t g711UlawFromLinear(int16_t sample) {
    return ulawEncode(sample);
}

int16_t g711LinearFromUlaw(uint8_t code) {
    return kUlawTable[code];
}

uint8_t g711AlawFromLinear(int16_t sample) {
    return alawEncode(sample);
}

int16_t g711LinearFromAlaw(uint8_t code) {
    return kAlawTable[code];
}

// in and out must each hold count elements; a count of 0 touches neither.
void g711UlawEncode(const int16_t* in, uint8_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i)
        out[i] = ulawEncode(in[i]);
}

void g711UlawDecode(const uint8_t* in, int16_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i)
        out[i] = kUlawTable[in[i]];
}

void g711AlawEncode(const int16_t* in, uint8_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i)
        out[i] = alawEncode(in[i]);
}

void g711AlawDecode(const uint8_t* in, int16_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i)
        out[i] = kAlawTable[in[i]];
}
