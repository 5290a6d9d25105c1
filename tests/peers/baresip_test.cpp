/*
 * Exercises baresip against sipp in both directions. First a sipp UAC calls baresip, which answers
 * on its own; then a ctrl_tcp command makes baresip dial a sipp UAS. established counts "Call
 * established" lines in baresip's log, which is how the test sees the second call come up.
 */
#include "peers/baresip.h"
#include "peers/sipp.h"

#include <gtest/gtest.h>

namespace peers {
namespace {

int established(const std::string& log) {
    int count = 0;
    for (size_t at = log.find("Call established"); at != std::string::npos;
         at = log.find("Call established", at + 1))
        ++count;
    return count;
}

// baresip answers a call on its own and records what it hears; over ctrl_tcp it places a call.
TEST(BaresipPeer, AnswersACallAndDialsOnCommand) {
    auto baresip = Baresip::start({});
    ASSERT_NE(baresip, nullptr);

    SippOptions caller;
    caller.scenario = "uac";
    // Drops "sip:user@" from the URI, leaving the host:port that sipp targets.
    caller.remote = baresip->uri().substr(baresip->uri().find('@') + 1);
    caller.extra = {"-s", "baresip", "-d", "1000"};
    auto uac = Sipp::start(caller);
    ASSERT_NE(uac, nullptr);
    EXPECT_EQ(uac->wait(), 0) << uac->report() << "\n--- baresip ---\n" << baresip->log();
    EXPECT_FALSE(baresip->recordings().empty()) << baresip->log();

    auto uas = Sipp::start({});
    ASSERT_NE(uas, nullptr);
    std::string reply = baresip->command("dial", "sip:service@" + uas->address());
    EXPECT_NE(reply.find("\"ok\":true"), std::string::npos) << reply;
    // Two, because the first, answered call is still counted in the log.
    ASSERT_TRUE(baresip->peer().waitReady([&] { return established(baresip->log()) == 2; }))
        << baresip->log();
    baresip->command("hangup");
    EXPECT_EQ(uas->wait(), 0) << uas->report() << "\n--- baresip ---\n" << baresip->log();
}

} // namespace
} // namespace peers
