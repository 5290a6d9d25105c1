/*
 * Runs the user-agent library for one test. SetUp initialises it on a free port with a trace file
 * of the test's own and starts a thread that loops on uaEvtDispatch until TearDown clears
 * g_running. The library hands each posted message to onEvent, which copies it into the shared
 * g_events under g_mutex and wakes g_changed; waitFor, waitState, states and events read that
 * list. Commands run under the transaction stack's lock through command. Managers made by
 * makeManager are kept in managers_ so that freeManagers or TearDown can free them.
 */
#include "peers/ua_register_fixture.h"

#include "cx/cx_log.h"
#include "peers/peer_helper.h"
#include "transaction/sip_tx_lib.h"
#include "ua/ua_cfg.h"
#include "ua/ua_dlg.h"
#include "ua/ua_lib.h"
#include "ua/ua_msg.h"
#include "ua/ua_user.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace uatest {
namespace {

// Written by onEvent on the dispatch thread and read by the test thread, so every access holds
// g_mutex. These are process-wide because onEvent is static and gets no fixture pointer.
std::mutex g_mutex;
std::condition_variable g_changed;
std::vector<Event> g_events;
std::atomic<bool> g_running{false};

} // namespace

// Every field is read from msg before the lock is taken, so g_mutex covers only the append and the
// wake-up.
void UaPeerTest::onEvent(int kind, UaMsg* msg) {
    Event e;
    e.kind = kind;
    e.dlg = uaMsgGetDlg(msg);
    e.mgr = uaDlgGetMgr(e.dlg);
    e.state = uaMsgGetCallState(msg);
    e.cseq = uaMsgGetCmdSeq(msg);
    if (const char* callId = uaMsgGetCallID(msg)) e.callId = callId;
    char buffer[2048];
    // length goes in as the buffer size and comes back as the text's length. Contacts are kept
    // only when the call succeeds and the text is shorter than the buffer; a result that fills all
    // 2048 bytes is dropped.
    int length = sizeof buffer;
    if (uaMsgGetRspContactAddr(msg, buffer, &length) == 0 && length < static_cast<int>(sizeof buffer))
        e.contacts.assign(buffer, static_cast<size_t>(length));
    std::lock_guard<std::mutex> hold(g_mutex);
    g_events.push_back(e);
    g_changed.notify_all();
}

void UaPeerTest::SetUp() {
    // The event list is global, so events from an earlier test would otherwise satisfy this test's
    // waits.
    clearEvents();
    port_ = peers::freePort();
    SipTransportCfg cfg{};
    cfg.port = static_cast<uint16_t>(port_);
    std::strcpy(cfg.localAddr, peers::kLocalHost);
    // The whole trace, message dumps included, goes to a file of the test's own.
    logDir_ = std::make_unique<peers::TempDir>();
    std::string log = (logDir_->path() / "ua.log").string();
    // logFile is a fixed char array, so the path must be strictly shorter to leave room for the
    // terminator.
    ASSERT_LT(log.size(), sizeof cfg.logFile);
    std::strcpy(cfg.logFile, log.c_str());
    cfg.logSinks = CX_LOG_FILE;
    cfg.logLevel = 2;
    ASSERT_EQ(uaLibInit(&UaPeerTest::onEvent, cfg), 0);
    // Set before the thread starts so that its loop does not exit at once.
    g_running = true;
    dispatcher_ = std::thread([] {
        while (g_running)
            uaEvtDispatch(50);
    });
}

void UaPeerTest::TearDown() {
    // The dispatcher is stopped and joined first, so uaEvtDispatch is no longer running while the
    // managers are freed and the library is cleaned.
    g_running = false;
    if (dispatcher_.joinable()) dispatcher_.join();
    for (UaMgr* mgr : managers_)
        uaMgrFree(mgr);
    managers_.clear();
    uaLibClean();
}

std::string UaPeerTest::traceLog() const {
    std::ifstream in(logDir_->path() / "ua.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

UaMgr* UaPeerTest::makeManager(const UserSetup& setup, int registrarPort, int proxyPort, bool proxyTcp) {
    UaMgr* mgr = nullptr;
    command([&] {
        UaUser* user = uaUserNew();
        uaUserSetName(user, setup.name.c_str());
        uaUserSetPasswd(user, setup.password.c_str());
        // With an empty realm, no realm is set on the user.
        if (!setup.realm.empty()) uaUserSetRealm(user, setup.realm.c_str());
        uaUserSetLocalAddr(user, peers::kLocalHost);
        uaUserSetLocalHost(user, "localhost");
        uaUserSetExpires(user, setup.expires);
        UaCfg* cfg = uaCfgNew();
        uaCfgSetRegistrar(cfg, peers::kLocalHost);
        uaCfgSetRegistrarPort(cfg, registrarPort);
        uaCfgSetListenPort(cfg, port_);
        // A proxyPort of 0 means no outbound proxy; otherwise proxyTcp chooses the transport
        // value, 1 or 2.
        if (proxyPort) {
            uaCfgSetProxy(cfg, 1);
            uaCfgSetProxyAddr(cfg, peers::kLocalHost);
            uaCfgSetProxyPort(cfg, proxyPort);
            uaCfgSetProxyTXP(cfg, proxyTcp ? 1 : 2);
        }
        mgr = uaMgrNew();
        uaMgrSetUser(mgr, user);
        uaMgrSetCfg(mgr, cfg);
        return 0;
    });
    // Only non-null managers are tracked for freeing.
    if (mgr) managers_.push_back(mgr);
    return mgr;
}

int UaPeerTest::command(const std::function<int()>& f) {
    // f runs between lock and unlock with no guard object, so an exception thrown by f would leave
    // the stack lock held.
    CxMutex* lock = sipTxStackLock();
    cxMutexLock(lock);
    int result = f();
    cxMutexUnlock(lock);
    return result;
}

bool UaPeerTest::waitFor(const std::function<bool(const std::vector<Event>&)>& pred,
                         std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> hold(g_mutex);
    // The predicate is checked first and again after each wake-up with g_mutex held. It therefore
    // sees a consistent g_events, and an event posted before the wait began is not missed.
    return g_changed.wait_for(hold, limit, [&] { return pred(g_events); });
}

Event UaPeerTest::waitState(UaMgr* mgr, int state, int count, std::chrono::milliseconds limit) {
    Event found;
    waitFor(
        [&](const std::vector<Event>& events) {
            // Counts this manager's events in the given state, in order. For example, count 2 with
            // REGISTERED returns the second such event, which is how the register tests wait for a
            // refresh.
            int seen = 0;
            for (const Event& e : events) {
                if (e.mgr == mgr && e.state == state && ++seen == count) {
                    found = e;
                    return true;
                }
            }
            return false;
        },
        limit);
    // On timeout found keeps its defaults, dlg null and state -1, which callers compare against
    // the state they wanted.
    return found;
}

std::vector<int> UaPeerTest::states(UaMgr* mgr) {
    std::vector<int> out;
    // Filters a copy taken by events(), so g_mutex is not held while the loop runs.
    for (const Event& e : events())
        if (e.mgr == mgr) out.push_back(e.state);
    return out;
}

std::vector<Event> UaPeerTest::events() {
    std::lock_guard<std::mutex> hold(g_mutex);
    return g_events;
}

void UaPeerTest::freeManagers() {
    // Freed under the stack lock because the dispatcher is still running here, unlike in TearDown.
    command([this] {
        for (UaMgr* mgr : managers_)
            uaMgrFree(mgr);
        return 0;
    });
    managers_.clear();
}

bool UaPeerTest::waitUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    // cond runs inside command so it can read library state such as sipTxCount. That state is
    // polled every 5 ms and not waited on through g_changed.
    while (!command([&] { return cond() ? 1 : 0; })) {
        // The deadline is checked only after a failed check, so cond is always tried at least
        // once.
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void UaPeerTest::clearEvents() {
    std::lock_guard<std::mutex> hold(g_mutex);
    g_events.clear();
}

} // namespace uatest
