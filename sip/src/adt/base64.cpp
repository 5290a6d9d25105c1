/*
 * Converts NUL-terminated text to and from base64 in a caller's buffer of given size, always
 * ending the output with a NUL. The encoder reads input in groups of up to three bytes and writes
 * only whole four-character groups that fit. The decoder collects four alphabet values per group
 * and stops at padding, the terminator, a byte above 127 or a full buffer.
 */
#include "adt/base64.h"

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kLineChars = 76;

// Inverse of kAlphabet; -1 marks characters the decoder skips.
int valueOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
} // namespace

int base64encode(const char* text, char* out, int size) {
    if (!text || !out) return -1;
    if (size <= 0) return 0;
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    int pos = 0;
    int lineChars = 0;
    // Input ends at the first NUL, so bytes after a zero byte are never encoded.
    while (*in) {
        unsigned char b[3] = {in[0], 0, 0};
        int count = 1;
        if (in[1]) {
            b[1] = in[1];
            ++count;
            if (in[2]) {
                b[2] = in[2];
                ++count;
            }
        }
        // A line feed follows every 19th group, when the line reaches 76 characters.
        int newline = lineChars + 4 == kLineChars ? 1 : 0;
        // Room for the group, its line feed and the NUL. Example with size 9: the first two groups
        // fit (needing 5 and 9), the third needs 13, so 8 characters and the NUL are written.
        if (pos + 4 + newline + 1 > size) break;
        out[pos++] = kAlphabet[b[0] >> 2];
        out[pos++] = kAlphabet[((b[0] & 0x03) << 4) | (b[1] >> 4)];
        // Missing bytes were zeroed, so the bits they shift in are 0; one input byte gives two
        // characters and two "=", two bytes give three characters and one "=".
        out[pos++] = count > 1 ? kAlphabet[((b[1] & 0x0f) << 2) | (b[2] >> 6)] : '=';
        out[pos++] = count > 2 ? kAlphabet[b[2] & 0x3f] : '=';
        lineChars += 4;
        if (newline) {
            out[pos++] = '\n';
            lineChars = 0;
        }
        in += count;
    }
    out[pos] = '\0';
    return pos;
}

int base64decode(const char* text, char* out, int size) {
    if (!text || !out) return -1;
    if (size <= 0) return 0;
    // One byte is kept back for the NUL.
    const int limit = size - 1;
    int pos = 0;
    int group[4];
    int have = 0;
    for (const auto* in = reinterpret_cast<const unsigned char*>(text); *in && *in <= 127 && pos < limit;
         ++in) {
        if (*in == '=') {
            // Padding: the pending group's bytes, one for "xx=", two for "xxx=".
            if (have >= 2 && pos < limit) out[pos++] = static_cast<char>((group[0] << 2) | (group[1] >> 4));
            if (have == 3 && pos < limit)
                out[pos++] = static_cast<char>(((group[1] & 0x0f) << 4) | (group[2] >> 2));
            have = 0;
            break;
        }
        int v = valueOf(*in);
        // Skipped characters do not break a group, so line feeds between groups are ignored.
        if (v < 0) continue;
        group[have++] = v;
        if (have == 4) {
            const unsigned char bytes[3] = {
                static_cast<unsigned char>((group[0] << 2) | (group[1] >> 4)),
                static_cast<unsigned char>(((group[1] & 0x0f) << 4) | (group[2] >> 2)),
                static_cast<unsigned char>(((group[2] & 0x03) << 6) | group[3]),
            };
            // Each byte is checked on its own, so a group can be cut partway when the buffer
            // fills.
            for (unsigned char byte : bytes)
                if (pos < limit) out[pos++] = static_cast<char>(byte);
            have = 0;
        }
    }
    // A group of one to three characters left without "=" is dropped here.
    out[pos] = '\0';
    return pos;
}
