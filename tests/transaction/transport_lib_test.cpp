// Starting and stopping the transport: refusals, the trace log from the configuration, and nothing
// left behind after the stop.
#include "cx/cx_log.h"
#include "cx/cx_timer.h"
#include "peers/peer_helper.h"
#include "transaction/tcp_conn_table.h"
#include "transport_fixture.h"

#include <dirent.h>
#include <fstream>
#include <sstream>

namespace transport_test {
namespace {

// Counts the entries of /proc/self/fd, which include "." and ".." and the descriptor the open
// directory itself holds. Only the difference between two counts is compared, so these fixed
// extras cancel out. If the directory cannot be opened, both counts are 0.
int openDescriptors() {
    int n = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            ++n;
        closedir(dir);
    }
    return n;
}

// The config is value-initialised, so every field other than port and the dotted local address
// stays zero.
SipTransportCfg loopbackCfg(int port) {
    SipTransportCfg cfg{};
    cfg.port = static_cast<uint16_t>(port);
    std::strcpy(cfg.localAddr, "127.0.0.1");
    return cfg;
}

// These handlers ignore every event. They exist so that sipLibInit has non-null callbacks to
// accept.
void noTcp(SipTCP*, int, int, void*) {}
void noUdp(SipUDP*, int, int, void*) {}

TEST(TransportLib, MissingCallbackIsRefusedAndCreatesNothing) {
    const int before = openDescriptors();
    // A null callback on either side refuses the start with -1. The checks that follow show that
    // no event base, listener or descriptor was left behind.
    EXPECT_EQ(sipLibInit(7, noTcp, nullptr, loopbackCfg(peers::freePort())), -1);
    EXPECT_EQ(sipLibInit(7, nullptr, noUdp, loopbackCfg(peers::freePort())), -1);
    EXPECT_EQ(sipLibGetEvent(), nullptr);
    EXPECT_EQ(sipLibGetListener(), nullptr);
    EXPECT_EQ(openDescriptors(), before);
    // With nothing started, dispatching also fails with -1.
    EXPECT_EQ(sipEvtDispatch(0), -1);
}

TEST(TransportLib, ListenerOnlyWhenAskedAndOnTheConfiguredAddress) {
    const int port = peers::freePort();
    // The test expects no TCP listener when the first argument is 3, and one on the configured
    // address when it is 4.
    ASSERT_EQ(sipLibInit(3, noTcp, noUdp, loopbackCfg(port)), 0);
    EXPECT_EQ(sipLibGetListener(), nullptr);
    EXPECT_FALSE(peers::tcpPortListening(port));
    // Any second start while the transport runs is refused, whatever its arguments.
    EXPECT_EQ(sipLibInit(7, noTcp, noUdp, loopbackCfg(port)), -1) << "already running";
    // Stopping here frees the port for the next start on the same number.
    sipLibClean();

    ASSERT_EQ(sipLibInit(4, noTcp, noUdp, loopbackCfg(port)), 0);
    ASSERT_NE(sipLibGetListener(), nullptr);
    EXPECT_STREQ(cxSockAddrGetAddr(sipLibGetListener()->laddr), "127.0.0.1");
    EXPECT_EQ(cxSockAddrGetPort(sipLibGetListener()->laddr), port);
    sipLibClean();
}

TEST(TransportLib, TraceLogAndTimerQueueFollowTheConfiguration) {
    peers::TempDir dir;
    const std::string path = (dir.path() / "trace.txt").string();
    SipTransportCfg cfg = loopbackCfg(peers::freePort());
    cfg.logSinks = CX_LOG_FILE;
    cfg.logLevel = 2;
    // Checked before strcpy, which has no bound and would write past logFile if the temporary path
    // were too long.
    ASSERT_LT(path.size(), sizeof cfg.logFile);
    std::strcpy(cfg.logFile, path.c_str());
    ASSERT_EQ(sipLibInit(7, noTcp, noUdp, cfg), 0);
    // Level 2 is not above the configured logLevel of 2, so it is written and returns a positive
    // count. Level 3 is above it and returns 0, and the file check at the end confirms it was not
    // written.
    EXPECT_GT(cxLogPrintf(2, "<test> level two\n"), 0);
    EXPECT_EQ(cxLogPrintf(3, "<test> level three\n"), 0);
    EXPECT_GT(sipTimerSet(
                  1000, [](void*) { return 0; }, nullptr),
              0);
    sipLibClean();
    // Once stopped, both the log and the timer queue refuse with -1.
    EXPECT_EQ(cxLogPrintf(1, "<test> after the stop\n"), -1);
    EXPECT_EQ(sipTimerSet(
                  1000, [](void*) { return 0; }, nullptr),
              -1);

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("<test> level two"), std::string::npos);
    EXPECT_EQ(text.str().find("level three"), std::string::npos);
}

TEST(TransportLib, LogFieldsWithoutTerminatorAreNotOverread) {
    SipTransportCfg cfg = loopbackCfg(peers::freePort());
    cfg.logSinks = CX_LOG_FILE;
    // Both char arrays are filled with no terminating NUL. The test expects each to be read only
    // up to sizeof - 1 characters.
    std::memset(cfg.logFile, 'x', sizeof cfg.logFile);
    std::memset(cfg.localAddr, '1', sizeof cfg.localAddr);
    peers::TempDir dir;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    ASSERT_EQ(sipLibInit(7, noTcp, noUdp, cfg), 0);
    // Not a dotted address: the listener takes every address.
    ASSERT_NE(sipLibGetListener(), nullptr);
    EXPECT_STREQ(cxSockAddrGetAddr(sipLibGetListener()->laddr), "0.0.0.0");
    sipLibClean();
    // The file name is sizeof logFile - 1 'x' characters. For example, a 64-byte field would give
    // a 63-character name.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / std::string(sizeof cfg.logFile - 1, 'x')));
    ASSERT_EQ(chdir("/"), 0);
}

// An empty subclass that groups the stop tests under their own name and uses TransportTest's
// start, endpoint and pump helpers.
class TransportStop : public TransportTest {};

// Every socket the transport made is closed by the stop: endpoint, listener, accepted and outgoing
// connections, with connections still held by the table.
TEST_F(TransportStop, LeavesNoDescriptorBehind) {
    // Counted before start, so every descriptor the transport opens is part of the difference.
    const int before = openDescriptors();
    start(peers::freePort());
    int client = rawConnect(port_);
    ASSERT_GE(client, 0);
    TcpConn* out = tcpConnGetOutgoing(htonl(INADDR_LOOPBACK), static_cast<uint16_t>(port_));
    ASSERT_NE(out, nullptr);
    ASSERT_NE(out->conn, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return recorder.count(SIP_TCP_ACCEPTED, true) == 2; }));
    // A message over the raw client shows the accepted connection is live when the stop happens.
    ASSERT_TRUE(rawSend(client, request("OPTIONS")));
    ASSERT_TRUE(pumpUntil([&] { return recorder.count(SIP_TCP_MESSAGE, true) == 1; }));

    // The test frees the UDP endpoint itself before the stop and clears the pointer.
    sipUDPFree(endpoint);
    endpoint = nullptr;
    sipLibClean();
    // The client is closed only after the stop, so the final count must equal the count taken
    // before start.
    close(client);
    EXPECT_EQ(openDescriptors(), before);
    // The outgoing entry was never released by the test, yet after the stop slot 0 is expected to
    // hold no connection and a zero reference count.
    EXPECT_EQ(tcpConnAt(0)->conn, nullptr);
    EXPECT_EQ(tcpConnAt(0)->refCount, 0);
}

} // namespace
} // namespace transport_test
