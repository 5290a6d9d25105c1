/*
 * Implements the buffer protocol used by the text getters: sdpBufferPut copies or truncates, and
 * sdpBufferGetText adds the null checks and the absent case.
 */
#include "sdp/sdp_buffer.h"

#include "sdp/sdp_result.h"

#include <cstring>

int sdpBufferPut(std::string_view text, char* buffer, int* size) {
    long length = static_cast<long>(text.size());
    if (length < *size) {
        std::memcpy(buffer, text.data(), text.size());
        buffer[length] = '\0';
        *size = static_cast<int>(length);
        return 0;
    }
    // Example: text "abc" with *size 3 copies "ab", sets *size to 4 and returns 5002.
    if (*size > 0) {
        std::memcpy(buffer, text.data(), static_cast<size_t>(*size - 1));
        buffer[*size - 1] = '\0';
    }
    *size = static_cast<int>(length + 1);
    return SDP_ERR_BUF_SMALL;
}

int sdpBufferGetText(const char* text, char* buffer, int* size) {
    if (!buffer || !size) return SDP_ERR_NULL_ARG;
    if (!text) {
        if (*size > 0) buffer[0] = '\0';
        *size = 0;
        return SDP_ERR_ABSENT;
    }
    return sdpBufferPut(text, buffer, size);
}
