// The UDP endpoint: its reader against plain loopback senders, and its senders.
#include "peers/peer_helper.h"
#include "transport_fixture.h"

namespace transport_test {
namespace {

// Each test gets a started endpoint on a port from peers::freePort and a raw UDP socket that plays
// the sender; its bound port is stored in peerPort. TearDown closes that socket before the base
// teardown runs, which is the reverse of the SetUp order.
class UdpTest : public TransportTest {
  protected:
    void SetUp() override {
        TransportTest::SetUp();
        start(peers::freePort());
        peer = rawUdp(&peerPort);
    }
    void TearDown() override {
        close(peer);
        TransportTest::TearDown();
    }
    // Sends one datagram from the peer to the endpoint and pumps until the recorder holds more
    // deliveries than it did before the send. It then returns the newest delivery. Because it
    // counts from the current size rather than from empty, a test can call it many times in a row.
    const Delivery& deliver(const std::string& datagram) {
        size_t before = recorder.deliveries.size();
        EXPECT_TRUE(rawSendTo(peer, datagram, port_));
        EXPECT_TRUE(pumpUntil([&] { return recorder.deliveries.size() > before; }));
        return recorder.deliveries.back();
    }

    int peer = -1;
    uint16_t peerPort = 0;
};

TEST_F(UdpTest, DatagramsAreClassifiedAndParsed) {
    struct Case {
        const char* name;
        std::string datagram;
        int kind;
        bool parsed;
    };
    // The cases run in order, and the checks after the loop read recorder.deliveries.front(). So
    // the INVITE request must stay the first case.
    const std::vector<Case> cases = {
        {"request", request("INVITE", "v=0\r\n"), SIP_MSG_REQUEST, true},
        {"response", "SIP/2.0 486 Busy Here\r\nCall-ID: c\r\nContent-Length: 0\r\n\r\n", SIP_MSG_RESPONSE,
         true},
        // Anything that is not a response is parsed as a request.
        {"unknown text", "HELLO sip:a SIP/2.0\r\nCall-ID: c\r\n\r\n", SIP_MSG_REQUEST, true},
        // A response whose status line does not parse is handed on as none.
        {"broken response", "SIP/2.0\r\n\r\n", SIP_MSG_RESPONSE, false},
        // A body shorter than its Content-Length: the datagram was cut, nothing is delivered.
        {"cut body", "INVITE sip:a SIP/2.0\r\nCall-ID: c\r\nContent-Length: 5000\r\n\r\nv=0\r\n",
         SIP_MSG_UNKNOWN, false},
        {"body longer than announced", "BYE sip:a SIP/2.0\r\nCall-ID: c\r\nContent-Length: 2\r\n\r\nv=0\r\n",
         SIP_MSG_REQUEST, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Delivery& d = deliver(c.datagram);
        EXPECT_FALSE(d.tcp);
        EXPECT_EQ(d.endpoint, endpoint);
        EXPECT_EQ(d.event, SIP_UDP_MESSAGE);
        // The kind and the parsed message are checked on their own. A broken response still gets
        // kind SIP_MSG_RESPONSE but no message, while a cut body gets neither.
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.msg != nullptr, c.parsed);
    }
    const Delivery& invite = recorder.deliveries.front();
    EXPECT_EQ(sipReqGetReqLine(invite.req())->method, INVITE);
    EXPECT_STREQ(sipReqGetBody(invite.req())->text, "v=0\r\n");
    // After the loop, the endpoint's remote address and port match the raw peer socket that sent
    // every case.
    EXPECT_STREQ(sipUDPGetRaddr(endpoint), "127.0.0.1");
    EXPECT_EQ(sipUDPGetRport(endpoint), peerPort);
}

TEST_F(UdpTest, EmptyDatagramGivesNoMessage) {
    const Delivery& d = deliver("");
    EXPECT_EQ(d.event, SIP_UDP_MESSAGE);
    EXPECT_EQ(d.kind, SIP_MSG_UNKNOWN);
    EXPECT_EQ(d.msg, nullptr);
}

TEST_F(UdpTest, DatagramSizeLimit) {
    // Largest whole datagram: the request with a body filling it up.
    std::string largest = request("MESSAGE", "");
    std::string body;
    // Round 0 measures the overhead (request size minus body size) with an empty body. Round 1
    // measures it again with the body from round 0, because the overhead can change with the
    // body's length. The ASSERT below checks that the result hits SIP_UDP_MAX_DATAGRAM exactly.
    for (int round = 0; round < 2; ++round) {
        body.assign(SIP_UDP_MAX_DATAGRAM - (request("MESSAGE", body).size() - body.size()), 'b');
    }
    largest = request("MESSAGE", body);
    ASSERT_EQ(largest.size(), static_cast<size_t>(SIP_UDP_MAX_DATAGRAM));
    const Delivery& whole = deliver(largest);
    ASSERT_NE(whole.req(), nullptr);
    EXPECT_EQ(std::string(sipReqGetBody(whole.req())->text), body);

    // One byte more is dropped, never cut.
    const Delivery& dropped = deliver(largest + "b");
    // A datagram one byte over the limit yields no message and kind unknown, rather than a
    // truncated message.
    EXPECT_EQ(dropped.msg, nullptr);
    EXPECT_EQ(dropped.kind, SIP_MSG_UNKNOWN);
}

TEST_F(UdpTest, SendersReachThePeer) {
    // sipUDPSendTxt returns the number of bytes sent, which is 4 for "ping".
    EXPECT_EQ(sipUDPSendTxt(endpoint, "ping", "127.0.0.1", peerPort), 4);
    EXPECT_EQ(rawRecv(peer), "ping");

    SipReq* req = sipReqNewFromTxt(request("OPTIONS").c_str());
    int sent = sipUDPSendReq(endpoint, req, "127.0.0.1", peerPort);
    EXPECT_EQ(rawRecv(peer), sipReqPrint(req));
    // The request sender's result equals the length of the printed request that arrived.
    EXPECT_EQ(sent, static_cast<int>(std::strlen(sipReqPrint(req))));
    sipReqFree(req);

    SipRsp* rsp = sipRspNewFromTxt("SIP/2.0 200 OK\r\nCall-ID: c\r\nContent-Length: 0\r\n\r\n");
    EXPECT_GT(sipUDPSendRsp(endpoint, rsp, "127.0.0.1", peerPort), 0);
    EXPECT_EQ(rawRecv(peer), sipRspPrint(rsp));
    sipRspFree(rsp);
}

// Failures are reported differently by each sender. The text sender gives 0 for null text, an
// empty host or a null endpoint, while the request sender gives -1 for an empty host.
TEST_F(UdpTest, SenderFailures) {
    EXPECT_EQ(sipUDPSendTxt(endpoint, nullptr, "127.0.0.1", peerPort), 0);
    EXPECT_EQ(sipUDPSendTxt(endpoint, "x", "", peerPort), 0);
    EXPECT_EQ(sipUDPSendTxt(nullptr, "x", "127.0.0.1", peerPort), 0);
    SipReq* req = sipReqNewFromTxt(request("OPTIONS").c_str());
    EXPECT_EQ(sipUDPSendReq(endpoint, req, "", peerPort), -1);
    sipReqFree(req);
}

TEST_F(UdpTest, EndpointOnABusyPortIsRefused) {
    // port_ is already bound by the fixture's endpoint, so a second endpoint on it comes back
    // null.
    EXPECT_EQ(sipUDPNew("127.0.0.1", static_cast<uint16_t>(port_)), nullptr);
}

} // namespace
} // namespace transport_test
