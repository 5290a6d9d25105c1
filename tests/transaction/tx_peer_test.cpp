// Transactions against sipp: our INVITE answered 486 or 200 (with and without the user's ACK), a
// call from sipp over UDP and TCP, and a call sipp cancels. sipp's own exit status says whether what
// we sent satisfied its scenario.
#include "peers/sipp.h"
#include "tx_lib_fixture.h"

namespace tx_test {
namespace {

std::string scenario(const char* name) {
    return std::string(DORVEX_PEER_SCENARIOS) + "/" + name;
}

class TxPeer : public TxLibTest {
  protected:
    std::unique_ptr<peers::Sipp> startSipp(const std::string& file, const std::string& transport = "u1",
                                           bool client = false) {
        peers::SippOptions options;
        options.scenario = file;
        options.transport = transport;
        if (client) options.remote = "127.0.0.1:" + std::to_string(port);
        return peers::Sipp::start(options);
    }
    // Pumps until sipp has ended; its exit status.
    int finish(peers::Sipp& sipp) {
        EXPECT_TRUE(pumpUntil([&] { return !sipp.peer().running(); }, std::chrono::seconds(30)));
        return sipp.wait(std::chrono::seconds(1));
    }
    SipTx* reported(int event, int method) {
        for (const Report& r : reports)
            if (r.event == event && r.method == method) return r.tx;
        return nullptr;
    }
    // The ACK for a 2xx as the UA library builds it, set on the transaction.
    static void setAck(SipTx* tx) {
        SipReq* invite = sipTxGetOriginalReq(tx);
        std::string text = "ACK " + std::string(sipReqGetReqLine(invite)->requestURI) + " SIP/2.0\r\n";
        std::string printed = sipRspPrint(sipTxGetLatestRsp(tx));
        for (const char* name : {"From:", "To:", "Call-ID:"}) {
            size_t at = printed.find(std::string("\r\n") + name);
            text += printed.substr(at + 2, printed.find("\r\n", at + 2) - at);
        }
        text += "CSeq: 1 ACK\r\nMax-Forwards: 70\r\nContent-Length: 0\r\n\r\n";
        sipTxSetAck(tx, sipReqNewFromTxt(text.c_str()));
    }
};

// Our INVITE answered 486: the transaction's own ACK satisfies sipp.
TEST_F(TxPeer, OurInviteAnswered486IsAcked) {
    auto sipp = startSipp(scenario("uas_busy_486.xml"));
    ASSERT_NE(sipp, nullptr);
    SipTx* tx =
        sipTxClientNew(newRequest("INVITE", "sip:sipp@" + sipp->address()), nullptr, nullptr, nullptr);
    ASSERT_NE(tx, nullptr);
    EXPECT_EQ(finish(*sipp), 0) << sipp->report();
    EXPECT_EQ(sipTxGetState(tx), TX_STATE_COMPLETED);
    ASSERT_TRUE(pumpUntil([&] { return sipTxCount() == 0; })); // timer D
    EXPECT_EQ(eventsOf(tx), (std::vector<int>{TX_RSP_RECEIVED, TX_DESTROY}));
}

// Our INVITE answered 200: the user's ACK satisfies sipp; without one the send fails.
class TxPeer2xx : public TxPeer, public testing::WithParamInterface<bool> {};

TEST_P(TxPeer2xx, OurInviteAnswered200) {
    const bool userSetsAck = GetParam();
    if (userSetsAck)
        hook = [](SipTx* tx, int event) {
            if (event == TX_RSP_RECEIVED && sipTxGetState(tx) == TX_STATE_CALLING) setAck(tx);
            return false;
        };
    auto sipp = startSipp(scenario(userSetsAck ? "uas_answer_200_ack.xml" : "answer_200.xml"));
    ASSERT_NE(sipp, nullptr);
    SipTx* tx =
        sipTxClientNew(newRequest("INVITE", "sip:sipp@" + sipp->address()), nullptr, nullptr, nullptr);
    ASSERT_NE(tx, nullptr);
    EXPECT_EQ(finish(*sipp), 0) << sipp->report();
    ASSERT_TRUE(pumpUntil([&] { return sipTxCount() == 0; }));
    if (userSetsAck)
        EXPECT_EQ(eventsOf(tx), (std::vector<int>{TX_RSP_RECEIVED, TX_2XX, TX_DESTROY}));
    else
        EXPECT_EQ(eventsOf(tx), (std::vector<int>{TX_RSP_RECEIVED, TX_2XX, TX_TRANSPORT_ERROR, TX_DESTROY}));
}

INSTANTIATE_TEST_SUITE_P(UserSetsAck, TxPeer2xx, testing::Bool());

// sipp calls us and hangs up: INVITE answered 200, ACK, BYE answered 200.
class TxPeerCall : public TxPeer, public testing::WithParamInterface<const char*> {};

TEST_P(TxPeerCall, CallFromSipp) {
    const bool tcp = std::string(GetParam()) == "t1";
    onRequest = [tcp](SipTx* tx) {
        sipTxSendRsp(tx, newResponse(tx, "200 OK"));
        // Over TCP a final answer ends a non-INVITE transaction without a report: its user lets it go now.
        if (tcp && sipTxGetMethod(tx) != INVITE) sipTxFree(tx);
    };
    hook = [tcp](SipTx* tx, int event) {
        // Over TCP the ACK ends the INVITE transaction without TX_DESTROY.
        if (tcp && event == TX_ACK_RECEIVED) sipTxFree(tx);
        return false;
    };
    auto sipp = startSipp("uac", GetParam(), true);
    ASSERT_NE(sipp, nullptr);
    EXPECT_EQ(finish(*sipp), 0) << sipp->report();
    ASSERT_TRUE(pumpUntil([&] { return sipTxCount() == 0; }));
    SipTx* invite = reported(TX_REQ_RECEIVED, INVITE);
    ASSERT_NE(invite, nullptr);
    if (tcp)
        EXPECT_EQ(eventsOf(invite), (std::vector<int>{TX_REQ_RECEIVED, TX_2XX, TX_ACK_RECEIVED}));
    else
        EXPECT_EQ(eventsOf(invite), (std::vector<int>{TX_REQ_RECEIVED, TX_2XX, TX_ACK_RECEIVED, TX_DESTROY}));
    EXPECT_NE(reported(TX_REQ_RECEIVED, BYE), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Transport, TxPeerCall, testing::Values("u1", "t1"));

// sipp cancels its INVITE: the CANCEL has a transaction of its own; 200 to it, 487 to the INVITE.
TEST_F(TxPeer, CancelFromSipp) {
    onRequest = [this](SipTx* tx) {
        if (sipTxGetMethod(tx) != CANCEL) return;
        sipTxSendRsp(tx, newResponse(tx, "200 OK"));
        SipTx* invite = reported(TX_REQ_RECEIVED, INVITE);
        sipTxSendRsp(invite, newResponse(invite, "487 Request Terminated"));
    };
    auto sipp = startSipp(scenario("uac_cancel.xml"), "u1", true);
    ASSERT_NE(sipp, nullptr);
    EXPECT_EQ(finish(*sipp), 0) << sipp->report();
    SipTx* invite = reported(TX_REQ_RECEIVED, INVITE);
    SipTx* cancel = reported(TX_REQ_RECEIVED, CANCEL);
    ASSERT_NE(cancel, nullptr);
    EXPECT_NE(cancel, invite);
    EXPECT_EQ(sipTxGetType(cancel), TX_SERVER_NON_INVITE);
    ASSERT_TRUE(pumpUntil([&] { return sipTxCount() == 0; }));
    EXPECT_EQ(count(TX_ACK_RECEIVED, invite), 1);
    EXPECT_EQ(count(TX_CANCEL_RECEIVED), 0);
}

} // namespace
} // namespace tx_test
