/*
 * The out-of-line parts of SipHdrWriter: number formatting with std::to_chars, and the last step,
 * which terminates the buffer and reports the whole length the text needs.
 */
#include "message/sip_hdr_writer.h"

#include <charconv>
#include <climits>

SipHdrWriter& SipHdrWriter::putInt(long value) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    return put(digits, static_cast<size_t>(result.ptr - digits));
}

int SipHdrWriter::finish(int* length) {
    if (length) *length = needed_ > INT_MAX ? INT_MAX : static_cast<int>(needed_);
    if (size_ == 0) return 0;
    // With size_ 10, a needed_ of 9 fits with its terminator at index 9; a needed_ of 10 does not,
    // so index 9 gets the terminator instead.
    bool fits = needed_ < size_;
    buffer_[fits ? needed_ : size_ - 1] = '\0';
    return fits && !refused_ ? 1 : 0;
}
