/*
 * Checks CxSockAddr: construction from a null host, dotted quads and a name; refusal of an
 * unresolvable host; and the pool that recycles freed records. Freed records go to a pool counted
 * by cxSockAddrPoolCount and are handed out again by the next cxSockAddrNew. cxSockLibClean
 * empties the pool only when it balances the earlier cxSockLibInit calls.
 */
#include "cx/cx_sock.h"
#include "net_test_support.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using net_test::LogCapture;

struct AddrCase {
    const char* host;
    uint16_t port;
    const char* text;
};

TEST(CxSockAddr, MadeFromWildcardDottedAndName) {
    const AddrCase cases[] = {
        {nullptr, 0, "0.0.0.0"},
        {"127.0.0.1", 5060, "127.0.0.1"},
        {"10.20.30.40", 65535, "10.20.30.40"},
        {"localhost", 80, "127.0.0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host ? c.host : "(null)");
        CxSockAddr* a = cxSockAddrNew(c.host, c.port);
        ASSERT_NE(a, nullptr);
        EXPECT_STREQ(cxSockAddrGetAddr(a), c.text);
        EXPECT_EQ(cxSockAddrGetPort(a), c.port);
        EXPECT_EQ(a->sockaddr.sin_family, AF_INET);
        // The stored port is in network byte order.
        EXPECT_EQ(a->sockaddr.sin_port, htons(c.port));
        char back[32] = "";
        // The raw address is turned back into text independently, so the stored string is checked
        // against it.
        inet_ntop(AF_INET, &a->sockaddr.sin_addr, back, sizeof back);
        EXPECT_STREQ(back, c.text);
        cxSockAddrFree(a);
    }
}

TEST(CxSockAddr, UnresolvableHostIsRefusedAndLogged) {
    LogCapture log(1);
    cxSockLibInit();
    // A label longer than 63 characters fails before any query leaves the machine.
    const std::string host = std::string(70, 'a') + ".test";
    // The count is taken before the failing call, so the check holds whatever earlier tests left
    // pooled.
    int pooled = cxSockAddrPoolCount();
    EXPECT_EQ(cxSockAddrNew(host.c_str(), 5060), nullptr);
    EXPECT_TRUE(log.has("<cxSockAddrNew>: Invalid addr."));
    EXPECT_EQ(cxSockAddrPoolCount(), pooled + 1); // the record went back to the pool
    cxSockLibClean();
}

TEST(CxSockAddr, PoolRecyclesAndRefusesDoubleRelease) {
    cxSockLibInit();
    CxSockAddr* a = cxSockAddrNew("127.0.0.1", 1000);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cxSockAddrFree(a), 0);
    // The second free of the same record is refused, and the pool count stays 1.
    EXPECT_EQ(cxSockAddrFree(a), -1);
    EXPECT_EQ(cxSockAddrPoolCount(), 1);
    EXPECT_EQ(cxSockAddrFree(nullptr), -1);

    CxSockAddr* again = cxSockAddrNew("127.0.0.2", 2000);
    // The only pooled record is reused, so the pointer equals a and the pool is empty again.
    EXPECT_EQ(again, a); // handed out again, refilled
    EXPECT_EQ(cxSockAddrPoolCount(), 0);
    EXPECT_STREQ(cxSockAddrGetAddr(again), "127.0.0.2");
    EXPECT_EQ(cxSockAddrGetPort(again), 2000);

    CxSockAddr* copy = cxSockAddrDup(again);
    ASSERT_NE(copy, nullptr);
    // Dup gives a distinct record with equal address and port.
    EXPECT_NE(copy, again);
    EXPECT_STREQ(cxSockAddrGetAddr(copy), "127.0.0.2");
    EXPECT_EQ(cxSockAddrGetPort(copy), 2000);
    EXPECT_EQ(copy->sockaddr.sin_addr.s_addr, again->sockaddr.sin_addr.s_addr);
    EXPECT_EQ(cxSockAddrDup(nullptr), nullptr);
    EXPECT_EQ(cxSockAddrGetAddr(nullptr), nullptr);
    EXPECT_EQ(cxSockAddrGetPort(nullptr), 0);
    cxSockAddrFree(copy);
    cxSockAddrFree(again);
    cxSockLibClean();
}

TEST(CxSockLib, LastCleanEmptiesThePool) {
    cxSockLibInit();
    // Started twice, so the library stays up until the second clean.
    cxSockLibInit();
    CxSockAddr* a = cxSockAddrNew("127.0.0.1", 1);
    CxSockAddr* b = cxSockAddrNew(nullptr, 2);
    cxSockAddrFree(a);
    cxSockAddrFree(b);
    ASSERT_EQ(cxSockAddrPoolCount(), 2);
    EXPECT_EQ(cxSockLibClean(), 0);
    EXPECT_EQ(cxSockAddrPoolCount(), 2); // still started
    EXPECT_EQ(cxSockLibClean(), 0);
    EXPECT_EQ(cxSockAddrPoolCount(), 0);
    EXPECT_EQ(cxSockLibClean(), 0); // one too many changes nothing
}

} // namespace
