// Registration against sipp registrars that check every digest field, and registrars that never
// answer or cannot be reached.
#include "cx/cx_timer.h"
#include "peers/sipp.h"
#include "peers/ua_register_fixture.h"
#include "ua/ua_authz.h"
#include "ua/ua_dlg.h"
#include "ua/ua_register.h"
#include "ua/ua_user.h"

#include <gtest/gtest.h>

namespace uatest {
namespace {

using States = std::vector<int>;

class UaRegisterSipp : public UaPeerTest {
  protected:
    // alice's password for realm dorvex.test is a stored credential (her own realm is another one).
    UaMgr* alice(int registrarPort, int proxyPort = 0, bool proxyTcp = false) {
        UaMgr* mgr = makeManager({.name = "alice", .password = "not-this-one", .realm = "home.test"},
                                 registrarPort, proxyPort, proxyTcp);
        command(
            [&] { return uaUserAddAuthz(uaMgrGetUser(mgr), uaAuthzNew("DORVEX.TEST", "alice", "secret")); });
        return mgr;
    }
    std::unique_ptr<peers::Sipp> registrar(const char* scenario) {
        peers::SippOptions options;
        options.scenario = std::string(DORVEX_PEER_SCENARIOS) + "/" + scenario;
        auto sipp = peers::Sipp::start(options);
        EXPECT_NE(sipp, nullptr);
        return sipp;
    }
};

TEST_F(UaRegisterSipp, RegistrarCheckingEveryDigestFieldAccepts) {
    auto sipp = registrar("registrar_digest_check.xml");
    ASSERT_NE(sipp, nullptr);
    UaMgr* mgr = alice(sipp->port());
    ASSERT_EQ(command([&] { return uaMgrRegister(mgr, UA_REG_REGISTER); }), 0);
    EXPECT_EQ(waitState(mgr, UA_STATE_REGISTERED).state, UA_STATE_REGISTERED) << sipp->report();
    EXPECT_EQ(sipp->wait(), 0) << sipp->report();
    EXPECT_EQ(states(mgr), (States{UA_STATE_REGISTERING, UA_STATE_NEED_AUTH, UA_STATE_REGISTERED}));
}

TEST_F(UaRegisterSipp, StaleNonceIsAnsweredWithFreshCredentials) {
    auto sipp = registrar("registrar_stale_nonce.xml");
    ASSERT_NE(sipp, nullptr);
    UaMgr* mgr = alice(sipp->port());
    ASSERT_EQ(command([&] { return uaMgrRegister(mgr, UA_REG_REGISTER); }), 0);
    EXPECT_EQ(waitState(mgr, UA_STATE_REGISTERED).state, UA_STATE_REGISTERED) << sipp->report();
    EXPECT_EQ(sipp->wait(), 0) << sipp->report();
    EXPECT_EQ(states(mgr),
              (States{UA_STATE_REGISTERING, UA_STATE_NEED_AUTH, UA_STATE_NEED_AUTH, UA_STATE_REGISTERED}));
}

// A registrar that never answers: timer F ends the REGISTER (timers run a hundred times faster).
TEST_F(UaRegisterSipp, UnansweredRegisterEndsInRegFailed) {
    cxTimerSetTimeScale(0.01);
    UaMgr* mgr = alice(peers::freePort());
    ASSERT_EQ(command([&] { return uaMgrRegister(mgr, UA_REG_REGISTER); }), 0);
    Event failed = waitState(mgr, UA_STATE_REG_FAILED);
    cxTimerSetTimeScale(1);
    EXPECT_EQ(failed.state, UA_STATE_REG_FAILED);
    EXPECT_EQ(states(mgr), (States{UA_STATE_REGISTERING, UA_STATE_REG_FAILED}));
}

// A REGISTER that cannot be sent (nothing listens on the proxy's TCP port) fails at once, and so
// does the next attempt.
TEST_F(UaRegisterSipp, UnsendableRegisterEndsInRegFailed) {
    UaMgr* mgr = alice(peers::freePort(), peers::freePort(), true);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        EXPECT_EQ(command([&] { return uaMgrRegister(mgr, UA_REG_REGISTER); }), UA_TX_FAILED);
        EXPECT_EQ(states(mgr), States(static_cast<size_t>(attempt), UA_STATE_REG_FAILED));
        EXPECT_EQ(uaDlgGetState(uaMgrGetRegDlg(mgr)), UA_STATE_REG_FAILED);
    }
}

} // namespace
} // namespace uatest
