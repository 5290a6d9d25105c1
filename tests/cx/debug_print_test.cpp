/*
 * Tests that DebugPrint does nothing without a sink. With a sink installed, it forwards each
 * non-null line, empty ones included, until debugPrintClearSink. A sink may itself call
 * DebugPrint.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cx/debug_print.h"

namespace {

TEST(DebugPrint, WithoutASinkNothingHappens) {
    debugPrintClearSink();
    DebugPrint("lost"); // must not crash
    DebugPrint(nullptr);
}

TEST(DebugPrint, SinkReceivesEachLineUntilRemoved) {
    std::vector<std::string> lines;
    debugPrintSetSink([&](const char* text) { lines.emplace_back(text); });
    DebugPrint("[CallManager] Call Manager reset");
    DebugPrint("");
    // A null line is dropped and never reaches the sink, which is why only two lines arrive.
    DebugPrint(nullptr);
    debugPrintClearSink();
    DebugPrint("after");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[CallManager] Call Manager reset");
    EXPECT_EQ(lines[1], "");
}

TEST(DebugPrint, ASinkMayWriteAStatusLineItself) {
    std::vector<std::string> lines;
    debugPrintSetSink([&](const char* text) {
        lines.emplace_back(text);
        // The sink calls DebugPrint only on its first line, so the nested call ends after one
        // level.
        if (lines.size() == 1) DebugPrint("nested");
    });
    DebugPrint("outer");
    debugPrintClearSink();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "nested");
}

} // namespace
