// The character rules of header lines shared by the line parser and the block reader: value
// elements end at commas outside quoted strings, and blank runs outside quoted strings become one
// space.
#pragma once

#include "message/sip_hdr_line.h"

#include <cstring>

inline bool sipHdrIsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Character classes of header values: ordinary, blank, double quote, comma.
enum : unsigned char { SIP_CH_PLAIN = 0, SIP_CH_BLANK = 1, SIP_CH_QUOTE = 2, SIP_CH_COMMA = 3 };

struct SipHdrCharClasses {
    unsigned char of[256] = {};
    constexpr SipHdrCharClasses() {
        of[static_cast<unsigned char>(' ')] = of[static_cast<unsigned char>('\t')] = SIP_CH_BLANK;
        of[static_cast<unsigned char>('\r')] = of[static_cast<unsigned char>('\n')] = SIP_CH_BLANK;
        of[static_cast<unsigned char>('"')] = SIP_CH_QUOTE;
        of[static_cast<unsigned char>(',')] = SIP_CH_COMMA;
    }
};
inline constexpr SipHdrCharClasses kSipHdrChars{};

// Copies the element that starts at p to out with blank runs outside quoted strings reduced to one
// space, stopping at the comma that ends it (outside quoted strings) or at stop. *end receives where
// it stopped; returns the end of the written text (not terminated).
inline char* sipHdrCopyElement(const char* p, const char* stop, char* out, const char** end) {
    bool lastBlank = false;
    for (;;) {
        while (p < stop && kSipHdrChars.of[static_cast<unsigned char>(*p)] == SIP_CH_PLAIN) {
            *out++ = *p++;
            lastBlank = false;
        }
        if (p == stop) break;
        unsigned char cls = kSipHdrChars.of[static_cast<unsigned char>(*p)];
        if (cls == SIP_CH_COMMA) break;
        if (cls == SIP_CH_BLANK) {
            if (!lastBlank) *out++ = ' ';
            lastBlank = true;
            ++p;
        } else {
            const void* close = std::memchr(p + 1, '"', static_cast<size_t>(stop - p - 1));
            const char* last = close ? static_cast<const char*>(close) + 1 : stop;
            std::memcpy(out, p, static_cast<size_t>(last - p));
            out += last - p;
            p = last;
            lastBlank = false;
        }
    }
    *end = p;
    return out;
}

// The end of the raw element that starts at p: the next comma outside quoted strings, or stop. A
// quoted string runs to the next double quote (or to stop when it does not close).
inline const char* sipHdrElementEnd(const char* p, const char* stop) {
    while (p < stop) {
        char c = *p;
        if (c == ',') return p;
        if (c == '"') {
            const void* close = std::memchr(p + 1, '"', static_cast<size_t>(stop - p - 1));
            p = close ? static_cast<const char*>(close) + 1 : stop;
            continue;
        }
        ++p;
    }
    return stop;
}

// Copies p..stop to out with every run of blanks reduced to one space, except inside quoted strings
// when quotes is set: those are copied unchanged. Returns the end of the written text (not
// terminated); it is never longer than the input.
inline char* sipHdrCopyReduced(const char* p, const char* stop, char* out, bool quotes) {
    bool lastBlank = false;
    while (p < stop) {
        char c = *p;
        if (c == '"' && quotes) {
            const void* close = std::memchr(p + 1, '"', static_cast<size_t>(stop - p - 1));
            const char* last = close ? static_cast<const char*>(close) + 1 : stop;
            std::memcpy(out, p, static_cast<size_t>(last - p));
            out += last - p;
            p = last;
            lastBlank = false;
        } else if (sipHdrIsBlank(c)) {
            if (!lastBlank) *out++ = ' ';
            lastBlank = true;
            ++p;
        } else {
            *out++ = c;
            lastBlank = false;
            ++p;
        }
    }
    return out;
}

// Parses the line text..text+end (no final CR) into line, taking memory from alloc(size), which
// returns storage aligned for a SipHdrValue or null. The line must be empty. False when the text has
// no colon or alloc fails.
template <typename Alloc>
bool sipHdrLineFill(const char* text, size_t end, SipHdrLine* line, Alloc&& alloc) {
    const char* colon = static_cast<const char*>(std::memchr(text, ':', end));
    if (!colon) return false;
    auto* name = static_cast<char*>(alloc(static_cast<size_t>(colon - text) + 1));
    if (!name) return false;
    *sipHdrCopyReduced(text, colon, name, false) = '\0';
    line->name = name;
    const char* stop = text + end;
    for (const char* p = colon + 1;;) {
        const char* e = sipHdrElementEnd(p, stop);
        auto* value = static_cast<SipHdrValue*>(alloc(sizeof(SipHdrValue) + static_cast<size_t>(e - p) + 1));
        if (!value) return false;
        value->text = reinterpret_cast<char*>(value + 1);
        *sipHdrCopyReduced(p, e, value->text, true) = '\0';
        value->next = nullptr;
        if (line->last)
            line->last->next = value;
        else
            line->first = value;
        line->last = value;
        ++line->valueCount;
        if (e == stop) return true;
        p = e + 1;
    }
}
