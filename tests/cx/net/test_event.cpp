/*
 * Tests the CxEvent dispatcher with loopback UDP sockets. Each test gets a fresh dispatcher,
 * stored in g_dispatcher so callbacks can change its table while dispatch runs. Callbacks log what
 * they saw into g_seen, and recordAndChangeTable also unregisters or registers sockets named in
 * globals. The tests cover argument checks, slot reuse, maxIndex and maxHandle, the CX_EVENT_SLOTS
 * limit, dispatch return counts and callback order, the stack lock around callbacks, and wake-ups.
 */
#include "cx/cx_event.h"
#include "net_test_support.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using net_test::loopbackUdp;
using net_test::poke;

// What the callbacks saw, in order, and what they are asked to do.
struct Seen {
    CxSock* sock;
    int events;
    void* userData;
};
// Callbacks get only the socket, events, a reserved value and userData, so they share state with
// the tests through these globals, which SetUp and TearDown reset.
std::vector<Seen> g_seen;
CxEvent* g_dispatcher = nullptr;
CxSock* g_toUnregister = nullptr;
CxSock* g_toRegister = nullptr;
CxMutex* g_stackLock = nullptr;
// -1 marks that no callback has recorded the hold count yet.
int g_stackHolds = -1;

int record(CxSock* sock, int events, int reserved, void* userData) {
    EXPECT_EQ(reserved, 0);
    g_seen.push_back({sock, events, userData});
    // Takes the lock's hold count from inside the callback, to show whether dispatch held it.
    if (g_stackLock) g_stackHolds = g_stackLock->holds.load();
    return 0;
}

int recordAndChangeTable(CxSock* sock, int events, int reserved, void* userData) {
    record(sock, events, reserved, userData);
    if (g_toUnregister) cxEventUnregister(g_dispatcher, g_toUnregister);
    if (g_toRegister) cxEventRegister(g_dispatcher, g_toRegister, CX_EVENT_READ, record, nullptr);
    return 0;
}

int other(CxSock*, int, int, void*) {
    return 0;
}

class CxEventTest : public testing::Test {
  protected:
    void SetUp() override {
        cxSockLibInit();
        d = cxEventNew();
        ASSERT_NE(d, nullptr);
        g_dispatcher = d;
        g_seen.clear();
    }
    void TearDown() override {
        // The dispatcher is freed before the sockets it may still list.
        cxEventFree(d);
        for (CxSock* s : socks)
            cxSockFree(s);
        cxSockLibClean();
        g_toUnregister = g_toRegister = nullptr;
        g_stackLock = nullptr;
    }
    CxSock* udp() {
        socks.push_back(loopbackUdp());
        return socks.back();
    }
    CxEvent* d = nullptr;
    std::vector<CxSock*> socks;
};

TEST_F(CxEventTest, NothingReadyTimesOutWithoutCallbacks) {
    ASSERT_EQ(cxEventRegister(d, udp(), CX_EVENT_READ, record, nullptr), 0);
    EXPECT_EQ(cxEventDispatch(d, 20), 0);
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(CxEventTest, RegistrationIsCheckedAndReusesSlots) {
    CxSock* a = udp();
    CxSock* b = udp();
    CxSock* c = udp();
    // A CxSock that cxSockNew never opened must be refused.
    CxSock none;
    EXPECT_EQ(cxEventRegister(nullptr, a, CX_EVENT_READ, record, nullptr), -1);
    EXPECT_EQ(cxEventRegister(d, nullptr, CX_EVENT_READ, record, nullptr), -1);
    EXPECT_EQ(cxEventRegister(d, a, 0, record, nullptr), -1);
    EXPECT_EQ(cxEventRegister(d, a, CX_EVENT_READ, nullptr, nullptr), -1);
    EXPECT_EQ(cxEventRegister(d, &none, CX_EVENT_READ, record, nullptr), -1);

    int tag = 0;
    ASSERT_EQ(cxEventRegister(d, a, CX_EVENT_READ, record, nullptr), 0);
    ASSERT_EQ(cxEventRegister(d, b, CX_EVENT_READ, record, nullptr), 0);
    ASSERT_EQ(cxEventRegister(d, c, CX_EVENT_READ, record, nullptr), 0);
    // The same handle again: its slot is reused, mask, callback and userData replaced.
    ASSERT_EQ(cxEventRegister(d, a, CX_EVENT_WRITE, other, &tag), 0);
    // Re-registering a changed its slot in place, so three sockets still fill slots 0 to 2.
    EXPECT_EQ(d->maxIndex, 2);
    EXPECT_EQ(d->slots[0].mask, CX_EVENT_WRITE);
    EXPECT_EQ(d->slots[0].callback, other);
    EXPECT_EQ(d->slots[0].userData, &tag);
    // A freed slot below maxIndex is taken first.
    ASSERT_EQ(cxEventUnregister(d, b), 0);
    CxSock* e = udp();
    ASSERT_EQ(cxEventRegister(d, e, CX_EVENT_READ, record, nullptr), 0);
    EXPECT_EQ(d->slots[1].sock, e);
    // maxHandle follows the largest descriptor still registered: after b leaves, the largest of a,
    // c and e.
    EXPECT_EQ(d->maxHandle, std::max({a->fd, c->fd, e->fd}));
}

TEST_F(CxEventTest, UnregisteringTheLastSocketEmptiesTheTable) {
    CxSock* a = udp();
    ASSERT_EQ(cxEventRegister(d, a, CX_EVENT_READ, record, nullptr), 0);
    EXPECT_EQ(cxEventUnregister(d, a), 0);
    // -1 in both fields marks an empty table.
    EXPECT_EQ(d->maxIndex, -1);
    EXPECT_EQ(d->maxHandle, -1);
    EXPECT_EQ(cxEventUnregister(d, a), -1);
    EXPECT_EQ(cxEventUnregister(nullptr, a), -1);
}

TEST_F(CxEventTest, TableHoldsSixtyFourSockets) {
    for (int i = 0; i < CX_EVENT_SLOTS; ++i)
        ASSERT_EQ(cxEventRegister(d, udp(), CX_EVENT_READ, record, nullptr), 0);
    // One socket past CX_EVENT_SLOTS is refused.
    EXPECT_EQ(cxEventRegister(d, udp(), CX_EVENT_READ, record, nullptr), -1);
    // A registered socket still changes its own slot.
    EXPECT_EQ(cxEventRegister(d, socks[5], CX_EVENT_WRITE, record, nullptr), 0);
}

TEST_F(CxEventTest, EachSocketGetsOnlyItsOwnReadyEvents) {
    CxSock* reading = udp();
    CxSock* writing = udp();
    poke(reading);
    int tagR = 1, tagW = 2;
    ASSERT_EQ(cxEventRegister(d, reading, CX_EVENT_READ, record, &tagR), 0);
    ASSERT_EQ(cxEventRegister(d, writing, CX_EVENT_WRITE, record, &tagW), 0);
    // A fresh UDP socket is writable at once and the poked one is readable, so 2 sockets are
    // ready. Callbacks run in slot order, each seeing only its own mask.
    EXPECT_EQ(cxEventDispatch(d, 1000), 2);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].sock, reading);
    EXPECT_EQ(g_seen[0].events, CX_EVENT_READ);
    EXPECT_EQ(g_seen[0].userData, &tagR);
    EXPECT_EQ(g_seen[1].sock, writing);
    EXPECT_EQ(g_seen[1].events, CX_EVENT_WRITE);
    EXPECT_EQ(g_seen[1].userData, &tagW);
}

TEST_F(CxEventTest, CallbacksSeeTheTableAsItChanges) {
    CxSock* first = udp();
    CxSock* second = udp();
    CxSock* late = udp();
    poke(first);
    poke(second);
    poke(late);
    ASSERT_EQ(cxEventRegister(d, first, CX_EVENT_READ, recordAndChangeTable, nullptr), 0);
    ASSERT_EQ(cxEventRegister(d, second, CX_EVENT_READ, record, nullptr), 0);
    // The first callback unregisters the second and registers a ready socket into the freed slot: the
    // second is not called, the new one waits for the next wait (it was not waited on).
    g_toUnregister = second;
    g_toRegister = late;
    // Returns 2, the sockets ready from the wait (first and second), although only one callback
    // ran, because second was unregistered first and late was not waited on.
    EXPECT_EQ(cxEventDispatch(d, 1000), 2);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].sock, first);

    g_toUnregister = g_toRegister = nullptr;
    g_seen.clear();
    // first's datagram was never read, so it is ready again, together with late in the slot freed
    // by second.
    EXPECT_EQ(cxEventDispatch(d, 1000), 2); // first (still unread) and late
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].sock, first);
    EXPECT_EQ(g_seen[1].sock, late);
}

TEST_F(CxEventTest, CallbackThatUnregistersItselfIsCalledOnce) {
    CxSock* a = udp();
    poke(a);
    g_toUnregister = a;
    ASSERT_EQ(cxEventRegister(d, a, CX_EVENT_READ, recordAndChangeTable, nullptr), 0);
    EXPECT_EQ(cxEventDispatch(d, 1000), 1);
    // The socket stays readable, but after unregistering itself it is no longer watched, so a 20
    // ms wait finds nothing.
    EXPECT_EQ(cxEventDispatch(d, 20), 0);
    EXPECT_EQ(g_seen.size(), 1u);
}

TEST_F(CxEventTest, CallbacksRunUnderTheStackLock) {
    g_stackLock = cxMutexNew(CX_MUTEX_LOCAL, 0);
    cxEventSetLock(d, g_stackLock);
    CxSock* a = udp();
    poke(a);
    ASSERT_EQ(cxEventRegister(d, a, CX_EVENT_READ, record, nullptr), 0);
    EXPECT_EQ(cxEventDispatch(d, 1000), 1);
    // The lock was held once during the callback and released after dispatch returned.
    EXPECT_EQ(g_stackHolds, 1);
    EXPECT_EQ(g_stackLock->holds.load(), 0);
    cxMutexFree(g_stackLock);
}

TEST_F(CxEventTest, WakeEndsTheNextWait) {
    // A wake given before dispatch is kept, so even a wait with no timeout returns 0 at once.
    ASSERT_EQ(cxEventWake(d), 0);
    EXPECT_EQ(cxEventDispatch(d, -1), 0);
    EXPECT_EQ(cxEventWake(nullptr), -1);
}

} // namespace
