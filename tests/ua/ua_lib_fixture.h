// A running user-agent library on 127.0.0.1 for tests: the dispatch loop on its own thread (as the
// call manager's worker), the events the application callback received, and alice's manager.
#pragma once

#include "peers/peer_helper.h"
#include "ua/ua_dlg.h"
#include "ua/ua_lib.h"
#include "ua/ua_lock.h"
#include "ua/ua_msg.h"
#include "ua/ua_sdp.h"
#include "ua_fixture.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

struct UaEvent {
    int kind;
    int state;
    int cseq;
    int hasSdp;
    std::string callId;
    UaDlg* dlg;
};

class UaLibFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        events().clear();
        port = peers::freePort();
        SipTransportCfg cfg{};
        cfg.port = static_cast<uint16_t>(port);
        std::strcpy(cfg.localAddr, peers::kLocalHost);
        ASSERT_EQ(uaLibInit(record, cfg), 0);
        mgr = newAliceMgr(peers::kLocalHost);
        uaCfgSetListenPort(uaMgrGetCfg(mgr), port);
        offer = uaSDPNew(mgr, peers::kLocalHost, 9000, 27);
        running = true;
        worker = std::thread([this] {
            while (running)
                uaEvtDispatch(20);
        });
    }

    void TearDown() override {
        running = false;
        worker.join();
        uaSDPFree(offer);
        uaLibClean(); // frees the manager and its dialogs
    }

    // Waits (polling under the stack lock) until holds() is true; false after the limit.
    bool waitFor(const std::function<bool()>& holds,
                 std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            {
                UaLock lock;
                if (holds()) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        UaLock lock;
        return holds();
    }

    std::vector<UaEvent> eventsSoFar() {
        UaLock lock;
        return events();
    }

    static std::vector<UaEvent>& events() {
        static std::vector<UaEvent> all;
        return all;
    }

    // The application callback: runs under the stack lock.
    static void record(int kind, UaMsg* msg) {
        const char* callId = uaMsgGetCallID(msg);
        events().push_back(UaEvent{kind, uaMsgGetCallState(msg), uaMsgGetCmdSeq(msg), uaMsgContainSDP(msg),
                                   callId ? callId : "", uaMsgGetDlg(msg)});
    }

    int port = 0;
    UaMgr* mgr = nullptr;
    SdpSess* offer = nullptr;
    std::atomic<bool> running{false};
    std::thread worker;
};
