// Requests and responses sent over loopback UDP and TCP to plain sockets and to our own listener.
#include "message/sip_via.h"
#include "peers/peer_helper.h"
#include "transaction/sip_branch.h"
#include "transaction/sip_send.h"
#include "transaction/sip_tx_local.h"
#include "transport_fixture.h"
#include "tx_fixture.h"

namespace transport_test {
namespace {

// Starts our listener on a free port, registers it as the local address that sends write into Via,
// and opens a raw UDP socket as the peer; TearDown undoes these in reverse.
class SendTest : public TransportTest {
  protected:
    void SetUp() override {
        TransportTest::SetUp();
        start(peers::freePort());
        // This must come before any send, since the Via address and the endpoint used for sending
        // come from it.
        sipTxSetLocal("127.0.0.1", static_cast<uint16_t>(port_), endpoint);
        peer = rawUdp(&peerPort);
    }
    void TearDown() override {
        close(peer);
        sipTxClearLocal();
        TransportTest::TearDown();
    }
    // The request already carries a foreign Via with branch z9hG4bKold, so tests can check that
    // the sender replaces it instead of stacking another.
    SipReq* requestTo(const std::string& uri) {
        return sipReqNewFromTxt(("MESSAGE " + uri +
                                 " SIP/2.0\r\n"
                                 "Via: SIP/2.0/UDP 10.9.9.9:5099;branch=z9hG4bKold\r\n"
                                 "From: <sip:dorvex@127.0.0.1>;tag=1\r\n"
                                 "To: <sip:bob@127.0.0.1>\r\n"
                                 "Call-ID: send@127.0.0.1\r\n"
                                 "CSeq: 1 MESSAGE\r\n"
                                 "Content-Length: 0\r\n\r\n")
                                    .c_str());
    }
    std::string peerUri() const { return "sip:bob@127.0.0.1:" + std::to_string(peerPort); }
    // Returns the first delivery the listener recorded as a TCP message, or nullptr until one has
    // arrived.
    const Delivery* firstTcpMessage() const {
        for (const Delivery& d : recorder.deliveries)
            if (d.event == SIP_TCP_MESSAGE) return &d;
        return nullptr;
    }

    // Raw UDP socket standing in for the remote party, with its bound port, both filled by rawUdp
    // in SetUp.
    int peer = -1;
    uint16_t peerPort = 0;
};

// Each search restarts one past the last hit, so overlapping pieces count: countOf("aaa", "aa")
// gives 2.
size_t countOf(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

TEST_F(SendTest, UdpRequestLeavesWithExactlyOneViaOfOurs) {
    const std::string branch = sipTxBranchGen(nullptr);
    TxHolder holder(requestTo(peerUri()), branch.c_str());
    // The sent Via has no space after the colon and carries our address, port and the
    // transaction's branch.
    const std::string ours =
        "Via:SIP/2.0/UDP 127.0.0.1:" + std::to_string(port_) + ";branch=" + branch + "\r\n";
    // A retransmission replaces the Via again.
    for (int i = 0; i < 2; ++i) {
        // Each send must write exactly one Via of ours and drop the request's old one.
        EXPECT_EQ(SendRequestEx(holder.tx.originalReq, nullptr, &holder.tx), 0);
        const std::string wire = rawRecv(peer);
        EXPECT_EQ(countOf(wire, "Via:"), 1u) << wire;
        EXPECT_NE(wire.find(ours), std::string::npos) << wire;
        EXPECT_EQ(wire.find("z9hG4bKold"), std::string::npos);
    }
}

TEST_F(SendTest, RequestFailures) {
    // An sctp transport parameter and a tel: URI with no host both fail with -1, and nothing
    // reaches the peer.
    TxHolder sctp(requestTo(peerUri() + ";transport=sctp"), "z9hG4bKx");
    EXPECT_EQ(SendRequestEx(sctp.tx.originalReq, nullptr, &sctp.tx), -1);
    TxHolder noHost(requestTo("tel:+123"), "z9hG4bKx");
    EXPECT_EQ(SendRequestEx(noHost.tx.originalReq, nullptr, &noHost.tx), -1);
    EXPECT_EQ(rawRecv(peer, 100), "");

    // Re-registering the local address with a null endpoint makes even a well-formed request fail.
    sipTxSetLocal("127.0.0.1", static_cast<uint16_t>(port_), nullptr);
    TxHolder noEndpoint(requestTo(peerUri()), "z9hG4bKx");
    EXPECT_EQ(SendRequestEx(noEndpoint.tx.originalReq, nullptr, &noEndpoint.tx), -1);
}

// A transport=tcp URI switches the transaction to TCP and gives it a connection entry, and the
// listener receives the request with a TCP Via.
TEST_F(SendTest, TcpRequestOpensAConnectionAndStaysOnTcp) {
    TxHolder holder(requestTo("sip:bob@127.0.0.1:" + std::to_string(port_) + ";transport=tcp"), "z9hG4bKtcp");
    int sent = SendRequestEx(holder.tx.originalReq, nullptr, &holder.tx);
    EXPECT_GT(sent, 0);
    EXPECT_EQ(holder.tx.transport, SIP_TRANSPORT_TCP);
    ASSERT_NE(holder.tx.conn, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return firstTcpMessage() != nullptr; }));
    const std::string via = "Via:SIP/2.0/TCP 127.0.0.1:" + std::to_string(port_) + ";branch=z9hG4bKtcp\r\n";
    EXPECT_NE(firstTcpMessage()->text.find(via), std::string::npos) << firstTcpMessage()->text;
    // The return value is the byte count of the printed request.
    EXPECT_EQ(static_cast<size_t>(sent), std::strlen(sipReqPrint(holder.tx.originalReq)));

    // Already on TCP: a later send uses the same entry even though the URI names no transport.
    TcpConn* entry = holder.tx.conn;
    // The new request line drops transport=tcp from the URI.
    SipReqLine line = {MESSAGE, const_cast<char*>("sip:bob@127.0.0.1"), const_cast<char*>("SIP/2.0")};
    sipReqSetReqLine(holder.tx.originalReq, &line);
    EXPECT_GT(SendRequestEx(holder.tx.originalReq, nullptr, &holder.tx), 0);
    EXPECT_EQ(holder.tx.conn, entry);
    // Reusing the entry must not take a second reference.
    EXPECT_EQ(entry->refCount, 1);
}

// Nothing listens on the fresh port, so the send fails, yet the transaction keeps an entry whose
// connection is null.
TEST_F(SendTest, TcpRequestWithoutConnectionFails) {
    TxHolder holder(requestTo("sip:bob@127.0.0.1:" + std::to_string(peers::freePort()) + ";transport=tcp"),
                    "z9hG4bKtcp");
    EXPECT_EQ(SendRequestEx(holder.tx.originalReq, nullptr, &holder.tx), -1);
    ASSERT_NE(holder.tx.conn, nullptr);
    EXPECT_EQ(holder.tx.conn->conn, nullptr);
}

TEST_F(SendTest, UdpResponseGoesToReceivedAndTheSentByPort) {
    TxHolder holder;
    holder.tx.latestRsp =
        sipRspNewFromTxt(("SIP/2.0 200 OK\r\nVia: SIP/2.0/UDP 10.1.2.3:" + std::to_string(peerPort) +
                          ";received=127.0.0.1;branch=z9hG4bKr\r\n"
                          "Call-ID: rsp@127.0.0.1\r\nContent-Length: 0\r\n\r\n")
                             .c_str());
    int sent = SendResponseEx(&holder.tx);
    const std::string wire = rawRecv(peer);
    // The return value equals the number of bytes the peer received.
    EXPECT_EQ(sent, static_cast<int>(wire.size()));
    EXPECT_EQ(wire, sipRspPrint(holder.tx.latestRsp));

    // A transaction without a response, or no transaction at all, returns -1.
    TxHolder none;
    EXPECT_EQ(SendResponseEx(&none.tx), -1);
    EXPECT_EQ(SendResponseEx(nullptr), -1);
}

TEST_F(SendTest, TcpResponseGoesBackOverTheRequestsConnection) {
    // A raw client connects over TCP; the connection its request arrived on is then taken from the
    // recorded delivery.
    int client = rawConnect(port_);
    ASSERT_TRUE(rawSend(client, request("OPTIONS")));
    ASSERT_TRUE(pumpUntil([&] { return firstTcpMessage() != nullptr; }));
    SipTCP* conn = firstTcpMessage()->conn;

    // The server transaction holds the entry of the connection the request came in on; the Via's
    // own address is nowhere to be reached.
    TxHolder holder;
    holder.tx.transport = SIP_TRANSPORT_TCP;
    // The entry is looked up by the loopback address in network byte order and the connection's
    // remote port.
    holder.tx.conn = tcpConnGetIncoming(conn, htonl(INADDR_LOOPBACK), sipTCPGetRport(conn));
    holder.tx.latestRsp =
        sipRspNewFromTxt("SIP/2.0 200 OK\r\nVia: SIP/2.0/TCP 10.1.2.3:9;branch=z9hG4bKr\r\nCall-ID: "
                         "c\r\nContent-Length: 0\r\n\r\n");
    EXPECT_GT(SendResponseEx(&holder.tx), 0);
    EXPECT_EQ(rawRecv(client), sipRspPrint(holder.tx.latestRsp));
    close(client);
}

} // namespace
} // namespace transport_test
