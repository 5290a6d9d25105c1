// Registration against a real registrar: kamailio challenges every REGISTER with 401.
#include "peers/kamailio.h"
#include "peers/ua_register_fixture.h"
#include "ua/ua_register.h"

#include <gtest/gtest.h>

namespace uatest {
namespace {

using States = std::vector<int>;

class UaRegisterKamailio : public UaPeerTest {
  protected:
    void SetUp() override {
        UaPeerTest::SetUp();
        kamailio_ = peers::Kamailio::start({.users = {{"alice", "wonderland"}}});
        ASSERT_NE(kamailio_, nullptr);
    }
    UaMgr* alice(const std::string& password) {
        return makeManager({.name = "alice", .password = password, .realm = kamailio_->realm()},
                           kamailio_->port());
    }
    // Sends a REGISTER of that type and waits for the registration's answer.
    Event registerAndWait(UaMgr* mgr, int type, int state, int count) {
        EXPECT_EQ(command([&] { return uaMgrRegister(mgr, type); }), 0);
        Event e = waitState(mgr, state, count);
        EXPECT_EQ(e.state, state) << kamailio_->log();
        return e;
    }

    std::unique_ptr<peers::Kamailio> kamailio_;
};

TEST_F(UaRegisterKamailio, AnswersTheChallengeQueriesAndRemovesTheBinding) {
    UaMgr* mgr = alice("wonderland");
    Event registered = registerAndWait(mgr, UA_REG_REGISTER, UA_STATE_REGISTERED, 1);
    EXPECT_EQ(states(mgr), (States{UA_STATE_REGISTERING, UA_STATE_NEED_AUTH, UA_STATE_REGISTERED}));
    EXPECT_EQ(events().front().cseq, 2); // the command sequence starts at 1 and is advanced first
    const std::string binding = "sip:alice@127.0.0.1:" + std::to_string(port());
    EXPECT_NE(registered.contacts.find(binding), std::string::npos) << registered.contacts;

    Event queried = registerAndWait(mgr, UA_REG_QUERY, UA_STATE_REGISTERED, 2);
    EXPECT_NE(queried.contacts.find(binding), std::string::npos) << queried.contacts;

    registerAndWait(mgr, UA_REG_UNREGISTER_ALL, UA_STATE_REGISTERED, 3);
    Event empty = registerAndWait(mgr, UA_REG_QUERY, UA_STATE_REGISTERED, 4);
    EXPECT_EQ(empty.contacts.find(binding), std::string::npos) << empty.contacts;
}

TEST_F(UaRegisterKamailio, RefreshKeepsTheCallIdAndRaisesTheCSeq) {
    UaMgr* mgr = alice("wonderland");
    Event first = registerAndWait(mgr, UA_REG_REGISTER, UA_STATE_REGISTERED, 1);
    Event refresh = registerAndWait(mgr, UA_REG_REGISTER, UA_STATE_REGISTERED, 2);
    EXPECT_FALSE(first.callId.empty());
    EXPECT_EQ(refresh.callId, first.callId);
    // The refresh follows the answered REGISTER (CSeq 3) and is challenged again: 4, then 5.
    EXPECT_EQ(first.cseq, 3);
    EXPECT_EQ(refresh.cseq, 5);
}

// Through kamailio as outbound proxy over TCP: the challenge is answered on the same connection.
TEST_F(UaRegisterKamailio, RegistersOverTcpThroughTheProxy) {
    UaMgr* mgr = makeManager({.name = "alice", .password = "wonderland", .realm = kamailio_->realm()},
                             kamailio_->port(), kamailio_->port(), true);
    registerAndWait(mgr, UA_REG_REGISTER, UA_STATE_REGISTERED, 1);
    EXPECT_EQ(states(mgr), (States{UA_STATE_REGISTERING, UA_STATE_NEED_AUTH, UA_STATE_REGISTERED}));
    EXPECT_NE(kamailio_->log().find("request REGISTER sip:"), std::string::npos);
    EXPECT_EQ(kamailio_->log().find("(udp)"), std::string::npos) << kamailio_->log(); // all over TCP
}

// kamailio answers a wrong password with a fresh 401: the registration fails instead of answering
// for ever, and the password never reaches the trace log.
TEST_F(UaRegisterKamailio, WrongPasswordEndsInRegFailed) {
    UaMgr* mgr = alice("looking-glass");
    registerAndWait(mgr, UA_REG_REGISTER, UA_STATE_REG_FAILED, 1);
    EXPECT_EQ(states(mgr), (States{UA_STATE_REGISTERING, UA_STATE_NEED_AUTH, UA_STATE_REG_FAILED}));
    std::string log = traceLog();
    EXPECT_NE(log.find("REGISTER sip:"), std::string::npos); // the messages were traced
    EXPECT_EQ(log.find("looking-glass"), std::string::npos);
}

} // namespace
} // namespace uatest
