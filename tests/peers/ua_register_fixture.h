// A running user-agent library for peer tests: the library started on a free port of 127.0.0.1, a
// dispatch thread, every posted message recorded, and managers made for named users.
#pragma once

#include "peers/peer_helper.h"
#include "ua/ua_lib.h"
#include "ua/ua_mgr.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace uatest {

// What a posted message said, copied while it lived.
struct Event {
    UaMgr* mgr = nullptr;
    UaDlg* dlg = nullptr;
    int kind = -1;
    int state = -1;
    int cseq = -1;
    std::string callId;
    std::string contacts; // the Contact lines of the dialog's latest response, when there is one
};

struct UserSetup {
    std::string name;
    std::string password;
    std::string realm;
    int expires = 60;
};

class UaPeerTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    int port() const { return port_; }
    // What the library wrote to its trace log so far.
    std::string traceLog() const;
    // A manager for user, registering at registrar:registrarPort; with proxyPort set, requests go
    // through 127.0.0.1:proxyPort (proxyTcp: over TCP).
    UaMgr* makeManager(const UserSetup& user, int registrarPort, int proxyPort = 0, bool proxyTcp = false);

    // Runs f under the stack lock (the way the application issues commands).
    int command(const std::function<int()>& f);
    // Waits until pred holds for the events recorded so far; false after the limit.
    bool waitFor(const std::function<bool(const std::vector<Event>&)>& pred,
                 std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Waits for the manager's count-th (1-based) message with that state; returns it, or an empty one.
    Event waitState(UaMgr* mgr, int state, int count = 1,
                    std::chrono::milliseconds limit = std::chrono::seconds(10));
    // The states posted for mgr so far, in order.
    std::vector<int> states(UaMgr* mgr);
    std::vector<Event> events();
    // Forgets the events recorded so far.
    void clearEvents();
    // Frees every manager made so far (the dispatcher keeps running).
    void freeManagers();
    // Checks cond under the stack lock every few milliseconds until it holds; false after the limit.
    bool waitUntil(const std::function<bool()>& cond,
                   std::chrono::milliseconds limit = std::chrono::seconds(10));

  private:
    static void onEvent(int kind, UaMsg* msg);

    int port_ = 0;
    std::unique_ptr<peers::TempDir> logDir_;
    std::thread dispatcher_;
    std::vector<UaMgr*> managers_;
};

} // namespace uatest
