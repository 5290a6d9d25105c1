// Helpers for header-family tests: parse one header line into its kind's record, print a record.
#pragma once

#include "message/sip_hdr_dispatch.h"
#include "message/sip_hdr_kind.h"

#include <cstring>
#include <memory>
#include <string>

// A record of a kind parsed from a complete header line, freed with the kind's release operation.
struct HdrValue {
    int kind = 0;
    void* value = nullptr;
    HdrValue() = default;
    HdrValue(int k, void* v) : kind(k), value(v) {}
    HdrValue(const HdrValue&) = delete;
    HdrValue& operator=(const HdrValue&) = delete;
    HdrValue(HdrValue&& o) noexcept : kind(o.kind), value(o.value) { o.value = nullptr; }
    HdrValue& operator=(HdrValue&& o) noexcept {
        if (this != &o) {
            reset();
            kind = o.kind;
            value = o.value;
            o.value = nullptr;
        }
        return *this;
    }
    ~HdrValue() { reset(); }
    void reset() {
        if (value) sipHdrKindInfo(kind)->ops->release(value);
        value = nullptr;
    }
    template <typename T>
    T* as() const {
        return static_cast<T*>(value);
    }
};

// Parses "Name: value" as the given kind; value null when it does not parse.
inline HdrValue parseHdr(int kind, const std::string& line) {
    SipHdrLine* parsed = sipHdrLineNew();
    void* value = nullptr;
    if (sipHdrLineParseText(line.c_str(), static_cast<int>(line.size()), parsed) == 1)
        RFC822ToSipHeader(parsed, kind, &value);
    sipHdrLineFree(parsed);
    return HdrValue(kind, value);
}

// The printed lines of a record, or "(refused)" when its printer refuses it.
inline std::string printHdr(int kind, const void* value, int size = 8192) {
    std::string buffer(static_cast<size_t>(size), '\0');
    int length = 0;
    if (sipHdrKindInfo(kind)->ops->print(kind, value, buffer.data(), size, &length) != 1) return "(refused)";
    return buffer.substr(0, static_cast<size_t>(length));
}
