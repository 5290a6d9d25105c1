// The fixture of the call manager's peer tests: a phone on a free port and sipp peers with scenarios
// of the test's own.
#pragma once

#include "app/stack_hold.h"
#include "call_test_support.h"
#include "peers/sipp.h"
#include "transaction/sip_tx_lib.h"

#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

// Holds a UDP port of 127.0.0.1 while it lives (when it is free).
class UdpPortHolder {
  public:
    explicit UdpPortHolder(int port) : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        held_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~UdpPortHolder() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Held() const { return held_; }

  private:
    int fd_;
    bool held_ = false;
};

using Lines = std::vector<std::string>;

class CallManagerPeerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(phone.mediaReady);
        ASSERT_EQ(phone.Start(), 0);
    }
    void TearDown() override { phone.calls.Stop(); }

    std::string PhoneAddress() const { return "127.0.0.1:" + std::to_string(port); }

    // sipp calling the phone with a scenario of the test's own.
    std::unique_ptr<peers::Sipp> CallPhone(const std::string& scenario, std::chrono::seconds timeout = 20s) {
        peers::SippOptions options;
        options.scenario = dir.write("uac.xml", scenario).string();
        options.remote = PhoneAddress();
        options.timeout = timeout;
        return peers::Sipp::start(options);
    }
    // sipp waiting for the phone's call with a scenario of the test's own (or a built-in one).
    std::unique_ptr<peers::Sipp> AnswerPhone(const std::string& scenario,
                                             const std::string& file = "uas.xml") {
        peers::SippOptions options;
        options.scenario = scenario == "uas" ? scenario : dir.write(file, scenario).string();
        return peers::Sipp::start(options);
    }
    static std::string UriOf(const peers::Sipp& sipp) { return "sip:service@" + sipp.address(); }

    // Waits until the dispatcher has finished the pass it is in (it runs under the stack lock).
    static void SettleDispatcher() { StackHold hold(sipTxStackLock()); }

    bool WaitLine(const std::string& line, size_t times = 1) {
        return phone.status.lines.WaitFor(line, times);
    }
    bool WaitEvent(CallEvent event, size_t times = 1) { return phone.window.events.WaitFor(event, times); }

    const int port = peers::freePort();
    UdpPortHolder firstRtpPort{9000}; // taken before the phone's media: its slot binds another port
    TestPhone phone{port};
    peers::TempDir dir;
};
