// The header lines of a message block, one at a time: the rules of sipHdrBlockSplit without a chain
// of allocated lines. Each line is parsed into a record whose name and values live in a buffer the
// reader reuses, so a line stays valid only until the next one is read.
#pragma once

#include "message/sip_hdr_line.h"

#include <cstddef>
#include <memory>
#include <vector>

class SipHdrLineReader {
  public:
    // Cuts block into lines at once; nothing is parsed yet.
    explicit SipHdrLineReader(const char* block);
    // As sipHdrBlockSplit: 1 (lines follow), 0 (a line feed without carriage return: malformed),
    // -1 (the block starts with a line feed).
    int result() const { return result_; }
    // Characters up to and including the line feed of the empty line, or -1 when there is none.
    int headerLength() const { return headerLength_; }
    // The next line, parsed, its name trimmed; null after the last one.
    const SipHdrLine* next();

  private:
    struct Span {
        const char* start;
        size_t length; // without the final CR LF
    };
    std::vector<Span> spans_;
    size_t nextSpan_ = 0;
    int result_ = 1;
    int headerLength_ = -1;
    SipHdrLine line_{};
    // The current line's name and values: in place for most lines, on the heap for long ones.
    static constexpr size_t kInlineUnits = 128;
    max_align_t inline_[kInlineUnits];
    std::unique_ptr<max_align_t[]> heap_;
    size_t heapUnits_ = 0;
};
