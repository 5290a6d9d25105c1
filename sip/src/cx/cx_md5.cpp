/*
 * Computes the MD5 digest with OpenSSL's one-shot EVP_Digest and writes its 16 bytes as hex;
 * cxMd5Hex wraps the buffer form and turns any failure into an empty string.
 */
#include "cx/cx_md5.h"

#include <openssl/evp.h>

namespace {
constexpr char kHex[] = "0123456789abcdef";
}

int cxMd5HexTo(const void* bytes, size_t length, char* out) {
    if (!out || (!bytes && length)) return -1;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // A null pointer with length 0 is hashed as the empty input.
    if (!EVP_Digest(bytes ? bytes : "", length, digest, &size, EVP_md5(), nullptr) || size != 16) return -1;
    for (unsigned i = 0; i < size; ++i) {
        // High nibble first, so the byte 0xa5 becomes "a5".
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 0x0f];
    }
    out[CX_MD5_HEX_LEN] = '\0';
    return 0;
}

std::string cxMd5Hex(std::string_view bytes) {
    char out[CX_MD5_HEX_LEN + 1];
    if (cxMd5HexTo(bytes.data(), bytes.size(), out) != 0) return {};
    return out;
}
