#include "message/sip_hdr_type.h"

#include "adt/c_str.h"
#include "message/sip_hdr_kind.h"

#include <cctype>
#include <cstring>

namespace {
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool sameIgnoringCase(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}
} // namespace

SipHdrType sipHdrTypeOfText(const char* name, int length) {
    if (!name || length <= 0) return SIP_HDR_UNKNOWN;
    size_t end = strnlen(name, static_cast<size_t>(length));
    size_t start = 0;
    while (start < end && isBlank(name[start]))
        ++start;
    while (end > start && isBlank(name[end - 1]))
        --end;
    size_t n = end - start;
    for (int kind = 0; kind < SIP_HDR_KIND_COUNT; ++kind) {
        const char* candidate = sipHdrKindInfo(kind)->name;
        if (candidate && std::strlen(candidate) == n && sameIgnoringCase(name + start, candidate, n))
            return static_cast<SipHdrType>(kind);
    }
    return SIP_HDR_UNKNOWN;
}

SipHdrType sipHdrTypeOf(char* name) {
    if (!name) return SIP_HDR_UNKNOWN;
    cStrTrim(name);
    return sipHdrTypeOfText(name, static_cast<int>(std::strlen(name)));
}
