// Helpers shared by the socket, dispatcher and timer tests.
#pragma once

#include "cx/cx_event.h"
#include "cx/cx_log.h"
#include "cx/cx_sock.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace net_test {

// The trace log written to a file of its own, read back by the test.
class LogCapture {
  public:
    explicit LogCapture(int level = 101)
        : path_(testing::TempDir() + "cx_net_log_" + std::to_string(getpid()) + ".txt") {
        cxLogInit();
        cxLogSetLevel(level);
        cxLogOpenFile(path_.c_str());
    }
    ~LogCapture() {
        cxLogClean();
        std::remove(path_.c_str());
    }
    std::string text() const {
        std::ifstream in(path_);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    bool has(const std::string& piece) const { return text().find(piece) != std::string::npos; }

  private:
    std::string path_;
};

// The port the system gave a socket bound to port 0.
inline uint16_t boundPort(const CxSock* s) {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    getsockname(s->fd, reinterpret_cast<sockaddr*>(&local), &size);
    return ntohs(local.sin_port);
}

// A UDP socket on 127.0.0.1 with a port of the system's choice.
inline CxSock* loopbackUdp() {
    CxSockAddr* here = cxSockAddrNew("127.0.0.1", 0);
    CxSock* s = cxSockNew(CX_SOCK_UDP, here);
    cxSockAddrFree(here);
    return s;
}

// Sends one datagram from a fresh socket to s, so that s becomes readable.
inline void poke(const CxSock* s, const char* text = "x") {
    CxSock* from = loopbackUdp();
    CxSockAddr* to = cxSockAddrNew("127.0.0.1", boundPort(s));
    cxSockSendTo(from, text, static_cast<int>(std::strlen(text)), to);
    cxSockAddrFree(to);
    cxSockFree(from);
}

// A dispatcher on its own thread, serving the timer queue, stopped by a wake-up.
class DispatcherThread {
  public:
    explicit DispatcherThread(CxMutex* stackLock = nullptr) : d_(cxEventNew()) {
        cxEventSetLock(d_, stackLock);
        cxEventServeTimers(d_, 1);
        thread_ = std::thread([this] {
            while (running_)
                cxEventDispatch(d_, -1);
        });
    }
    ~DispatcherThread() {
        running_ = false;
        cxEventWake(d_);
        thread_.join();
        cxEventFree(d_);
    }
    CxEvent* event() const { return d_; }
    std::thread::id id() const { return thread_.get_id(); }

  private:
    CxEvent* d_;
    std::atomic<bool> running_{true};
    std::thread thread_;
};

} // namespace net_test
