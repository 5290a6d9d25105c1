// A running transport whose two callbacks record what they get, pumped on the test's own thread, and
// plain loopback sockets that play the far side.
#pragma once

#include "message/sip_msg_text.h"
#include "message/sip_req.h"
#include "message/sip_rsp.h"
#include "transaction/sip_tcp.h"
#include "transaction/sip_transport.h"
#include "transaction/sip_udp.h"
#include "transaction/tcp_conn_table.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace transport_test {

// One callback call.
struct Delivery {
    bool tcp = false;
    SipTCP* conn = nullptr;
    SipUDP* endpoint = nullptr;
    int event = 0;
    int kind = 0;
    void* msg = nullptr; // SipReq or SipRsp by kind, owned by the record
    std::string text;    // the message printed, empty without one

    SipReq* req() const { return kind == SIP_MSG_REQUEST ? static_cast<SipReq*>(msg) : nullptr; }
    SipRsp* rsp() const { return kind == SIP_MSG_RESPONSE ? static_cast<SipRsp*>(msg) : nullptr; }
};

class Recorder {
  public:
    static Recorder*& current() {
        static Recorder* r = nullptr;
        return r;
    }
    ~Recorder() { clear(); }
    // Forgets every delivery, freeing its message.
    void clear() {
        for (Delivery& d : deliveries) {
            if (d.req()) sipReqFree(d.req());
            if (d.rsp()) sipRspFree(d.rsp());
        }
        deliveries.clear();
    }
    static void onTcp(SipTCP* conn, int event, int kind, void* msg) {
        Recorder* r = current();
        r->add(Delivery{true, conn, nullptr, event, kind, msg, {}});
        // A closed connection is handled as the transaction layer does: detached from its table entry,
        // or freed when no entry holds it.
        if ((event == SIP_TCP_SERVER_CLOSED || event == SIP_TCP_CLIENT_CLOSED) && tcpConnClosed(conn) == 0)
            sipTCPFree(conn);
    }
    static void onUdp(SipUDP* endpoint, int event, int kind, void* msg) {
        current()->add(Delivery{false, nullptr, endpoint, event, kind, msg, {}});
    }
    int count(int event, bool tcp) const {
        int n = 0;
        for (const Delivery& d : deliveries)
            n += d.event == event && d.tcp == tcp;
        return n;
    }

    std::vector<Delivery> deliveries;

  private:
    void add(Delivery d) {
        if (d.req()) d.text = sipReqPrint(d.req());
        if (d.rsp()) d.text = sipRspPrint(d.rsp());
        deliveries.push_back(std::move(d));
    }
};

// Starts the library on 127.0.0.1 and a given port (TCP listener included) with the recorder's
// callbacks; stops it at the end.
class TransportTest : public testing::Test {
  protected:
    void SetUp() override { Recorder::current() = &recorder; }
    void TearDown() override {
        if (endpoint) sipUDPFree(endpoint);
        sipLibClean();
        Recorder::current() = nullptr;
    }

    // Starts the library with its listener on port, and a UDP endpoint on the same port.
    void start(int port, bool withEndpoint = true) {
        SipTransportCfg cfg{};
        cfg.port = static_cast<uint16_t>(port);
        std::strcpy(cfg.localAddr, "127.0.0.1");
        ASSERT_EQ(sipLibInit(7, Recorder::onTcp, Recorder::onUdp, cfg), 0);
        ASSERT_NE(sipLibGetListener(), nullptr);
        if (withEndpoint) {
            endpoint = sipUDPNew("127.0.0.1", static_cast<uint16_t>(port));
            ASSERT_NE(endpoint, nullptr);
        }
        port_ = port;
    }

    // Runs the dispatcher until pred holds or the limit passes. True when it holds.
    template <typename Pred>
    bool pumpUntil(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!pred()) {
            if (std::chrono::steady_clock::now() >= until) return false;
            sipEvtDispatch(50);
        }
        return true;
    }
    // Runs the dispatcher until one pass found a socket ready (a reader has run to its end).
    bool pumpOnce(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until)
            if (sipEvtDispatch(50) > 0) return true;
        return false;
    }

    Recorder recorder;
    SipUDP* endpoint = nullptr;
    int port_ = 0;
};

// A plain TCP client socket connected to 127.0.0.1:port (-1 on failure).
inline int rawConnect(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

inline bool rawSend(int fd, const std::string& text) {
    return send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

// A plain UDP socket bound to 127.0.0.1 on a port of the system's choice.
inline int rawUdp(uint16_t* port = nullptr) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in here{};
    here.sin_family = AF_INET;
    here.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&here), sizeof here);
    socklen_t size = sizeof here;
    getsockname(fd, reinterpret_cast<sockaddr*>(&here), &size);
    if (port) *port = ntohs(here.sin_port);
    return fd;
}

inline bool rawSendTo(int fd, const std::string& text, int port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
           static_cast<ssize_t>(text.size());
}

// Reads what arrives on fd within limitMs (one read), or "" on time-out / close.
inline std::string rawRecv(int fd, int limitMs = 5000) {
    timeval tv{limitMs / 1000, (limitMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char buffer[65536];
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// A request of the given method and body with a correct Content-Length.
inline std::string request(const std::string& method, const std::string& body = "",
                           const std::string& extraHeaders = "") {
    return method + " sip:dorvex@127.0.0.1 SIP/2.0\r\n" +
           "Via: SIP/2.0/UDP 127.0.0.1:5999;branch=z9hG4bK-test\r\n"
           "From: <sip:peer@127.0.0.1>;tag=1\r\n"
           "To: <sip:dorvex@127.0.0.1>\r\n"
           "Call-ID: transport-test@127.0.0.1\r\n"
           "CSeq: 1 " +
           method + "\r\n" + extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body;
}

} // namespace transport_test
