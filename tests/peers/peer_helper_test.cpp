#include "peers/peer_helper.h"
#include "peers/sipp.h"

#include <gtest/gtest.h>
#include <set>

namespace peers {
namespace {

TEST(PeerHelper, PortsAreFreeDistinctAndNever5060) {
    std::set<int> seen;
    for (int i = 0; i < 20; ++i) {
        int port = freePort();
        EXPECT_NE(port, 5060);
        EXPECT_FALSE(udpPortBound(port));
        EXPECT_FALSE(tcpPortListening(port));
        EXPECT_TRUE(seen.insert(port).second);
    }
    int pair = freePortPair();
    EXPECT_EQ(pair % 2, 0);
    EXPECT_FALSE(udpPortBound(pair + 1));
}

TEST(PeerHelper, PeerRunsInAPrivateHomeAndDiesWithItsLifetime) {
    PeerLaunch launch;
    launch.name = "sleeper";
    launch.argv = {"sh", "-c", "echo \"$HOME|$XDG_CONFIG_HOME\"; exec sleep 30"};
    launch.lifetime = std::chrono::seconds(1);
    auto peer = Peer::start(launch);
    ASSERT_NE(peer, nullptr);
    EXPECT_TRUE(peer->waitReady([&] { return !peer->output().empty(); }));
    EXPECT_EQ(peer->output(),
              peer->home().path().string() + "|" + (peer->home().path() / ".config").string() + "\n");
    EXPECT_NE(peer->wait(std::chrono::seconds(10)), -1) << "the lifetime bound did not end the peer";
}

TEST(PeerHelper, StopTakesDownTheWholeGroup) {
    PeerLaunch launch;
    launch.name = "tree";
    launch.argv = {"sh", "-c", "sleep 60 & sleep 60 & echo started; wait"};
    auto peer = Peer::start(launch);
    ASSERT_NE(peer, nullptr);
    ASSERT_TRUE(peer->waitReady([&] { return peer->output() == "started\n"; }));
    peer->stop();
    EXPECT_FALSE(peer->running());
}

// sipp against sipp: the helper's ports, readiness wait and exit status on a real call over UDP and TCP.
TEST(PeerHelper, SippCallsSipp) {
    for (const char* transport : {"u1", "t1"}) {
        SippOptions server;
        server.transport = transport;
        auto uas = Sipp::start(server);
        ASSERT_NE(uas, nullptr) << transport;
        SippOptions client;
        client.scenario = "uac";
        client.remote = uas->address();
        client.transport = transport;
        auto uac = Sipp::start(client);
        ASSERT_NE(uac, nullptr);
        EXPECT_EQ(uac->wait(), 0) << uac->report();
        // Over TCP the client's exit closes the connection while the server still lingers after its
        // last 200, and sipp counts that call as failed; its exit status says nothing about the helper.
        int uasStatus = uas->wait();
        if (std::string(transport) == "u1") {
            EXPECT_EQ(uasStatus, 0) << uas->report();
        }
    }
}

} // namespace
} // namespace peers
