/*
 * Draws bytes from OpenSSL's RAND_bytes; the 32-bit and hexadecimal helpers build on
 * cxRandomBytes.
 */
#include "cx/cx_random.h"

#include <climits>
#include <openssl/rand.h>
#include <vector>

int cxRandomBytes(void* out, size_t length) {
    if (!out) return -1;
    auto* p = static_cast<unsigned char*>(out);
    while (length > 0) {
        // RAND_bytes takes an int count, so larger requests are filled in chunks of at most
        // INT_MAX.
        int chunk = length > INT_MAX ? INT_MAX : static_cast<int>(length);
        if (RAND_bytes(p, chunk) != 1) return -1;
        p += chunk;
        length -= static_cast<size_t>(chunk);
    }
    return 0;
}

uint32_t cxRandom32() {
    uint32_t value = 0;
    if (cxRandomBytes(&value, sizeof value) != 0) return 0;
    return value;
}

std::string cxRandomHex(size_t length) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Each byte gives two digits, high nibble first; a length of 5 draws 3 bytes and drops the
    // last low nibble.
    std::vector<unsigned char> bytes((length + 1) / 2);
    if (cxRandomBytes(bytes.data(), bytes.size()) != 0) return {};
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        unsigned char b = bytes[i / 2];
        out.push_back(kHex[(i % 2) ? (b & 0x0f) : (b >> 4)]);
    }
    return out;
}
