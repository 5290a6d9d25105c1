// Parses on two threads at once share nothing: each gets its own Content-Length and Max-Forwards.
#include "message_fixtures.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {
// Parses the same MESSAGE text 2000 times and counts each parse whose Max-Forwards, Content-Length
// or print differs from this thread's input; the expected print lists Content-Length before
// Max-Forwards.
void parseMany(int maxForwards, int length, int* mismatches) {
    const std::string body(static_cast<size_t>(length), 'b');
    const std::string text = "MESSAGE sip:x SIP/2.0\r\nMax-Forwards: " + std::to_string(maxForwards) +
                             "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n" + body;
    const std::string expected = "MESSAGE sip:x SIP/2.0\r\nContent-Length:" + std::to_string(length) +
                                 "\r\nMax-Forwards:" + std::to_string(maxForwards) + "\r\n\r\n" + body;
    for (int i = 0; i < 2000; ++i) {
        Req req = parseReq(text);
        if (*static_cast<int*>(sipReqGetHdr(req.get(), SIP_HDR_MAX_FORWARDS)) != maxForwards ||
            *static_cast<int*>(sipReqGetHdr(req.get(), SIP_HDR_CONTENT_LENGTH)) != length ||
            printed(req.get()) != expected)
            ++*mismatches;
    }
}

// The threads use different values and separate counters, so any mix-up between concurrent parses
// shows as a nonzero count.
TEST(SipParseThreads, TwoParsesAtOnceBothRight) {
    int first = 0, second = 0;
    std::thread a(parseMany, 70, 11, &first);
    std::thread b(parseMany, 3, 29, &second);
    a.join();
    b.join();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
}
} // namespace
