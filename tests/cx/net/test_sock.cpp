/*
 * Exercises the socket wrapper over loopback: TCP connect, accept and exchange; receive time-outs
 * and end of stream; a send to a closed peer; kind checks; logged construction failures; a refused
 * connect; and UDP sender recording. The CxSockTcp fixture binds a server to port 0 so the system
 * picks a free port, reads the port back with boundPort, connects a client and accepts it. Every
 * TCP test therefore starts with a connected pair. A test that frees a socket early sets its
 * member to null, which cxSockFree in TearDown refuses with -1.
 */
#include "cx/cx_sock.h"
#include "net_test_support.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using net_test::boundPort;
using net_test::LogCapture;
using net_test::loopbackUdp;

class CxSockTcp : public testing::Test {
  protected:
    void SetUp() override {
        cxSockLibInit();
        // Port 0 lets the system choose, and boundPort reads the chosen port back.
        CxSockAddr* here = cxSockAddrNew("127.0.0.1", 0);
        server = cxSockNew(CX_SOCK_SERVER, here);
        cxSockAddrFree(here);
        ASSERT_NE(server, nullptr);
        serverAddr = cxSockAddrNew("127.0.0.1", boundPort(server));
        client = cxSockNew(CX_SOCK_CLIENT, nullptr);
        ASSERT_NE(client, nullptr);
        // The connection completes against the listening socket before accept is called, so a
        // single thread can do both.
        ASSERT_EQ(cxSockConnect(client, serverAddr), 0);
        accepted = cxSockAccept(server);
        ASSERT_NE(accepted, nullptr);
    }
    void TearDown() override {
        cxSockFree(accepted);
        cxSockFree(client);
        cxSockFree(server);
        cxSockAddrFree(serverAddr);
        cxSockLibClean();
    }
    CxSock* server = nullptr;
    CxSock* client = nullptr;
    CxSock* accepted = nullptr;
    CxSockAddr* serverAddr = nullptr;
};

TEST_F(CxSockTcp, ConnectAcceptAndExchange) {
    EXPECT_EQ(accepted->kind, CX_SOCK_ACCEPTED);
    // The accepted side's remote address is the client's own address and port.
    EXPECT_STREQ(cxSockAddrGetAddr(cxSockGetRaddr(accepted)), "127.0.0.1");
    EXPECT_EQ(cxSockAddrGetPort(cxSockGetRaddr(accepted)), boundPort(client));
    EXPECT_EQ(cxSockAddrGetPort(cxSockGetRaddr(client)), cxSockAddrGetPort(serverAddr));

    const std::string big(200000, 'z'); // more than one socket buffer: the send loops
    // The reader runs in parallel because a 200000-byte send would stall once the socket buffers
    // fill if nobody drained them.
    std::thread reader([&] {
        std::string got(big.size(), '\0');
        // A time-out of -1 waits with no limit, and the call returns only after all bytes arrived,
        // so it must loop over partial reads.
        EXPECT_EQ(cxSockRecv(accepted, got.data(), static_cast<int>(got.size()), -1),
                  static_cast<int>(big.size()));
        EXPECT_EQ(got, big);
    });
    EXPECT_EQ(cxSockSend(client, big.data(), static_cast<int>(big.size())), static_cast<int>(big.size()));
    reader.join();

    EXPECT_EQ(cxSockSend(accepted, "pong", 4), 4);
    char back[4];
    EXPECT_EQ(cxSockRecv(client, back, 4, 1000), 4);
    EXPECT_EQ(std::string(back, 4), "pong");
}

TEST_F(CxSockTcp, ReceiveTimesOutOrEndsWhenThePeerCloses) {
    char buffer[16];
    // -2 means the time-out expired: nothing was sent within 100 ms.
    EXPECT_EQ(cxSockRecv(accepted, buffer, 1, 100), -2);
    // Bytes read before the time-out are not counted.
    ASSERT_EQ(cxSockSend(client, "a", 1), 1);
    EXPECT_EQ(cxSockRecv(accepted, buffer, 2, 100), -2);

    ASSERT_EQ(cxSockSend(client, "abc", 3), 3);
    // Closing the client ends the stream. The 3 bytes sent before the close are still delivered,
    // and the next read returns 0.
    cxSockFree(client);
    client = nullptr;
    EXPECT_EQ(cxSockRecv(accepted, buffer, sizeof buffer, 1000), 3);
    EXPECT_EQ(cxSockRecv(accepted, buffer, 1, 100), 0);
}

TEST_F(CxSockTcp, SendToAClosedPeerFailsWithoutEndingTheProcess) {
    // Closing the accepted end leaves the client writing to a closed peer.
    cxSockFree(accepted);
    accepted = nullptr;
    int result = 0;
    // Early sends may still succeed into the buffer until the peer's reset arrives. Up to 100
    // attempts give it time, and the process surviving to the check shows a broken pipe does not
    // end it.
    for (int i = 0; i < 100 && result >= 0; ++i)
        result = cxSockSend(client, "data", 4);
    EXPECT_EQ(result, -1);
}

TEST(CxSock, OperationsRefuseTheWrongKind) {
    cxSockLibInit();
    CxSock* udp = loopbackUdp();
    CxSock* client = cxSockNew(CX_SOCK_CLIENT, nullptr);
    CxSock* pending = cxSockNew(CX_SOCK_ACCEPTED, nullptr); // no handle yet
    CxSockAddr* to = cxSockAddrNew("127.0.0.1", 9);
    char buffer[4];
    // Stream calls are refused on UDP and on an accepted socket with no handle. Datagram calls are
    // refused on a TCP client, connect on UDP and accept on a client, each with -1 or null.
    EXPECT_EQ(cxSockSend(udp, "x", 1), -1);
    EXPECT_EQ(cxSockSend(pending, "x", 1), -1);
    EXPECT_EQ(cxSockRecv(udp, buffer, 1, 0), -1);
    EXPECT_EQ(cxSockSendTo(client, "x", 1, to), -1);
    EXPECT_EQ(cxSockRecvFrom(client, buffer, sizeof buffer), -1);
    EXPECT_EQ(cxSockConnect(udp, to), -1);
    EXPECT_EQ(cxSockAccept(client), nullptr);
    // Kind values 0 and 5 are refused.
    EXPECT_EQ(cxSockNew(0, nullptr), nullptr);
    EXPECT_EQ(cxSockNew(5, nullptr), nullptr);
    EXPECT_EQ(cxSockFree(nullptr), -1);
    cxSockAddrFree(to);
    cxSockFree(pending);
    cxSockFree(client);
    cxSockFree(udp);
    cxSockLibClean();
}

TEST(CxSock, FailedConstructionsAreLogged) {
    LogCapture log(1);
    cxSockLibInit();
    // A server socket needs a local address to bind to.
    EXPECT_EQ(cxSockNew(CX_SOCK_SERVER, nullptr), nullptr);
    EXPECT_TRUE(log.has("<cxSockNew>: CX_SOCK_SERVER needs $laddr.\n"));

    CxSock* first = loopbackUdp();
    // The port is already bound by first, so binding a second UDP socket to it fails and is
    // logged.
    CxSockAddr* taken = cxSockAddrNew("127.0.0.1", boundPort(first));
    EXPECT_EQ(cxSockNew(CX_SOCK_UDP, taken), nullptr);
    EXPECT_TRUE(log.has("<cxSockNew>: bind() error.\n"));
    cxSockAddrFree(taken);
    cxSockFree(first);
    cxSockLibClean();
}

TEST(CxSock, ConnectToAClosedPortFails) {
    cxSockLibInit();
    CxSock* probe = loopbackUdp(); // a port nobody listens on for TCP
    CxSockAddr* nobody = cxSockAddrNew("127.0.0.1", boundPort(probe));
    CxSock* client = cxSockNew(CX_SOCK_CLIENT, nullptr);
    EXPECT_EQ(cxSockConnect(client, nobody), -1);
    // A failed connect leaves no remote address set.
    EXPECT_EQ(cxSockGetRaddr(client), nullptr);
    cxSockFree(client);
    cxSockAddrFree(nobody);
    cxSockFree(probe);
    cxSockLibClean();
}

TEST(CxSock, DatagramsRecordTheirSender) {
    cxSockLibInit();
    CxSock* a = loopbackUdp();
    CxSock* b = loopbackUdp();
    CxSockAddr* toB = cxSockAddrNew("127.0.0.1", boundPort(b));
    EXPECT_EQ(cxSockSendTo(a, "hello", 5, toB), 5);
    char buffer[32];
    // RecvFrom stores the sender's address as the socket's remote address, which cxSockGetRaddr
    // reads back.
    EXPECT_EQ(cxSockRecvFrom(b, buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_STREQ(cxSockAddrGetAddr(cxSockGetRaddr(b)), "127.0.0.1");
    EXPECT_EQ(cxSockAddrGetPort(cxSockGetRaddr(b)), boundPort(a));
    cxSockAddrFree(toB);
    cxSockFree(a);
    cxSockFree(b);
    cxSockLibClean();
}

} // namespace
