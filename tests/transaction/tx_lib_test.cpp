// The transaction library on loopback: matching of what arrives, the response queue, frees asked
// for at every moment of a transaction's life, failed sends and a full timer queue. A plain UDP
// socket plays the peer; the test pumps the dispatcher on its own thread.
#include "message/sip_via.h"
#include "transaction/sip_tx_local.h"
#include "tx_lib_fixture.h"

#include <sys/socket.h>

namespace tx_test {
namespace {

using transport_test::rawRecv;
using transport_test::rawSendTo;

// Requests a peer sends us, all of one call unless said otherwise.
std::string peerRequest(const std::string& method, int peerPort, const std::string& branch,
                        const std::string& toTag = "", int cseq = 1, const std::string& cseqMethod = "") {
    return method + " sip:dorvex@127.0.0.1 SIP/2.0\r\n" +
           "Via: SIP/2.0/UDP 127.0.0.1:" + std::to_string(peerPort) + ";branch=" + branch + "\r\n" +
           "From: <sip:peer@127.0.0.1>;tag=p\r\n" + "To: <sip:dorvex@127.0.0.1>" +
           (toTag.empty() ? "" : ";tag=" + toTag) + "\r\n" + "Call-ID: call@test\r\n" +
           "CSeq: " + std::to_string(cseq) + " " + (cseqMethod.empty() ? method : cseqMethod) + "\r\n" +
           "Content-Length: 0\r\n\r\n";
}

std::string topViaOf(const std::string& text) {
    size_t at = text.find("\r\nVia:");
    return at == std::string::npos ? "" : text.substr(at + 2, text.find("\r\n", at + 2) - at - 2);
}

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class TxLib : public TxLibTest {
  protected:
    uint16_t peerPort = 0;
    int fd = -1;
    void SetUp() override {
        TxLibTest::SetUp();
        fd = udpPeer(&peerPort);
    }
    // Sends text from the peer and pumps until the dispatcher has handled it.
    void deliver(const std::string& text) {
        const char* handled = "*** [UDPEventHandle] Leaving\n";
        int before = countOf(log(), handled);
        ASSERT_TRUE(rawSendTo(fd, text, port));
        ASSERT_TRUE(pumpUntil([&] { return countOf(log(), handled) > before; }));
    }
    // The next datagram that starts with start (retransmissions of earlier requests are skipped).
    std::string recvStarting(const std::string& start) {
        for (;;) {
            std::string got = rawRecv(fd);
            if (got.empty() || got.rfind(start, 0) == 0) return got;
        }
    }
    SipTx* serverTx(int method) {
        for (const Report& r : reports)
            if (r.event == TX_REQ_RECEIVED && r.method == method) return r.tx;
        return nullptr;
    }
};

TEST_F(TxLib, RetransmittedInviteIsAbsorbedByItsTransaction) {
    deliver(peerRequest("INVITE", peerPort, "z9hG4bK-1"));
    EXPECT_NE(rawRecv(fd).find("100 Trying"), std::string::npos);
    deliver(peerRequest("INVITE", peerPort, "z9hG4bK-1"));
    EXPECT_NE(rawRecv(fd).find("100 Trying"), std::string::npos); // latest response sent again
    EXPECT_EQ(count(TX_REQ_RECEIVED), 1);
    EXPECT_EQ(sipTxCount(), 1);
    EXPECT_NE(log().find("*** [UDPEventHandle] Found a existing transaction ***\n"), std::string::npos);
    // End it: 486, ACK (kept as the transaction's ack), timer I.
    SipTx* tx = serverTx(INVITE);
    sipTxSendRsp(tx, newResponse(tx, "486 Busy Here", "b"));
    ASSERT_TRUE(pumpUntil([&] { return sipTxGetState(tx) == TX_STATE_COMPLETED; }));
    deliver(peerRequest("ACK", peerPort, "z9hG4bK-1", "b", 1, "ACK"));
    EXPECT_EQ(count(TX_ACK_RECEIVED, tx), 1);
    ASSERT_NE(sipTxGetAck(tx), nullptr);
    EXPECT_EQ(sipReqGetReqLine(sipTxGetAck(tx))->method, ACK);
    ASSERT_TRUE(pumpUntil([&] { return sipTxCount() == 0; }));
}

// Without the cookie an INVITE matches field by field; an initial INVITE (no To tag) never matches.
TEST_F(TxLib, InviteWithoutCookieOpensATransactionPerCopy) {
    deliver(peerRequest("INVITE", peerPort, "old-style-1"));
    deliver(peerRequest("INVITE", peerPort, "old-style-1"));
    EXPECT_EQ(count(TX_REQ_RECEIVED), 2);
    for (const Report& r : reports) {
        sipTxSendRsp(r.tx, newResponse(r.tx, "486 Busy Here"));
        sipTxFree(r.tx); // destroyed once timer H ends it
    }
    ASSERT_TRUE(pumpUntil([&] { return sipTxCount() == 0; }));
    EXPECT_EQ(count(TX_DESTROY), 0);
}

TEST_F(TxLib, CancelOpensItsOwnServerTransaction) {
    onRequest = [&](SipTx* tx) {
        if (sipTxGetMethod(tx) != CANCEL) return;
        sipTxSendRsp(tx, newResponse(tx, "200 OK"));
        SipTx* invite = serverTx(INVITE);
        sipTxSendRsp(invite, newResponse(invite, "487 Request Terminated"));
    };
    deliver(peerRequest("INVITE", peerPort, "z9hG4bK-c"));
    rawRecv(fd); // 100
    deliver(peerRequest("CANCEL", peerPort, "z9hG4bK-c", "", 1, "CANCEL"));
    SipTx* cancel = serverTx(CANCEL);
    ASSERT_NE(cancel, nullptr);
    EXPECT_NE(cancel, serverTx(INVITE));
    EXPECT_EQ(sipTxGetType(cancel), TX_SERVER_NON_INVITE);
    std::string a = rawRecv(fd), b = rawRecv(fd);
    EXPECT_NE((a + b).find("CSeq:1 CANCEL"), std::string::npos);
    EXPECT_NE((a + b).find("487 Request Terminated"), std::string::npos);
    deliver(peerRequest("ACK", peerPort, "z9hG4bK-c", "ours", 1, "ACK"));
    EXPECT_EQ(count(TX_ACK_RECEIVED), 1);
    ASSERT_TRUE(pumpUntil([&] { return sipTxCount() == 0; }));
}

// An ACK that matches nothing opens a transaction of its own, reported and then over.
TEST_F(TxLib, StrayAckIsReportedThenDestroyed) {
    deliver(peerRequest("ACK", peerPort, "z9hG4bK-s", "gone", 1, "ACK"));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].event, TX_ACK_RECEIVED);
    EXPECT_EQ(reports[1].event, TX_DESTROY);
    EXPECT_NE(log().find("*** [UDPEventHandle] ACK for 200 OK\n"), std::string::npos);
    EXPECT_EQ(sipTxCount(), 0);
}

TEST_F(TxLib, UnmatchedResponsesAreDropped) {
    SipTx* tx = sipTxClientNew(newRequest("OPTIONS", peerUri(peerPort)), nullptr, nullptr, nullptr);
    ASSERT_NE(tx, nullptr);
    std::string request = rawRecv(fd);
    std::string ok = responseTo(request, "200 OK");
    struct Case {
        const char* what;
        std::string from, to;
    } cases[] = {
        {"other branch", sipTxGetTxid(tx), "z9hG4bKother"},
        {"branch without the cookie", sipTxGetTxid(tx), "z9hG3bK"},
        {"other CSeq method", "CSeq:1 OPTIONS", "CSeq:1 INFO"},
        {"other Call-ID", "Call-ID:c1@test", "Call-ID:c2@test"},
    };
    for (const Case& c : cases) {
        std::string text = ok;
        text.replace(text.find(c.from), c.from.size(), c.to);
        deliver(text);
        EXPECT_TRUE(reports.empty()) << c.what;
    }
    EXPECT_EQ(countOf(log(), "*** [UDPEventHandle] Response can't find matching transaction ***\n"), 4);
    deliver(ok);
    EXPECT_EQ(count(TX_RSP_RECEIVED, tx), 1);
    sipTxFree(tx); // in COMPLETED: marked; destroyed when timer K ends it, with nothing reported
    ASSERT_TRUE(pumpUntil([&] { return sipTxCount() == 0; }));
    EXPECT_EQ(reports.size(), 1u);
}

// A retransmitted request before the user queued any response: there is nothing to send.
TEST_F(TxLib, RetransmittedNonInviteBeforeAnyResponseIsAFatalSendError) {
    deliver(peerRequest("OPTIONS", peerPort, "z9hG4bK-o"));
    deliver(peerRequest("OPTIONS", peerPort, "z9hG4bK-o"));
    EXPECT_EQ(eventsOf(serverTx(OPTIONS)),
              (std::vector<int>{TX_REQ_RECEIVED, TX_TRANSPORT_ERROR, TX_DESTROY}));
    EXPECT_EQ(sipTxCount(), 0);
}

TEST_F(TxLib, SecondQueuedResponseReplacesTheFirst) {
    onRequest = [](SipTx* tx) {
        sipTxSendRsp(tx, newResponse(tx, "180 Ringing"));
        sipTxSendRsp(tx, newResponse(tx, "202 Accepted"));
    };
    deliver(peerRequest("OPTIONS", peerPort, "z9hG4bK-q"));
    EXPECT_NE(rawRecv(fd).find("SIP/2.0 202 Accepted"), std::string::npos);
    EXPECT_EQ(rawRecv(fd, 300), "");
    // A retransmission in COMPLETED gets the final response again; timer J then ends it.
    deliver(peerRequest("OPTIONS", peerPort, "z9hG4bK-q"));
    EXPECT_NE(rawRecv(fd).find("SIP/2.0 202 Accepted"), std::string::npos);
    ASSERT_TRUE(pumpUntil([&] { return sipTxCount() == 0; }));
}

// The ACK the user sets goes out with exactly one Via: the INVITE's, branch included. A retransmitted
// 2xx is ACKed again.
TEST_F(TxLib, AckForA2xxCarriesTheInvitesViaOnly) {
    hook = [](SipTx* tx, int event) {
        if (event != TX_2XX) return false;
        SipReq* ack = sipReqNewFromTxt(
            ("ACK " + std::string(sipReqGetReqLine(sipTxGetOriginalReq(tx))->requestURI) +
             " SIP/2.0\r\nVia: SIP/2.0/UDP 10.9.9.9:5060;branch=z9hG4bKstale\r\n"
             "From: <sip:dorvex@127.0.0.1>;tag=ours\r\nTo: <sip:peer@127.0.0.1>;tag=theirs\r\n"
             "Call-ID: c1@test\r\nCSeq: 1 ACK\r\nContent-Length: 0\r\n\r\n")
                .c_str());
        EXPECT_EQ(sipTxSetAck(tx, ack), 0);
        return true;
    };
    SipTx* tx = sipTxClientNew(newRequest("INVITE", peerUri(peerPort)), nullptr, nullptr, nullptr);
    ASSERT_NE(tx, nullptr);
    std::string invite = rawRecv(fd);
    deliver(responseTo(invite, "200 OK"));
    std::string ack = recvStarting("ACK ");
    ASSERT_FALSE(ack.empty());
    EXPECT_EQ(countOf(ack, "\r\nVia:"), 1);
    EXPECT_EQ(topViaOf(ack), topViaOf(invite));
    EXPECT_EQ(eventsOf(tx), (std::vector<int>{TX_RSP_RECEIVED, TX_2XX}));
    deliver(responseTo(invite, "200 OK"));
    EXPECT_EQ(rawRecv(fd), ack);
    EXPECT_EQ(count(TX_RSP_RECEIVED), 1); // the retransmission is not reported
    ASSERT_TRUE(pumpUntil([&] { return sipTxCount() == 0; }));
}

// Without an ACK from the user the send of the ACK fails: a fatal send error.
TEST_F(TxLib, A2xxWithoutAckIsAFatalSendError) {
    SipTx* tx = sipTxClientNew(newRequest("INVITE", peerUri(peerPort)), nullptr, nullptr, nullptr);
    deliver(responseTo(rawRecv(fd), "200 OK"));
    EXPECT_EQ(eventsOf(tx), (std::vector<int>{TX_RSP_RECEIVED, TX_2XX, TX_TRANSPORT_ERROR, TX_DESTROY}));
    EXPECT_EQ(sipTxCount(), 0);
}

// The ACK for a non-2xx final response is built by the transaction, and sent again for every
// retransmission of that response.
TEST_F(TxLib, NonTwoHundredFinalIsAckedByTheTransaction) {
    SipTx* tx = sipTxClientNew(newRequest("INVITE", peerUri(peerPort)), nullptr, nullptr, nullptr);
    std::string invite = rawRecv(fd);
    deliver(responseTo(invite, "180 Ringing"));
    EXPECT_EQ(sipTxGetState(tx), TX_STATE_PROCEEDING);
    deliver(responseTo(invite, "486 Busy Here", "busy"));
    std::string ack = recvStarting("ACK ");
    EXPECT_EQ(ack.rfind("ACK " + peerUri(peerPort) + " SIP/2.0\r\n", 0), 0u) << ack;
    EXPECT_EQ(topViaOf(ack), topViaOf(invite));
    EXPECT_NE(ack.find("tag=busy"), std::string::npos);
    EXPECT_NE(ack.find("CSeq:1 ACK\r\n"), std::string::npos);
    EXPECT_EQ(ack.find("Max-Forwards"), std::string::npos); // nothing but the six headers
    deliver(responseTo(invite, "486 Busy Here", "busy"));
    EXPECT_EQ(rawRecv(fd), ack);
    EXPECT_EQ(eventsOf(tx), (std::vector<int>{TX_RSP_RECEIVED, TX_RSP_RECEIVED}));
    ASSERT_TRUE(pumpUntil([&] { return sipTxCount() == 0; }));
}

// The lookup table holds 128 transactions: the 129th client transaction is refused before anything
// is sent and its request stays the caller's. TCP transactions have no timers, so all stay.
TEST_F(TxLib, The129thClientTransactionIsRefused) {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockets.push_back(listener);
    sockaddr_in here{};
    here.sin_family = AF_INET;
    here.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int tcpPort = peers::freePort();
    here.sin_port = htons(static_cast<uint16_t>(tcpPort));
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&here), sizeof here), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    std::vector<SipTx*> txs;
    for (int i = 0; i < SIP_TX_LOOKUP_SIZE; ++i) {
        SipReq* req = newRequest("OPTIONS", peerUri(tcpPort, ";transport=tcp"), "many" + std::to_string(i));
        txs.push_back(sipTxClientNew(req, nullptr, nullptr, nullptr));
        ASSERT_NE(txs.back(), nullptr) << i;
        ASSERT_EQ(sipTxGetState(txs.back()), TX_STATE_TRYING);
    }
    SipReq* extra = newRequest("OPTIONS", peerUri(tcpPort, ";transport=tcp"), "extra");
    EXPECT_EQ(sipTxClientNew(extra, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(sipReqGetHdr(extra, SIP_HDR_VIA), nullptr); // untouched
    sipReqFree(extra);
    EXPECT_EQ(sipTxCount(), SIP_TX_LOOKUP_SIZE);
    for (SipTx* tx : txs)
        EXPECT_EQ(sipTxFree(tx), 0); // not terminated: only marked
    EXPECT_EQ(sipTxCount(), SIP_TX_LOOKUP_SIZE);
    sipTxLibEnd(); // destroys what is left
    EXPECT_EQ(sipTxCount(), 0);
    SipTxCfg cfg{};
    cfg.callback = &TxLibTest::onEvent;
    std::snprintf(cfg.transport.localAddr, sizeof cfg.transport.localAddr, "127.0.0.1");
    cfg.transport.port = static_cast<uint16_t>(peers::freePort());
    sipTxLibInit(&cfg); // for TearDown
    EXPECT_TRUE(reports.empty());
}

// The timer queue holds 100 timers: a transaction whose retransmission timer finds no room times out
// at the next dispatcher pass instead of waiting for ever.
TEST_F(TxLib, TimerThatCannotStartEndsItsTransaction) {
    // Real time while the queue fills (no retransmission timer fires before the check), then fast.
    cxTimerSetTimeScale(1.0);
    std::vector<SipTx*> txs;
    for (int i = 0; i < 101; ++i)
        txs.push_back(sipTxClientNew(newRequest("OPTIONS", peerUri(peerPort), "full" + std::to_string(i)),
                                     nullptr, nullptr, nullptr));
    EXPECT_NE(log().find("*** [sipTxStartTimer] Timer E cannot start: Timer F expires\n"), std::string::npos);
    sipTxEvtDispatch(0);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].tx, txs.back());
    EXPECT_EQ(reports[0].event, TX_TIMER_F);
    EXPECT_EQ(reports[1].event, TX_DESTROY);
    cxTimerSetTimeScale(scale());
    ASSERT_TRUE(pumpUntil([&] { return sipTxCount() == 0; }));
    EXPECT_EQ(count(TX_TIMER_F), 101);
}

// A first send that fails, with a user that frees the transaction at different reports.
struct FirstSendCase {
    const char* method;
    int freeAt;                  // report whose callback frees (-1: none; TX_DESTROY is always freed)
    int freeAtNth;               // which one of that event (1 or 2)
    std::vector<int> reported;   // in order
    std::vector<int> statesSeen; // the transaction's state at each report
    bool returned;               // sipTxClientNew hands out the transaction
};

class FirstSendFails : public TxLib, public testing::WithParamInterface<FirstSendCase> {};

TEST_P(FirstSendFails, FreeFromTheCallbackIsSafe) {
    const FirstSendCase& c = GetParam();
    int seen = 0;
    hook = [&](SipTx* tx, int event) {
        if (event == c.freeAt && ++seen == c.freeAtNth) sipTxFree(tx);
        return false;
    };
    // Nobody listens on this TCP port: the connection, and so the send, fails.
    SipReq* req = newRequest(c.method, peerUri(peers::freePort(), ";transport=tcp"));
    SipTx* tx = sipTxClientNew(req, nullptr, nullptr, nullptr);
    std::vector<int> events, states;
    for (const Report& r : reports) {
        events.push_back(r.event);
        states.push_back(r.state);
    }
    EXPECT_EQ(events, c.reported);
    EXPECT_EQ(states, c.statesSeen);
    EXPECT_EQ(tx != nullptr, c.returned);
    if (tx) {
        EXPECT_EQ(sipTxGetState(tx), TX_STATE_TERMINATED);
        sipTxFree(tx);
    } else {
        sipReqFree(req); // a null result leaves the request with the caller
    }
}

constexpr int kInit = TX_STATE_INIT, kTerm = TX_STATE_TERMINATED;
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstSendFails,
    testing::Values(
        FirstSendCase{"OPTIONS", -1, 1, {TX_TRANSPORT_ERROR, TX_DESTROY}, {kInit, kTerm}, false},
        FirstSendCase{"OPTIONS", TX_TRANSPORT_ERROR, 1, {TX_TRANSPORT_ERROR}, {kInit}, false},
        FirstSendCase{"INVITE", -1, 1, {TX_TRANSPORT_ERROR, TX_TRANSPORT_ERROR}, {kInit, kTerm}, true},
        FirstSendCase{
            "INVITE", TX_TRANSPORT_ERROR, 2, {TX_TRANSPORT_ERROR, TX_TRANSPORT_ERROR}, {kInit, kTerm}, false},
        FirstSendCase{"INVITE", TX_TRANSPORT_ERROR, 1, {TX_TRANSPORT_ERROR}, {kInit}, false}),
    [](const testing::TestParamInfo<FirstSendCase>& info) {
        const FirstSendCase& c = info.param;
        std::string when = c.freeAt < 0 ? "FreedOnlyAtDestroy" : "FreedAtError" + std::to_string(c.freeAtNth);
        return std::string(c.method) + when;
    });

// The ACK for a non-2xx response that cannot be sent (its Request-URI names a transport we do not
// have, the INVITE went through a loose route): reported twice, then the wait in COMPLETED goes on
// unless the user freed the transaction at the second report.
class NonTwoHundredAckFails : public TxLib, public testing::WithParamInterface<bool> {};

TEST_P(NonTwoHundredAckFails, ReportedTwiceThenCompletedOrFreed) {
    const bool freeAtSecond = GetParam();
    int errors = 0;
    hook = [&](SipTx* tx, int event) {
        if (event == TX_TRANSPORT_ERROR && ++errors == 2 && freeAtSecond) {
            EXPECT_EQ(sipTxGetState(tx), TX_STATE_TERMINATED);
            sipTxFree(tx);
        }
        return false;
    };
    std::string uri = "sip:peer@127.0.0.1:9;transport=sctp";
    std::string text = "INVITE " + uri + " SIP/2.0\r\nRoute: <sip:127.0.0.1:" + std::to_string(peerPort) +
                       ";lr>\r\nFrom: <sip:dorvex@127.0.0.1>;tag=ours\r\nTo: <" + uri +
                       ">\r\nCall-ID: c1@test\r\nCSeq: 1 INVITE\r\nContent-Length: 0\r\n\r\n";
    SipTx* tx = sipTxClientNew(sipReqNewFromTxt(text.c_str()), nullptr, nullptr, nullptr);
    ASSERT_NE(tx, nullptr);
    std::string invite = rawRecv(fd);
    ASSERT_FALSE(invite.empty());
    deliver(responseTo(invite, "486 Busy Here"));
    std::vector<int> expected{TX_RSP_RECEIVED, TX_TRANSPORT_ERROR, TX_TRANSPORT_ERROR};
    if (freeAtSecond) {
        EXPECT_EQ(eventsOf(tx), expected);
        EXPECT_EQ(sipTxCount(), 0);
        return;
    }
    EXPECT_EQ(sipTxGetState(tx), TX_STATE_COMPLETED);
    ASSERT_TRUE(pumpUntil([&] { return sipTxCount() == 0; })); // timer D
    expected.push_back(TX_DESTROY);
    EXPECT_EQ(eventsOf(tx), expected);
}

INSTANTIATE_TEST_SUITE_P(FreeAtSecondReport, NonTwoHundredAckFails, testing::Bool());

// An INVITE we send to ourselves (same branch and sent-by on both sides) opens a server transaction;
// its 486 reaches the client transaction, whose ACK reaches the server one.
TEST_F(TxLib, RequestToOurselvesOpensAServerTransaction) {
    onRequest = [](SipTx* tx) { sipTxSendRsp(tx, newResponse(tx, "486 Busy Here", "self")); };
    SipTx* client = sipTxClientNew(newRequest("INVITE", "sip:dorvex@127.0.0.1:" + std::to_string(port)),
                                   nullptr, nullptr, nullptr);
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return count(TX_ACK_RECEIVED) == 1; }));
    SipTx* server = serverTx(INVITE);
    ASSERT_NE(server, nullptr);
    EXPECT_NE(server, client);
    EXPECT_EQ(sipTxGetType(server), TX_SERVER_INVITE);
    EXPECT_EQ(eventsOf(client), (std::vector<int>{TX_RSP_RECEIVED, TX_RSP_RECEIVED})); // 100, 486
    EXPECT_EQ(sipTxGetState(client), TX_STATE_COMPLETED);
    EXPECT_EQ(first(TX_ACK_RECEIVED)->tx, server);
    ASSERT_TRUE(pumpUntil([&] { return sipTxCount() == 0; }));
}

TEST_F(TxLib, SettersAndGetters) {
    std::string proxy = "sip:127.0.0.1:" + std::to_string(peerPort);
    UserProfile profile{1, proxy.data()};
    SipTx* tx =
        sipTxClientNew(newRequest("OPTIONS", "sip:peer@127.0.0.1:9"), "z9hG4bKgiven", &profile, nullptr);
    ASSERT_NE(tx, nullptr);
    // The proxy of the profile receives the request, with the given branch.
    EXPECT_NE(rawRecv(fd).find("branch=z9hG4bKgiven"), std::string::npos);
    EXPECT_STREQ(sipTxGetTxid(tx), "z9hG4bKgiven");
    EXPECT_STREQ(sipTxGetCallid(tx), "c1@test");
    EXPECT_EQ(sipTxGetMethod(tx), OPTIONS);
    EXPECT_EQ(sipTxGetMethod(nullptr), UNKN_METHOD);
    ASSERT_NE(sipTxGetUserProfile(tx), &profile); // a copy
    EXPECT_STREQ(sipTxGetUserProfile(tx)->proxyUrl, proxy.c_str());
    UserProfile other{0, const_cast<char*>("sip:x")};
    EXPECT_EQ(sipTxSetUserProfile(tx, nullptr), -1);
    EXPECT_EQ(sipTxSetUserProfile(tx, &other), 0);
    EXPECT_STREQ(sipTxGetUserProfile(tx)->proxyUrl, "sip:x");
    int data = 0;
    EXPECT_EQ(sipTxSetUserData(tx, nullptr), -1);
    EXPECT_EQ(sipTxSetUserData(tx, &data), 0);
    EXPECT_EQ(sipTxGetUserData(tx), &data);
    EXPECT_EQ(sipTxGetRefCount(tx), 1);
    EXPECT_EQ(sipTxIncRefCount(tx), 2);
    EXPECT_EQ(sipTxDecRefCount(tx), 1);
    EXPECT_EQ(sipTxDecRefCount(tx), 0);
    EXPECT_EQ(sipTxDecRefCount(tx), -1); // a 16-bit signed count
    EXPECT_STREQ(sipTxGetLocalAddr(), "127.0.0.1");
    EXPECT_EQ(sipTxGetLocalPort(), port);
    EXPECT_EQ(sipTxFree(nullptr), 0);
    ASSERT_TRUE(pumpUntil([&] { return sipTxCount() == 0; }));
}

} // namespace
} // namespace tx_test

namespace tx_test {
namespace {

// A SIP port taken by another socket (UDP or TCP) makes the start fail and leaves nothing started:
// a start on a free port works afterwards.
TEST(TxLibStart, ATakenSipPortIsAFailure) {
    for (int type : {SOCK_DGRAM, SOCK_STREAM}) {
        int port = peers::freePort();
        int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
        sockaddr_in here{};
        here.sin_family = AF_INET;
        here.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        here.sin_port = htons(static_cast<uint16_t>(port));
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&here), sizeof here), 0);
        if (type == SOCK_STREAM) {
            ASSERT_EQ(listen(fd, 1), 0);
        }
        SipTxCfg cfg{};
        std::snprintf(cfg.transport.localAddr, sizeof cfg.transport.localAddr, "127.0.0.1");
        cfg.transport.port = static_cast<uint16_t>(port);
        EXPECT_EQ(sipTxLibInit(&cfg), -1) << (type == SOCK_STREAM ? "TCP" : "UDP");
        EXPECT_EQ(sipTxStackLock(), nullptr);
        EXPECT_EQ(sipLibGetEvent(), nullptr); // the transport is stopped again
        close(fd);
        cfg.transport.port = static_cast<uint16_t>(peers::freePort());
        ASSERT_EQ(sipTxLibInit(&cfg), 0);
        EXPECT_NE(sipTxStackLock(), nullptr);
        sipTxLibEnd();
    }
}

} // namespace
} // namespace tx_test
