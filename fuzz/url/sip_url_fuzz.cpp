// SIP URLs: parse, print, parse the printed text again. A printed URL parses back, and printing is a
// fixed point after one round (a header value printed last may end in blanks that the next parse
// trims away); a copy prints the same as its source.
#include "message/sip_url.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}

std::string orEmpty(const char* text) {
    return text ? text : "";
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size); // the API reads up to the first NUL
    SipURL* url = sipURLNewFromTxt(text.c_str());
    if (!url) return 0;
    const char* printed = sipURLToStr(url);
    check(printed != nullptr); // a parsed URL always has a host, perhaps empty
    std::string once = printed;
    SipURL* again = sipURLNewFromTxt(once.c_str());
    check(again != nullptr);
    std::string twice = orEmpty(sipURLToStr(again));
    SipURL* third = sipURLNewFromTxt(twice.c_str());
    check(third != nullptr && orEmpty(sipURLToStr(third)) == twice);
    check(sipURLGetParamSize(third) == sipURLGetParamSize(url) &&
          sipURLGetHdrSize(third) == sipURLGetHdrSize(url));
    sipURLFree(third);
    SipURL* copy = sipURLDup(url);
    check(copy != nullptr && orEmpty(sipURLToStr(copy)) == once);
    sipURLFree(copy);
    sipURLFree(again);
    sipURLFree(url);
    return 0;
}
