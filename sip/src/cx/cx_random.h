// Cryptographically strong randomness (OpenSSL's generator), for branches, tags, Call-IDs, SSRCs,
// sequence numbers and keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Fills out with length random bytes. 0, or -1 when out is null or the generator fails.
int cxRandomBytes(void* out, size_t length);
// A random 32-bit value (0 only when the generator fails, which aborts nothing).
uint32_t cxRandom32();
// length random lower-case hexadecimal digits.
std::string cxRandomHex(size_t length);
