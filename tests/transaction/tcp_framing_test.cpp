// The header-end recogniser and the body length of a header block.
#include "transaction/sip_tcp_framing.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Bytes fed until the recogniser reports the end: the count consumed, or 0 when it never does.
size_t endAfter(const std::string& bytes) {
    SipHdrEnd end;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (end.feed(bytes[i])) return i + 1;
    return 0;
}

TEST(SipHdrEnd, RecognisesBothEndings) {
    struct Case {
        const char* bytes;
        size_t end;
    };
    const Case cases[] = {
        {"A\r\n\r\nbody", 5}, // CR LF CR LF
        {"A\n\nbody", 3},     // two bare LFs
        {"A\r\nB\n\n", 6},    // a bare LF after a CR LF line
        {"\r\n\r\n", 4},      // only line breaks
        {"A\r\n\n", 0},       // CR LF LF is not an end
        {"A\r\n\r\r\n", 0},   // CR LF CR CR LF is not an end
        {"A\r\r\n\r\n", 0},   // CR CR falls back to the start: LF CR LF follows
        {"A\n\r\n", 0},       // LF CR LF: the CR after a bare LF starts over
        {"A\r\nB\r\nC", 0},   // no empty line yet
    };
    for (const Case& c : cases)
        EXPECT_EQ(endAfter(c.bytes), c.end) << c.bytes;
}

TEST(SipHdrEnd, StartsOverAfterAnEnd) {
    SipHdrEnd end;
    std::string twice = "A\r\n\r\nB\r\n\r\n";
    int ends = 0;
    for (char c : twice)
        ends += end.feed(c);
    EXPECT_EQ(ends, 2);
}

TEST(SipTCPExpectedLength, ReadsTheFirstContentLength) {
    struct Case {
        const char* block;
        long expected;
    };
    const Case cases[] = {
        {"\r\n\r\n", -1},
        {"\n\n", -1},
        {"INVITE sip:a SIP/2.0\r\nContent-Length: 12\r\n\r\n", 12},
        {"SIP/2.0 200 OK\r\nl:  7\r\n\r\n", 7},
        {"SIP/2.0 200 OK\r\nContent-Length: 5\r\nContent-Length: 9\r\n\r\n", 5},
        {"INVITE sip:a SIP/2.0\r\nCall-ID: x\r\n\r\n", SIP_TCP_LENGTH_UNKNOWN},
        {"HELLO sip:a SIP/2.0\r\nContent-Length: 0\r\n\r\n", SIP_TCP_LENGTH_UNKNOWN},
        {"\r\nBYE sip:a SIP/2.0\r\nContent-Length: 0\r\n\r\n", 0},
        {"SIP/2.0 200 OK\r\nContent-Length: 0\r\nCall-ID: c\n\n", 0},
        {"SIP/2.0 200 OK\nContent-Length: 0\n\n", SIP_TCP_LENGTH_UNKNOWN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sipTCPExpectedLength(c.block), c.expected) << c.block;
}

} // namespace
