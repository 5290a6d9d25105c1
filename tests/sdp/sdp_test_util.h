// Helpers shared by the session description tests.
#pragma once

#include "sdp/sdp_text.h"

#include <memory>
#include <string>
#include <vector>

// Lets std::unique_ptr release a session through sdpSessFree.
struct SdpSessDeleter {
    void operator()(SdpSess* s) const { sdpSessFree(s); }
};
using SdpSessPtr = std::unique_ptr<SdpSess, SdpSessDeleter>;

// Parses text into an owned session, which is nullptr when parsing fails.
inline SdpSessPtr sdpParsed(const std::string& text) {
    return SdpSessPtr(sdpSessNewFromText(text.c_str()));
}

// The printed session, or "<rc>" when printing fails.
inline std::string sdpPrinted(const SdpSess* s) {
    // A one-byte probe makes any non-empty session report SDP_ERR_BUF_SMALL with the size needed
    // including the NUL; the second call fills a buffer of that size, and size becomes the printed
    // length.
    char probe[1];
    int size = 1;
    int rc = sdpSess2Str(s, probe, &size);
    if (rc == SDP_ERR_BUF_SMALL) {
        std::vector<char> buffer(static_cast<size_t>(size));
        rc = sdpSess2Str(s, buffer.data(), &size);
        if (rc == 0) return std::string(buffer.data(), static_cast<size_t>(size));
    }
    return "<" + std::to_string(rc) + ">";
}
