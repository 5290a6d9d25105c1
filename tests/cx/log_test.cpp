/*
 * Tests the trace log. Each line gets a "[sequence dd/dd/dd:dd:dd] " prefix. cxLogPrintf returns
 * the length written, 0 for a line above the threshold (which takes no sequence number) and -1
 * with no log. Init and clean are counted. Only one file may be open at a time, and an open
 * failure is reported on standard output. Overlong lines are cut to CX_LOG_LINE_MAX - 1 bytes. A
 * UDP writer receives each line, and cxLogOutput writes text unchanged.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "cx/cx_log.h"
#include "cx/log_capture.h"

namespace {

TEST(CxLog, LineHasSequenceAndLocalTimePrefix) {
    LogCapture log;
    EXPECT_GT(cxLogPrintf(1, "<cxSockNew>: socket() error.\n"), 0);
    EXPECT_GT(cxLogPrintf(2, "second %d\n", 2), 0);
    EXPECT_TRUE(std::regex_match(log.text(), std::regex(R"(\[1 \d\d/\d\d/\d\d:\d\d:\d\d\] <cxSockNew>: socket\(\) error\.\n)"
                                                        R"(\[2 \d\d/\d\d/\d\d:\d\d:\d\d\] second 2\n)")))
        << log.text();
}

TEST(CxLog, ReturnsTheLengthOfTheLine) {
    LogCapture log;
    int n = cxLogPrintf(1, "abc");
    // "abc" has no newline, and the return still equals the whole file size, so the count includes
    // the prefix.
    EXPECT_EQ(n, static_cast<int>(log.text().size()));
}

TEST(CxLog, LinesAboveTheThresholdAreDroppedWithoutANumber) {
    LogCapture log(99);
    EXPECT_EQ(cxLogPrintf(100, "timer detail\n"), 0);
    EXPECT_GT(cxLogPrintf(1, "kept\n"), 0);
    // The kept line starts the file numbered 1, showing that the dropped level-100 line took no
    // number.
    EXPECT_EQ(log.text().rfind("[1 ", 0), 0u) << log.text();
    EXPECT_EQ(log.text().find("timer detail"), std::string::npos);
}

TEST(CxLog, ThresholdZeroAfterInitDropsEveryLevel) {
    LogCapture log(99);
    // The second init raises the count to two, so one cxLogClean here leaves the log alive and
    // LogCapture's destructor ends it.
    cxLogInit(); // counted: a second init changes nothing
    cxLogSetLevel(0);
    EXPECT_EQ(cxLogPrintf(1, "dropped\n"), 0);
    EXPECT_GT(cxLogPrintf(0, "level zero\n"), 0);
    cxLogClean(); // back to one user: the log still exists
    EXPECT_GT(cxLogPrintf(0, "still\n"), 0);
    EXPECT_EQ(log.text().find("dropped"), std::string::npos);
    EXPECT_NE(log.text().find("still"), std::string::npos);
}

TEST(CxLog, NoLogMeansMinusOne) {
    // There is no LogCapture here, so this test assumes earlier tests left init and clean
    // balanced.
    EXPECT_EQ(cxLogPrintf(1, "nowhere\n"), -1);
    EXPECT_EQ(cxLogSetLevel(5), -1);
    EXPECT_EQ(cxLogToStdout(), -1);
    EXPECT_EQ(cxLogOpenFile("/tmp/x"), -1);
    cxLogClean(); // an unbalanced clean does nothing
    cxLogInit();
    // The prefix has fixed width, so any sample line of the same shape gives the expected length.
    // Numbering restarts at 1 after a fresh init.
    EXPECT_EQ(cxLogPrintf(0, "fresh\n"), static_cast<int>(std::string("[1 01/01/00:00:00] fresh\n").size()));
    cxLogClean();
    EXPECT_EQ(cxLogPrintf(0, "gone\n"), -1);
}

TEST(CxLog, SecondFileIsRefusedAndTheFirstStaysInUse) {
    LogCapture log;
    EXPECT_EQ(cxLogOpenFile("/tmp/dorvex-second-log.txt"), -1);
    cxLogPrintf(1, "into the first\n");
    EXPECT_NE(log.text().find("into the first"), std::string::npos);
    EXPECT_EQ(cxLogOpenFile(nullptr), -1);
}

TEST(CxLog, UnopenableFileSaysSoOnStandardOutput) {
    cxLogInit();
    testing::internal::CaptureStdout();
    EXPECT_EQ(cxLogOpenFile("/nonexistent-dir/log.txt"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Log file /nonexistent-dir/log.txt open error.\n");
    cxLogClean();
}

TEST(CxLog, StandardOutputSink) {
    cxLogInit();
    cxLogSetLevel(99);
    cxLogToStdout();
    testing::internal::CaptureStdout();
    cxLogPrintf(1, "to the console\n");
    std::string out = testing::internal::GetCapturedStdout();
    cxLogClean();
    EXPECT_TRUE(std::regex_match(out, std::regex(R"(\[1 [0-9/:]+\] to the console\n)"))) << out;
}

TEST(CxLog, OverlongLineIsCutInsideTheLimit) {
    LogCapture log;
    std::string big(20000, 'x');
    int n = cxLogPrintf(1, "%s\n", big.c_str());
    // The 20000-character line plus its prefix is cut to CX_LOG_LINE_MAX - 1 bytes, and the last
    // of those is still '\n'.
    EXPECT_EQ(n, CX_LOG_LINE_MAX - 1);
    std::string text = log.text();
    EXPECT_EQ(text.size(), static_cast<size_t>(CX_LOG_LINE_MAX - 1));
    EXPECT_EQ(text.back(), '\n');
    cxLogPrintf(1, "next\n");
    EXPECT_NE(log.text().find("\n[2 "), std::string::npos); // the next line starts on its own line
}

// recordUdp receives only the line and its length, so it keeps them in globals for the test to
// read.
std::string g_udpLine;
int g_udpLength = 0;
void recordUdp(const char* line, int length) {
    g_udpLine = line;
    g_udpLength = length;
}

TEST(CxLog, UdpWriterGetsEveryLineWhileSwitchedOn) {
    LogCapture log;
    EXPECT_EQ(cxLogSetUdpWriter(recordUdp), 0);
    int n = cxLogPrintf(1, "datagram\n");
    EXPECT_EQ(g_udpLength, n);
    // The UDP writer gets exactly the text written to the file, prefix included.
    EXPECT_EQ(g_udpLine, log.text());
    cxLogSetUdpWriter(nullptr);
    cxLogPrintf(1, "not sent\n");
    EXPECT_EQ(g_udpLine.find("not sent"), std::string::npos);
}

TEST(CxLog, OutputWritesAFinishedLineAsItIs) {
    LogCapture log;
    cxLogOutput("raw line\n");
    EXPECT_EQ(log.text(), "raw line\n");
    cxLogOutput(nullptr);
}

} // namespace
