// The parts of the application that stand alone: host address choice, trace file name, call timer
// and the request URI check.
#include "app/call_timer.h"
#include "app/codec_list.h"
#include "app/platform/ini_profile_store.h"
#include "app/platform/secret_protector.h"
#include "app/platform/host_address.h"
#include "app/request_uri_check.h"
#include "app/trace_file_name.h"
#include "recorders.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace {

TEST(CodecList, ListedPlayableCodecsMakeTheMaskAndNothingPlayableFallsBack) {
    IniProfileStore store("/nonexistent/dorvex.ini");
    SecretProtector secrets("/nonexistent/dorvex.key");
    PhoneSettings settings(store, secrets);
    struct Case {
        std::vector<std::string> names;
        int mask;
    } cases[] = {
        {{"G711 u-law", "G711 a-law", "G729", "GSM"}, 1 | 2 | 16},
        {{"G729"}, 16},
        {{"g711 A-LAW", "GSM"}, 2},
        {{"GSM", "G723"}, 27},
        {{}, 27},
    };
    for (const Case& c : cases) {
        // Each case starts from empty codec names; CodecCount says how many of them the mask
        // reads.
        settings.Codec = {};
        for (size_t i = 0; i < c.names.size(); ++i)
            settings.Codec[i] = c.names[i];
        settings.CodecCount = static_cast<uint16_t>(c.names.size());
        // Playable names add bits, 1 for u-law, 2 for a-law and 16 for G729, matched without
        // regard to case. GSM and G723 add none, and when no listed name is playable the result is
        // the 27 passed in.
        EXPECT_EQ(codecListMask(settings, 27), c.mask) << c.names.size();
    }
}

TEST(HostAddress, LoopbackAnswerGivesTheFirstInterfaceThatIsUp) {
    // Each entry is an address, whether it is up, and a flag that keeps an up address from being
    // chosen, set here only on 127.0.0.1.
    const std::vector<InterfaceAddress> interfaces = {
        {"127.0.0.1", true, true},
        {"10.1.2.3", false, false}, // down
        {"192.0.2.9", true, false},
        {"198.51.100.4", true, false},
    };
    struct Case {
        std::vector<std::string> resolved;
        std::vector<InterfaceAddress> interfaces;
        std::string expected;
    } cases[] = {
        {{"203.0.113.5", "127.0.1.1"}, interfaces, "203.0.113.5"},
        {{"127.0.1.1"}, interfaces, "192.0.2.9"},
        {{"127.0.0.1", "203.0.113.5"}, interfaces, "192.0.2.9"},
        {{"127.0.1.1"}, {{"127.0.0.1", true, true}, {"10.1.2.3", false, false}}, "127.0.0.1"},
        {{"127.0.1.1"}, {}, "127.0.0.1"},
        {{}, interfaces, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hostAddressChoose(c.resolved, c.interfaces), c.expected) << c.resolved.size();
}

// Runs against the real machine, so only the shape of the answer is checked.
TEST(HostAddress, ThisMachineHasANameAndAnAddressThatIsNotDebiansLoopbackAlias) {
    const HostIdentity identity = hostIdentityFind();
    ASSERT_FALSE(identity.hostName.empty());
    ASSERT_FALSE(identity.localIp.empty());
    in_addr parsed{};
    EXPECT_EQ(inet_pton(AF_INET, identity.localIp.c_str(), &parsed), 1) << identity.localIp;
    EXPECT_NE(identity.localIp, "127.0.1.1");
}

TEST(TraceFileName, LocalStartTimeAsMonthDayHourMinute) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 9; // October
    local.tm_mday = 30;
    local.tm_hour = 14;
    local.tm_min = 5;
    local.tm_sec = 59;
    local.tm_isdst = -1;
    // Seconds are dropped and month, day, hour and minute take two digits each, so 14:05:59 on the
    // 30th of month 10 gives log_1030_1405.txt.
    EXPECT_EQ(traceFileName(std::mktime(&local)), "log_1030_1405.txt");
    local.tm_mon = 0;
    local.tm_mday = 2;
    local.tm_hour = 0;
    local.tm_min = 0;
    EXPECT_EQ(traceFileName(std::mktime(&local)), "log_0102_0000.txt");
}

TEST(CallTimer, CountsSecondsIntoMinutesAndHours) {
    CallTimer timer;
    std::vector<std::string> shown;
    // shown[i] is the text after i + 1 ticks, so shown[59] is the sixtieth second, 00:01:00.
    for (int tick = 1; tick <= 3601; ++tick)
        shown.push_back(timer.Tick());
    EXPECT_EQ(shown[0], "00:00:01");
    EXPECT_EQ(shown[58], "00:00:59");
    EXPECT_EQ(shown[59], "00:01:00");
    EXPECT_EQ(shown[64], "00:01:05");
    EXPECT_EQ(shown[3598], "00:59:59");
    EXPECT_EQ(shown[3599], "01:00:00");
    EXPECT_EQ(shown[3600], "01:00:01");
    // Reset starts the count from zero again.
    timer.Reset();
    EXPECT_EQ(timer.Tick(), "00:00:01");
}

// Accepted are texts that start with sip: in any case and any text containing tel, even hotel.
// Every other text posts one box, and the empty text posts its own.
TEST(RequestUriCheck, AcceptsSipUrlsAndAnythingWithTel) {
    const std::string longValue(300, 'v');
    const std::string padding(90, 'x');
    struct Case {
        std::string uri;
        bool accepted;
        const char* box; // the message box posted, or null
    } cases[] = {
        {"", false, "Request URI Empty!!"},
        {"sip:bob@127.0.0.1:5070", true, nullptr},
        {"SIP:bob@example.com", true, nullptr},
        {"tel:+15551234", true, nullptr},
        {"hotel", true, nullptr},
        {"http://example.com/", false, "Please input Correct Request URI!"},
        {"bob", false, "Please input Correct Request URI!"},
        // Longer than 79 characters: checked whole. A cut after 79 would pass this one...
        {"sip:bob@example.com;x=" + longValue, false, "Please input Correct Request URI!"},
        // ...and refuse this one.
        {padding + "tel", true, nullptr},
        {"sip:" + std::string(100, 'b') + "@example.com;transport=udp", true, nullptr},
    };
    // A fresh recorder for each case keeps boxes from earlier cases out of the comparison.
    for (const Case& c : cases) {
        RecordingMessageBoxes messages;
        EXPECT_EQ(requestUriCheck(c.uri, messages), c.accepted) << c.uri;
        const auto boxes = messages.boxes.Items();
        // An accepted URI must post no box at all.
        if (c.box) {
            EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.uri;
        } else {
            EXPECT_TRUE(boxes.empty()) << c.uri;
        }
    }
}

} // namespace
