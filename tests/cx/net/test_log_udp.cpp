/*
 * Tests the UDP log sink: once cxLogToUdp is on, each cxLogPrintf line that passes the level
 * threshold reaches a loopback receiver as one datagram that keeps its terminating NUL. The
 * fixture starts the socket library and the log before each test and cleans them after it. next()
 * reads without blocking, so a datagram that never came shows as "(none)". The tests also check
 * that a second start, an unresolvable host or a missing log is refused, and that stopping the
 * sink or cleaning the log turns it off.
 */
#include "cx/cx_log.h"
#include "cx/cx_log_udp.h"
#include "net_test_support.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>

namespace {

using net_test::boundPort;
using net_test::loopbackUdp;

class CxLogUdp : public testing::Test {
  protected:
    void SetUp() override {
        cxSockLibInit();
        receiver = loopbackUdp();
        ASSERT_NE(receiver, nullptr);
        cxLogInit();
        // With threshold 10, the tests log at level 1 for lines that must be sent and at level 20
        // for lines that must be filtered out.
        cxLogSetLevel(10);
    }
    void TearDown() override {
        cxLogClean();
        cxSockFree(receiver);
        cxSockLibClean();
    }
    // The next datagram already queued at the receiver, or "(none)". Loopback delivery is done by the
    // time sendto returns.
    std::string next() {
        // Room for the longest log line with spare bytes, so recv never cuts a datagram down to
        // the buffer size.
        char buffer[CX_LOG_LINE_MAX + 16];
        // MSG_DONTWAIT makes an empty queue return -1 at once instead of blocking the test.
        ssize_t n = recv(receiver->fd, buffer, sizeof buffer, MSG_DONTWAIT);
        return n < 0 ? "(none)" : std::string(buffer, static_cast<size_t>(n));
    }
    CxSock* receiver = nullptr;
};

TEST_F(CxLogUdp, EachLineIsOneDatagramWithItsNul) {
    ASSERT_EQ(cxLogToUdp("127.0.0.1", boundPort(receiver)), 0);
    EXPECT_EQ(cxLogToUdp("127.0.0.1", boundPort(receiver)), -1); // already on
    int length = cxLogPrintf(1, "first %d\n", 1);
    cxLogPrintf(1, "second\n");
    cxLogPrintf(20, "above the threshold\n");

    std::string one = next();
    // length is what cxLogPrintf returned for the line, and the datagram carries one byte more:
    // the NUL.
    ASSERT_EQ(static_cast<int>(one.size()), length + 1);
    EXPECT_EQ(one.back(), '\0');
    // "] first 1\n" is 10 characters and the NUL makes 11, so finding it at size()-11 shows the
    // text ends the datagram after a prefix closed by ']'.
    EXPECT_EQ(one.find("] first 1\n"), one.size() - 11);
    EXPECT_NE(next().find("] second\n"), std::string::npos);
    // The level-20 line was filtered out and never sent.
    EXPECT_EQ(next(), "(none)");

    EXPECT_EQ(cxLogStopUdp(), 0);
    cxLogPrintf(1, "after stop\n");
    EXPECT_EQ(next(), "(none)");
    // Stopping a sink that is already off still returns 0.
    EXPECT_EQ(cxLogStopUdp(), 0);
}

TEST_F(CxLogUdp, RefusedWithoutLogOrAddress) {
    // A 70-character label is longer than the 63 characters DNS allows, so this host cannot
    // resolve.
    const std::string badHost = std::string(70, 'b') + ".test";
    EXPECT_EQ(cxLogToUdp(badHost.c_str(), 9), -1);
    // With the log cleaned, cxLogToUdp is refused; the level must be set again after cxLogInit.
    cxLogClean();
    EXPECT_EQ(cxLogToUdp("127.0.0.1", boundPort(receiver)), -1); // no log
    cxLogInit();
    cxLogSetLevel(10);
    // Neither refusal left the sink half on.
    EXPECT_EQ(cxLogToUdp("127.0.0.1", boundPort(receiver)), 0);
    cxLogPrintf(1, "now\n");
    EXPECT_NE(next().find("] now\n"), std::string::npos);
}

TEST_F(CxLogUdp, CleaningTheLogStopsTheSink) {
    ASSERT_EQ(cxLogToUdp("127.0.0.1", boundPort(receiver)), 0);
    cxLogClean();
    cxLogInit();
    cxLogSetLevel(10);
    cxLogPrintf(1, "new log\n");
    EXPECT_EQ(next(), "(none)");
    // Success here shows that cxLogClean turned the old sink off, since a sink still on would be
    // refused as already on.
    EXPECT_EQ(cxLogToUdp("127.0.0.1", boundPort(receiver)), 0); // the old sink is gone
}

} // namespace
