// TcpConnTable: shared outgoing connections, accepted ones, their reference counts and closes.
#include "peers/peer_helper.h"
#include "transaction/tcp_conn_table.h"
#include "transport_fixture.h"

namespace transport_test {
namespace {

// IPv4 loopback in network byte order, the form passed as addr to the table calls.
uint32_t loopback() {
    return htonl(INADDR_LOOPBACK);
}

// Each test starts a listener on a free port without a UDP endpoint, so outgoing entries connect
// back to this process and their accepted ends show up as SIP_TCP_ACCEPTED deliveries.
class TcpConnTableTest : public TransportTest {
  protected:
    void SetUp() override {
        TransportTest::SetUp();
        start(peers::freePort(), false);
    }
    int acceptedCount() const { return recorder.count(SIP_TCP_ACCEPTED, true); }
    // Scans deliveries from the newest, so it returns the most recent accepted connection, or null
    // before any was accepted.
    SipTCP* lastAccepted() const {
        for (auto it = recorder.deliveries.rbegin(); it != recorder.deliveries.rend(); ++it)
            if (it->event == SIP_TCP_ACCEPTED) return it->conn;
        return nullptr;
    }
};

TEST_F(TcpConnTableTest, TwoUsersShareOneConnectionUntilBothRelease) {
    // Two requests for the same address and port get one entry whose refCount is 2.
    TcpConn* first = tcpConnGetOutgoing(loopback(), static_cast<uint16_t>(port_));
    TcpConn* second = tcpConnGetOutgoing(loopback(), static_cast<uint16_t>(port_));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    ASSERT_NE(first->conn, nullptr);
    EXPECT_EQ(first->refCount, 2);
    EXPECT_EQ(first->incoming, 0);
    ASSERT_TRUE(pumpUntil([&] { return acceptedCount() == 1; }));
    // The connection was opened once.
    EXPECT_FALSE(pumpUntil([&] { return acceptedCount() > 1; }, std::chrono::milliseconds(100)));

    // After the first release the count is 1 and the connection still carries a message to the
    // listener.
    tcpConnRelease(first);
    EXPECT_EQ(second->refCount, 1);
    ASSERT_NE(second->conn, nullptr);
    EXPECT_EQ(sipTCPSendTxt(second->conn, request("OPTIONS").c_str()),
              static_cast<int>(request("OPTIONS").size()));
    ASSERT_TRUE(pumpUntil([&] { return recorder.count(SIP_TCP_MESSAGE, true) == 1; }));

    tcpConnRelease(second);
    // The last release frees the connection and resets the entry's key to address 0xffffffff and
    // port 0.
    EXPECT_EQ(second->conn, nullptr);
    EXPECT_EQ(second->refCount, 0);
    EXPECT_EQ(second->addr, 0xffffffffu);
    EXPECT_EQ(second->port, 0);
    // Our accepted end sees the close.
    ASSERT_TRUE(pumpUntil([&] { return recorder.count(SIP_TCP_SERVER_CLOSED, true) == 1; }));
    tcpConnRelease(second); // never below 0
    EXPECT_EQ(second->refCount, 0);
}

TEST_F(TcpConnTableTest, OutgoingConnectionReusesAnAcceptedOne) {
    SipTCP* out = sipTCPNew();
    ASSERT_EQ(sipTCPConnect(out, "127.0.0.1", static_cast<uint16_t>(port_)), 0);
    ASSERT_TRUE(pumpUntil([&] { return acceptedCount() == 1; }));
    SipTCP* accepted = lastAccepted();
    // Incoming entries are keyed by the peer's address and the accepted connection's remote port,
    // which is why the outgoing lookup below with that port finds the same entry, bringing
    // refCount to 3.
    TcpConn* in = tcpConnGetIncoming(accepted, loopback(), sipTCPGetRport(accepted));
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->incoming, 1);
    EXPECT_EQ(tcpConnGetIncoming(accepted, loopback(), sipTCPGetRport(accepted)), in);
    EXPECT_EQ(tcpConnGetOutgoing(loopback(), sipTCPGetRport(accepted)), in);
    EXPECT_EQ(in->refCount, 3);

    // Releasing an accepted connection's entry leaves the connection open.
    for (int i = 0; i < 3; ++i)
        tcpConnRelease(in);
    // The entry drops the connection after three releases, yet the accepted connection stays open
    // and still sends.
    EXPECT_EQ(in->conn, nullptr);
    EXPECT_EQ(sipTCPSendTxt(accepted, request("OPTIONS").c_str()),
              static_cast<int>(request("OPTIONS").size()));
    sipTCPFree(out);
}

// The recorder's close handler calls tcpConnClosed on each report; the first detaches the
// connection from the entry, which keeps refCount 1.
TEST_F(TcpConnTableTest, PeerCloseDetachesAnAcceptedEntryThenFreesOnTheSecondReport) {
    int client = rawConnect(port_);
    ASSERT_TRUE(pumpUntil([&] { return acceptedCount() == 1; }));
    SipTCP* accepted = lastAccepted();
    TcpConn* in = tcpConnGetIncoming(accepted, loopback(), sipTCPGetRport(accepted));
    close(client);
    // First report: detached from the entry, which keeps its count; second report: freed.
    ASSERT_TRUE(pumpUntil([&] { return recorder.count(SIP_TCP_SERVER_CLOSED, true) == 2; }));
    EXPECT_EQ(in->conn, nullptr);
    EXPECT_EQ(in->refCount, 1);
    EXPECT_EQ(tcpConnClosed(accepted), 0);
    tcpConnRelease(in);
    EXPECT_EQ(in->refCount, 0);
}

TEST_F(TcpConnTableTest, PeerCloseFreesAnOutgoingEntrysConnection) {
    // Freeing the accepted end makes this outgoing connection report SIP_TCP_CLIENT_CLOSED, which
    // detaches it while the entry keeps its single reference.
    TcpConn* out = tcpConnGetOutgoing(loopback(), static_cast<uint16_t>(port_));
    ASSERT_TRUE(pumpUntil([&] { return acceptedCount() == 1; }));
    sipTCPFree(lastAccepted());
    ASSERT_TRUE(pumpUntil([&] { return recorder.count(SIP_TCP_CLIENT_CLOSED, true) == 1; }));
    EXPECT_EQ(out->conn, nullptr);
    EXPECT_EQ(out->refCount, 1);
    // A new user gets a new connection in another entry.
    TcpConn* again = tcpConnGetOutgoing(loopback(), static_cast<uint16_t>(port_));
    EXPECT_NE(again, out);
    EXPECT_NE(again->conn, nullptr);
    tcpConnRelease(out);
    tcpConnRelease(again);
}

TEST_F(TcpConnTableTest, FailedConnectLeavesAnEntryWithoutConnection) {
    const uint16_t closedPort = static_cast<uint16_t>(peers::freePort());
    // Nothing listens on a free port, so the connect fails yet the entry is still taken with
    // refCount 1 and a null conn.
    TcpConn* failed = tcpConnGetOutgoing(loopback(), closedPort);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->conn, nullptr);
    EXPECT_EQ(failed->refCount, 1);
    tcpConnRelease(failed);
    EXPECT_EQ(failed->refCount, 0);
}

TEST_F(TcpConnTableTest, FullTableRefusesBothKinds) {
    // The SipTCP objects are only distinct keys for incoming entries; the extra one is for the
    // refused call.
    std::vector<SipTCP> fakes(TCP_CONN_TABLE_SIZE + 1);
    std::vector<TcpConn*> taken;
    for (int i = 0; i < TCP_CONN_TABLE_SIZE; ++i) {
        // Ports 1 to TCP_CONN_TABLE_SIZE make every key distinct, so each call fills a new slot.
        taken.push_back(tcpConnGetIncoming(&fakes[i], loopback(), static_cast<uint16_t>(i + 1)));
        ASSERT_NE(taken.back(), nullptr);
    }
    EXPECT_EQ(tcpConnGetIncoming(&fakes.back(), loopback(), 9), nullptr);
    // A full table refuses an outgoing entry before connecting, so no accept follows.
    EXPECT_EQ(tcpConnGetOutgoing(loopback(), static_cast<uint16_t>(port_)), nullptr);
    EXPECT_FALSE(pumpUntil([&] { return acceptedCount() > 0; }, std::chrono::milliseconds(100)));
    for (TcpConn* entry : taken)
        tcpConnRelease(entry); // accepted kind: nothing is freed
}

} // namespace
} // namespace transport_test
