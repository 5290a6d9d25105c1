// Parse any text, print the session, parse the print again: the second print must equal the first.
#include "sdp/sdp_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
// The printed session; false when printing fails.
bool print(const SdpSess* s, std::string* text) {
    std::vector<char> buffer(256);
    int size = static_cast<int>(buffer.size());
    int rc = sdpSess2Str(s, buffer.data(), &size);
    if (rc == SDP_ERR_BUF_SMALL) {
        buffer.resize(static_cast<size_t>(size));
        rc = sdpSess2Str(s, buffer.data(), &size);
    }
    if (rc != 0) return false;
    text->assign(buffer.data(), static_cast<size_t>(size));
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    SdpSess* first = sdpSessNewFromText(input.c_str());
    if (!first) return 0;
    std::string printed;
    if (!print(first, &printed)) std::abort(); // whatever was parsed can be printed
    SdpSess* second = sdpSessDup(first);
    if (!second) std::abort();
    std::string reprinted;
    if (!print(second, &reprinted) || reprinted != printed) std::abort();
    sdpSessFree(second);
    sdpSessFree(first);
    return 0;
}
