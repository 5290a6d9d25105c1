/*
 * Implements the test far end as two threads around one UDP socket pair. The constructor binds an
 * even loopback port with its odd neighbour also held, then starts a receiver thread that polls
 * the RTP socket, parses each datagram and appends it under the mutex, waking WaitFor.
 * StartSending runs a second thread that builds packets with a fixed SSRC, sequence numbers from
 * 1000 and timestamps from 4000, paced by steady_clock. The destructor sets stop_, which both
 * loops check, and joins both threads before closing the sockets, so neither thread touches a
 * closed descriptor.
 */
#include "rtp_far_end.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Traced with 20 ms frames: i * 20 first reaches 100 at i = 5, so packets 0 to 5 all leave at the
// start time, and packet 6 waits until 20 ms after it. With 10 ms frames, packets 0 to 10 leave at
// once.
constexpr int kCushionMs = 100;

// A UDP socket on 127.0.0.1:port (0: the system's choice); -1 when it cannot be bound.
int bindLoopback(int port) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On a failed bind the socket is closed here, so a caller that gets -1 has nothing to release.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Gives the port the system picked for a bind to port 0, in host byte order.
int boundPort(int fd) {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
    return ntohs(local.sin_port);
}

} // namespace

RtpFarEnd::RtpFarEnd() {
    // An even port of the system's choice whose odd neighbour is free too: the manager sends its
    // reports there.
    for (int attempt = 0; attempt < 100 && port_ == 0; ++attempt) {
        const int fd = bindLoopback(0);
        if (fd < 0) break;
        const int port = boundPort(fd);
        const int rtcp = port % 2 == 0 && port < 65535 ? bindLoopback(port + 1) : -1;
        if (rtcp < 0) {
            close(fd);
            continue;
        }
        rtpFd_ = fd;
        rtcpFd_ = rtcp;
        port_ = port;
    }
    // The receiver is only started when a pair was bound. Otherwise Port() stays 0 and the
    // destructor has no thread to join.
    if (port_ != 0) receiver_ = std::thread(&RtpFarEnd::Receive, this);
}

RtpFarEnd::~RtpFarEnd() {
    // stop_ is set before the joins, because both thread loops only end when they see it.
    stop_ = true;
    if (sender_.joinable()) sender_.join();
    if (receiver_.joinable()) receiver_.join();
    if (rtpFd_ >= 0) close(rtpFd_);
    if (rtcpFd_ >= 0) close(rtcpFd_);
}

void RtpFarEnd::Receive() {
    std::vector<uint8_t> datagram(8192);
    while (!stop_) {
        pollfd p{rtpFd_, POLLIN, 0};
        // The 50 ms timeout bounds how long the loop takes to see stop_. Timeouts and poll errors
        // just go round again.
        if (poll(&p, 1, 50) != 1) continue;
        const ssize_t n = recv(rtpFd_, datagram.data(), datagram.size(), 0);
        if (n <= 0) continue;
        Packet packet;
        // Datagrams that do not parse as RTP are dropped. The payload is copied out because the
        // datagram buffer is reused on the next turn.
        if (rtpPacketParse(datagram.data(), static_cast<int>(n), &packet.info) != 0) continue;
        const uint8_t* payload = datagram.data() + packet.info.payloadOffset;
        packet.payload.assign(payload, payload + packet.info.payloadLength);
        std::lock_guard<std::mutex> hold(mutex_);
        received_.push_back(std::move(packet));
        arrived_.notify_all();
    }
}

std::vector<RtpFarEnd::Packet> RtpFarEnd::Received() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return received_;
}

bool RtpFarEnd::WaitFor(const std::function<bool(const std::vector<Packet>&)>& pred) const {
    std::unique_lock<std::mutex> hold(mutex_);
    // With a predicate, wait_for tests pred on the packets already received before it sleeps. It
    // returns false only if pred is still false when the 20 s are up.
    return arrived_.wait_for(hold, std::chrono::seconds(20), [&] { return pred(received_); });
}

void RtpFarEnd::StartSending(int toPort, Payloads payloads, int intervalMs, int payloadType,
                             int timestampStep) {
    // The payloads are moved into the thread, so the caller's vector can go out of scope while
    // sending goes on.
    sender_ =
        std::thread([this, toPort, payloads = std::move(payloads), intervalMs, payloadType, timestampStep] {
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(static_cast<uint16_t>(toPort));
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            RtpHeader header;
            header.payloadType = static_cast<uint8_t>(payloadType);
            header.ssrc = 0x0badcafe;
            header.sequence = 1000;
            header.timestamp = 4000;
            RtpPacket packet;
            auto next = std::chrono::steady_clock::now();
            for (size_t i = 0; i < payloads.size() && !stop_; ++i) {
                const auto& payload = payloads[i];
                // Pacing: one packet per frame time, as a sound device gives them. The first 100 ms leave
                // at once: the phone plays packets as they arrive, without a jitter buffer, so this
                // cushion keeps a late wake-up of either side from leaving a gap in what it plays.
                std::this_thread::sleep_until(next);
                if (static_cast<int>(i) * intervalMs >= kCushionMs)
                    next += std::chrono::milliseconds(intervalMs);
                rtpPacketAlloc(&packet, static_cast<int>(payload.size()));
                rtpSetHeader(&packet, &header);
                std::copy(payload.begin(), payload.end(), packet.payload);
                const int size = RTP_HEADER_SIZE + static_cast<int>(payload.size());
                sendto(rtpFd_, packet.buffer, static_cast<size_t>(size), 0, reinterpret_cast<sockaddr*>(&to),
                       sizeof to);
                rtpPacketFree(&packet);
                ++header.sequence;
                // The timestamp advances by the caller's step for each packet, for example 160 per
                // 20 ms frame of G.711, and wraps as a uint32_t.
                header.timestamp += static_cast<uint32_t>(timestampStep);
            }
        });
}

void RtpFarEnd::WaitSent() {
    // Returns at once when StartSending was never called.
    if (sender_.joinable()) sender_.join();
}
