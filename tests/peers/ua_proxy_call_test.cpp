// Calls that need proxy credentials: through kamailio (registrar and record-routing proxy, which
// challenges INVITEs of its users with 407) between two managers of one process, and against a sipp
// called side that checks every digest field.
#include "cx/cx_md5.h"
#include "cx/cx_timer.h"
#include "peers/kamailio.h"
#include "peers/sipp.h"
#include "peers/ua_proxy_call_fixture.h"
#include "ua/ua_authz.h"
#include "ua/ua_call.h"
#include "ua/ua_register.h"
#include "ua/ua_user.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

namespace uatest {
namespace {

class UaProxyCall : public UaProxyCallTest {
  protected:
    void SetUp() override {
        UaProxyCallTest::SetUp();
        // Our transaction timers run a hundred times faster: 32 s of call are 0.32 s here. kamailio
        // only relays, its timers play no part in a call that works.
        cxTimerSetTimeScale(0.01);
    }
    void TearDown() override {
        UaProxyCallTest::TearDown();
        cxTimerSetTimeScale(1);
    }
};

TEST_F(UaProxyCall, CallThroughKamailioStaysUpAndTheCalleeHangsUp) {
    startKamailio();
    Call call = connect();
    // Past 32 s of the callee's timers: the ACK reached it through the proxy, the call stays.
    EXPECT_FALSE(waitState(call.callee, UA_STATE_DISCONNECTED, 1, std::chrono::milliseconds(500)).dlg);
    hangUp(call, call.calleeDlg);
    expectRouted();
    expectFreed();
}

TEST_F(UaProxyCall, CallThroughKamailioAndTheCallerHangsUp) {
    startKamailio();
    Call call = connect();
    hangUp(call, call.callerDlg);
    expectRouted();
    expectFreed();
}

// A wrong password is not answered for ever: the call ends.
TEST_F(UaProxyCall, WrongPasswordEndsTheCall) {
    startKamailio();
    UaMgr* alice = makeManager({.name = "alice", .password = "looking-glass", .realm = "127.0.0.1"},
                               kamailio_->port(), kamailio_->port());
    UaDlg* dlg = dial(alice, "sip:bob@" + kamailio_->address());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(waitState(alice, UA_STATE_DISCONNECTED).state, UA_STATE_DISCONNECTED) << kamailio_->log();
    // Dialled, sent again with credentials once, refused: no third INVITE.
    std::vector<int> seen = states(alice);
    EXPECT_LE(std::count(seen.begin(), seen.end(), UA_STATE_DIALING), 3);
    EXPECT_EQ(seen.back(), UA_STATE_DISCONNECTED);
}

// The parameters of the Proxy-Authorization line sipp logged, without quotes.
std::map<std::string, std::string> loggedCredentials(const peers::Peer& sipp) {
    std::map<std::string, std::string> params;
    for (const auto& entry : std::filesystem::directory_iterator(sipp.home().path())) {
        if (entry.path().string().find("_logs.log") == std::string::npos) continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            if (line.find("Proxy-Authorization:") == std::string::npos) continue;
            std::regex param("([a-z]+)=(\"([^\"]*)\"|[^,\\s]*)");
            for (std::sregex_iterator it(line.begin(), line.end(), param), end; it != end; ++it)
                params[(*it)[1]] = (*it)[3].matched ? (*it)[3].str() : (*it)[2].str();
        }
    }
    return params;
}

TEST_F(UaProxyCall, CalledSideCheckingEveryDigestFieldAccepts) {
    peers::SippOptions options;
    options.scenario = std::string(DORVEX_PEER_SCENARIOS) + "/uas_proxy_auth_check.xml";
    options.extra = {"-trace_logs"};
    auto sipp = peers::Sipp::start(options);
    ASSERT_NE(sipp, nullptr);
    UaMgr* alice =
        makeManager({.name = "alice", .password = "not-this-one", .realm = "home.test"}, sipp->port());
    command(
        [&] { return uaUserAddAuthz(uaMgrGetUser(alice), uaAuthzNew("dorvex.test", "alice", "secret")); });
    UaDlg* dlg = dial(alice, "sip:bob@" + sipp->address());
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(waitState(alice, UA_STATE_CONNECTED).state, UA_STATE_CONNECTED) << sipp->report();
    EXPECT_EQ(command([&] { return uaDlgDisconnect(dlg); }), 0);
    EXPECT_EQ(sipp->wait(), 0) << sipp->report();
    EXPECT_EQ(waitState(alice, UA_STATE_DISCONNECTED).state, UA_STATE_DISCONNECTED);
    EXPECT_EQ(states(alice), (std::vector<int>{UA_STATE_DIALING, UA_STATE_DIALING, UA_STATE_CONNECTED,
                                               UA_STATE_DISCONNECTED}));

    // The response sipp received is the RFC 2617 digest of the values it received.
    auto p = loggedCredentials(sipp->peer());
    EXPECT_EQ(p["username"], "alice");
    EXPECT_EQ(p["realm"], "dorvex.test");
    EXPECT_EQ(p["uri"], "sip:bob@" + sipp->address());
    std::string ha1 = cxMd5Hex("alice:dorvex.test:secret");
    std::string ha2 = cxMd5Hex("INVITE:" + p["uri"]);
    EXPECT_EQ(p["response"],
              cxMd5Hex(ha1 + ":" + p["nonce"] + ":" + p["nc"] + ":" + p["cnonce"] + ":auth:" + ha2))
        << sipp->report();
}

} // namespace
} // namespace uatest
