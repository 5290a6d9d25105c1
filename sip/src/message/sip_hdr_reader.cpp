#include "message/sip_hdr_reader.h"

#include "adt/c_str.h"
#include "message/sip_hdr_scan.h"

#include <cstdint>
#include <cstring>

SipHdrLineReader::SipHdrLineReader(const char* block) {
    if (!block) {
        result_ = 0;
        return;
    }
    if (block[0] == '\n') {
        result_ = -1;
        return;
    }
    // A block that opens with CR LF is the empty line itself: a message without headers.
    if (block[0] == '\r' && block[1] == '\n') {
        headerLength_ = 2;
        return;
    }
    spans_.reserve(24);
    const char* lineStart = block;
    for (const char* lf = std::strchr(block, '\n');; lf = std::strchr(lf + 1, '\n')) {
        if (!lf) { // the text ends inside the block
            size_t n = std::strlen(lineStart);
            if (n > 0 && std::memchr(lineStart, ':', n)) spans_.push_back({lineStart, n});
            return;
        }
        if (lf == block || lf[-1] != '\r') {
            spans_.clear();
            result_ = 0;
            return;
        }
        char next = lf[1];
        if (next == ' ' || next == '\t') continue; // folded: the line goes on
        size_t n = static_cast<size_t>(lf - lineStart);
        bool named = std::memchr(lineStart, ':', n) != nullptr;
        if (named) spans_.push_back({lineStart, n});
        if (next == '\r' && lf[2] == '\n') {
            headerLength_ = static_cast<int>(lf + 3 - block);
            return;
        }
        if (next == '\n') {
            spans_.clear();
            result_ = 0;
            return;
        }
        if (!named) return; // nothing after a line without a colon is read
        lineStart = lf + 1;
    }
}

const SipHdrLine* SipHdrLineReader::next() {
    if (nextSpan_ >= spans_.size()) return nullptr;
    Span span = spans_[nextSpan_++];
    size_t end = span.length;
    if (end > 0 && span.start[end - 1] == '\r') --end;
    const char* colon = static_cast<const char*>(std::memchr(span.start, ':', end));
    // Room for the name and for every element: its record, its characters, a terminator and the
    // alignment of the next record.
    constexpr size_t kUnit = sizeof(max_align_t);
    size_t elements = 1;
    for (const char* c = colon + 1; (c = static_cast<const char*>(std::memchr(c, ',', span.start + end - c)));
         ++c)
        ++elements;
    size_t units = (end + 2) / kUnit + 2 + elements * ((sizeof(SipHdrValue) + 2 * kUnit) / kUnit);
    max_align_t* storage = inline_;
    if (units > kInlineUnits) {
        if (heapUnits_ < units) {
            heap_.reset(new max_align_t[units]);
            heapUnits_ = units;
        }
        storage = heap_.get();
    }
    char* cur = reinterpret_cast<char*>(storage);
    auto align = [](char* p) {
        auto at = reinterpret_cast<uintptr_t>(p);
        return reinterpret_cast<char*>((at + kUnit - 1) / kUnit * kUnit);
    };

    line_ = SipHdrLine{};
    line_.name = cur;
    cur = sipHdrCopyReduced(span.start, colon, cur, false);
    *cur++ = '\0';
    cStrTrim(line_.name); // the raw form of a line that is not modelled carries the trimmed name
    const char* stop = span.start + end;
    for (const char* p = colon + 1;;) {
        auto* value = reinterpret_cast<SipHdrValue*>(align(cur));
        value->text = reinterpret_cast<char*>(value + 1);
        value->next = nullptr;
        const char* e = nullptr;
        cur = sipHdrCopyElement(p, stop, value->text, &e);
        *cur++ = '\0';
        if (line_.last)
            line_.last->next = value;
        else
            line_.first = value;
        line_.last = value;
        ++line_.valueCount;
        if (e == stop) break;
        p = e + 1;
    }
    return &line_;
}
