#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cx/cx_log.h"
#include "cx/debug_print.h"
#include "cx/log_capture.h"

namespace {

constexpr int kLines = 2000;

// Two threads log at once: every line arrives whole, numbered in file order.
TEST(CxLogThreads, LinesFromTwoThreadsNeverInterleave) {
    LogCapture log;
    auto writer = [](char who) {
        std::string body(200, who);
        for (int i = 0; i < kLines; ++i) cxLogPrintf(1, "%c %d %s\n", who, i, body.c_str());
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();

    std::istringstream in(log.text());
    std::string line;
    const std::regex shape(R"(\[(\d+) [0-9/:]+\] ([ab]) (\d+) ([ab]{200}))");
    unsigned expected = 1;
    int next[2] = {0, 0};
    while (std::getline(in, line)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << line.substr(0, 80);
        EXPECT_EQ(std::stoul(m[1]), expected++);
        int who = m[2] == "a" ? 0 : 1;
        EXPECT_EQ(m[4].str(), std::string(200, m[2].str()[0]));
        EXPECT_EQ(std::stoi(m[3]), next[who]++); // each thread's lines in its own order
    }
    EXPECT_EQ(next[0], kLines);
    EXPECT_EQ(next[1], kLines);
}

// Status lines from two threads arrive whole and, per thread, in order; removing the sink waits
// for a line still being delivered.
TEST(CxLogThreads, DebugPrintFromTwoThreads) {
    std::mutex seenLock;
    std::vector<std::string> seen;
    debugPrintSetSink([&](const char* text) {
        std::lock_guard<std::mutex> hold(seenLock);
        seen.emplace_back(text);
    });
    auto writer = [](char who) {
        for (int i = 0; i < kLines; ++i) DebugPrint((std::string(1, who) + " " + std::to_string(i)).c_str());
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    debugPrintClearSink();

    ASSERT_EQ(seen.size(), static_cast<size_t>(2 * kLines));
    int next[2] = {0, 0};
    for (const std::string& s : seen) {
        int who = s[0] == 'a' ? 0 : 1;
        EXPECT_EQ(s, std::string(1, s[0]) + " " + std::to_string(next[who]++));
    }
}

TEST(CxLogThreads, ClearingTheSinkWaitsForLinesInFlight) {
    std::atomic<bool> inSink{false}, release{false}, done{false};
    debugPrintSetSink([&](const char*) {
        inSink = true;
        while (!release) std::this_thread::yield();
        done = true;
    });
    std::thread writer([] { DebugPrint("slow line"); });
    while (!inSink) std::this_thread::yield();
    std::thread clearer([&] {
        debugPrintClearSink();
        EXPECT_TRUE(done.load()); // not back before the line was delivered
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release = true;
    writer.join();
    clearer.join();
}

// Logging while another thread cleans the log finds either the log or nothing.
TEST(CxLogThreads, LoggingRacesWithInitAndClean) {
    std::atomic<bool> stop{false};
    std::thread logger([&] {
        while (!stop) cxLogPrintf(1, "racing\n");
    });
    for (int i = 0; i < 200; ++i) {
        cxLogInit();
        cxLogSetLevel(99);
        cxLogClean();
    }
    stop = true;
    logger.join();
}

} // namespace
