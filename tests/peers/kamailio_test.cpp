/*
 * Checks digest registration against the kamailio configuration using sipp. One user, alice, is
 * configured. Two sipp runs follow: the right password with a scenario that expects acceptance,
 * and a wrong one with a scenario that expects refusal. A zero exit status from sipp means the
 * scenario's expectations held.
 */
#include "peers/kamailio.h"
#include "peers/sipp.h"

#include <gtest/gtest.h>

namespace peers {
namespace {

// Our kamailio configuration challenges a REGISTER, accepts the right digest and refuses a wrong one.
TEST(KamailioPeer, ChallengesAndAcceptsDigestRegistration) {
    auto kamailio = Kamailio::start({.users = {{"alice", "wonderland"}}});
    ASSERT_NE(kamailio, nullptr);

    const struct {
        const char* password;
        const char* scenario;
    } cases[] = {{"wonderland", "register_digest.xml"}, {"looking-glass", "register_digest_refused.xml"}};
    for (const auto& c : cases) {
        SippOptions options;
        // Scenario paths are built from the DORVEX_PEER_SCENARIOS macro.
        options.scenario = std::string(DORVEX_PEER_SCENARIOS) + "/" + c.scenario;
        options.remote = kamailio->address();
        options.extra = {"-s", "alice", "-au", "alice", "-ap", c.password};
        auto sipp = Sipp::start(options);
        ASSERT_NE(sipp, nullptr);
        EXPECT_EQ(sipp->wait(), 0) << c.password << "\n"
                                   << sipp->report() << "\n--- kamailio ---\n"
                                   << kamailio->log();
    }
}

} // namespace
} // namespace peers
