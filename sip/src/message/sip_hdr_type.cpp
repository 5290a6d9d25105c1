#include "message/sip_hdr_type.h"

#include "adt/c_str.h"
#include "message/sip_hdr_kind.h"

#include <cstring>

namespace {
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Header names are ASCII tokens: only A to Z fold.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool sameIgnoringCase(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The names of the kind table with their lengths, so most candidates are passed over on the length.
struct Name {
    size_t length;
    const char* text;
    SipHdrType kind;
};

struct Names {
    Name names[SIP_HDR_KIND_COUNT];
    int count = 0;

    Names() {
        for (int kind = 0; kind < SIP_HDR_KIND_COUNT; ++kind) {
            if (const char* text = sipHdrKindInfo(kind)->name)
                names[count++] = {std::strlen(text), text, static_cast<SipHdrType>(kind)};
        }
    }
};

const Names& names() {
    static const Names table;
    return table;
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
    const Names& table = names();
    for (int i = 0; i < table.count; ++i) {
        const Name& candidate = table.names[i];
        if (candidate.length == n && sameIgnoringCase(name + start, candidate.text, n)) return candidate.kind;
    }
    return SIP_HDR_UNKNOWN;
}

SipHdrType sipHdrTypeOf(char* name) {
    if (!name) return SIP_HDR_UNKNOWN;
    cStrTrim(name);
    return sipHdrTypeOfText(name, static_cast<int>(std::strlen(name)));
}
