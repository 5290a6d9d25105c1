// Writes header text into a caller buffer of fixed size: never past its end, counting the length the
// whole text needs. The header printers of every family use it.
#pragma once

#include <cstring>

class SipHdrWriter {
  public:
    SipHdrWriter(char* buffer, int size) : buffer_(buffer), size_(buffer && size > 0 ? size : 0) {}

    SipHdrWriter& put(const char* text) { return text ? put(text, std::strlen(text)) : *this; }
    SipHdrWriter& put(const char* text, size_t n) {
        if (needed_ < size_ - 1) {
            size_t room = static_cast<size_t>(size_ - 1 - needed_);
            std::memcpy(buffer_ + needed_, text, n < room ? n : room);
        }
        needed_ += static_cast<long>(n);
        return *this;
    }
    SipHdrWriter& put(char c) { return put(&c, 1); }
    SipHdrWriter& putInt(long value);
    // "Name:" at the start of a header line, and CR LF at its end.
    SipHdrWriter& begin(const char* name) { return put(name).put(':'); }
    SipHdrWriter& end() { return put("\r\n", 2); }
    // Marks the text as refused (a part of it exceeds a limit of its own): finish then gives 0.
    SipHdrWriter& refuse() {
        refused_ = true;
        return *this;
    }
    bool refused() const { return refused_; }

    // Terminates the text and stores its needed length (without terminator): 1 when the whole text
    // and its terminator fitted and nothing was refused, else 0 (the buffer holds the part that
    // fitted, terminated).
    int finish(int* length);

  private:
    char* buffer_;
    int size_;
    long needed_ = 0;
    bool refused_ = false;
};
