// Calls through the user-agent library against real peers: the library started on a free port of
// 127.0.0.1 with one manager (user alice), an application callback that records every message and
// releases a dialog once it is reported disconnected (as the call manager does), a pump, and a
// teardown that checks every dialog and transaction has been freed.
#pragma once

#include "cx/cx_log.h"
#include "cx/cx_timer.h"
#include "peers/sipp.h"
#include "sdp/sdp_text.h"
#include "transaction/sip_tx_lib.h"
#include "ua/ua_call.h"
#include "ua/ua_cfg.h"
#include "ua/ua_dlg.h"
#include "ua/ua_dlg_tx.h"
#include "ua/ua_lib.h"
#include "ua/ua_lock.h"
#include "ua/ua_mgr.h"
#include "ua/ua_msg.h"
#include "ua/ua_sdp.h"
#include "ua/ua_user.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace ua_peer {

// What the application callback received.
struct Event {
    int kind;
    int state;
    int cseq;
    bool sdp;
    UaDlg* dlg;
};

// Transaction timers run 20 times faster: a 32-second wait lasts 1.6 s.
constexpr double kTimeScale = 0.05;

// A local offer or answer on port 9000 with the payload types given.
inline SdpSess* localSdp(const char* payloads = "0 8 4 18") {
    std::string text = "v=0\r\no=dorvex 2890844526 2890976947 IN IP4 127.0.0.1\r\ns=Session SDP\r\n"
                       "c=IN IP4 127.0.0.1\r\nt=0 0\r\nm=audio 9000 RTP/AVP ";
    return sdpSessNewFromText((text + payloads + "\r\n").c_str());
}

class UaCallTest : public testing::Test {
  protected:
    void SetUp() override {
        current() = this;
        cxTimerSetTimeScale(kTimeScale);
        port_ = peers::freePort();
        SipTransportCfg cfg{};
        cfg.port = static_cast<uint16_t>(port_);
        std::strcpy(cfg.localAddr, peers::kLocalHost);
        // DORVEX_TEST_TRACE=1 writes the stack's trace to standard output.
        if (const char* trace = std::getenv("DORVEX_TEST_TRACE"); trace && *trace == '1') {
            cfg.logSinks = CX_LOG_STDOUT;
            cfg.logLevel = 99;
        }
        ASSERT_EQ(uaLibInit(&UaCallTest::onEvent, cfg), 0);
        mgr_ = newManager("alice");
    }

    void TearDown() override {
        bool freed =
            pumpUntil([this] { return sipTxCount() == 0 && dialogCount() == 0; }, std::chrono::seconds(15));
        EXPECT_TRUE(freed) << "transactions " << sipTxCount() << ", dialogs " << dialogCount();
        uaLibClean();
        cxTimerSetTimeScale(1);
        current() = nullptr;
    }

    // A manager whose user is name at 127.0.0.1, listening on the test's port.
    UaMgr* newManager(const char* name) {
        UaUser* user = uaUserNew();
        uaUserSetName(user, name);
        uaUserSetLocalAddr(user, peers::kLocalHost);
        uaUserSetLocalHost(user, "dorvex-test");
        UaCfg* cfg = uaCfgNew();
        uaCfgSetListenPort(cfg, port_);
        UaMgr* mgr = uaMgrNew();
        uaMgrSetUser(mgr, user);
        uaMgrSetCfg(mgr, cfg);
        mgrs_.push_back(mgr);
        return mgr;
    }

    int dialogCount() {
        UaLock lock;
        int n = 0;
        for (UaMgr* mgr : mgrs_)
            n += uaMgrGetDlgCount(mgr);
        return n;
    }

    // Runs the library's event pump until done() holds; false when the time is up first.
    template <class Done>
    bool pumpUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (done()) return true;
            uaEvtDispatch(20);
        }
        return done();
    }

    // Pumps until sipp has ended; its exit status (0: every call succeeded).
    int finish(peers::Sipp& sipp) {
        pumpUntil([&] { return !sipp.peer().running(); }, std::chrono::seconds(20));
        return sipp.wait(std::chrono::seconds(1));
    }

    // The call states reported for dlg (every dialog when null), in order.
    std::vector<int> states(UaDlg* dlg = nullptr, int kind = UA_MSG_CALL_STATE) {
        std::lock_guard<std::mutex> hold(eventsLock_);
        std::vector<int> out;
        for (const Event& e : events_)
            if (e.kind == kind && (!dlg || e.dlg == dlg)) out.push_back(e.state);
        return out;
    }

    std::vector<Event> events() {
        std::lock_guard<std::mutex> hold(eventsLock_);
        return events_;
    }

    // The first dialog reported in state, or null.
    UaDlg* dialogIn(int state) {
        std::lock_guard<std::mutex> hold(eventsLock_);
        for (const Event& e : events_)
            if (e.kind == UA_MSG_CALL_STATE && e.state == state) return e.dlg;
        return nullptr;
    }

    bool reported(int state) { return dialogIn(state) != nullptr; }

    // Forgets what was recorded (a later dialog may reuse a freed one's address).
    void clearEvents() {
        std::lock_guard<std::mutex> hold(eventsLock_);
        events_.clear();
    }

    // A new dialog of mgr dialled to uri; the dialog (already listed by the library).
    UaDlg* dial(const std::string& uri, UaMgr* mgr = nullptr) {
        UaLock lock;
        UaDlg* dlg = uaDlgNew(mgr ? mgr : mgr_);
        SdpSess* sdp = localSdp();
        EXPECT_NE(sdp, nullptr);
        int result = uaDlgDial(dlg, uri.c_str(), sdp);
        uaSDPFree(sdp);
        EXPECT_EQ(result, 0);
        return dlg;
    }

    // The application lets dlg go (a live dialog; once: it may be freed at once).
    void release(UaDlg* dlg) {
        UaLock lock;
        if (!uaDlgIsReleased(dlg)) uaDlgRelease(dlg);
    }

    // A scenario of tests/peers/scenarios with every "@NAME@" replaced, written to a private folder.
    std::string scenario(const std::string& name, const std::map<std::string, std::string>& values = {}) {
        std::ifstream in(std::string(DORVEX_PEER_SCENARIOS) + "/" + name);
        std::stringstream text;
        text << in.rdbuf();
        std::string xml = text.str();
        for (const auto& [key, value] : values) {
            const std::string mark = "@" + key + "@";
            for (size_t at = xml.find(mark); at != std::string::npos; at = xml.find(mark, at + value.size()))
                xml.replace(at, mark.size(), value);
        }
        return scenarioDir_.write(name, xml).string();
    }

    // sipp calling the phone (user: the Request-URI's user) with scenario file path.
    std::unique_ptr<peers::Sipp> callFromSipp(const std::string& path, const std::string& user = "alice") {
        peers::SippOptions options;
        options.scenario = path;
        options.remote = "127.0.0.1:" + std::to_string(port_);
        options.extra = {"-s", user};
        return peers::Sipp::start(options);
    }

    std::unique_ptr<peers::Sipp> sippServer(const std::string& path) {
        peers::SippOptions options;
        options.scenario = path;
        return peers::Sipp::start(options);
    }

    std::string uriOf(const peers::Sipp& sipp, const std::string& user = "bob") {
        return "sip:" + user + "@" + sipp.address();
    }

    // Runs in the application callback after the message is recorded (the stack lock is held).
    std::function<void(int kind, UaMsg* msg)> onMessage_;
    bool releaseOnDisconnect_ = true;
    int port_ = 0;
    UaMgr* mgr_ = nullptr;
    std::vector<UaMgr*> mgrs_;

  private:
    static UaCallTest*& current() {
        static UaCallTest* test = nullptr;
        return test;
    }

    static void onEvent(int kind, UaMsg* msg) {
        UaCallTest* test = current();
        if (!test) return;
        UaDlg* dlg = uaMsgGetDlg(msg);
        {
            std::lock_guard<std::mutex> hold(test->eventsLock_);
            test->events_.push_back(
                Event{kind, uaMsgGetCallState(msg), uaMsgGetCmdSeq(msg), uaMsgContainSDP(msg) != 0, dlg});
        }
        if (test->onMessage_) test->onMessage_(kind, msg);
        if (test->releaseOnDisconnect_ && kind == UA_MSG_CALL_STATE &&
            uaMsgGetCallState(msg) == UA_STATE_DISCONNECTED)
            test->release(dlg);
    }

    std::mutex eventsLock_;
    std::vector<Event> events_;
    peers::TempDir scenarioDir_;
};

} // namespace ua_peer
