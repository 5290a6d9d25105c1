// The far end of a call for the media manager tests: an RTP socket on 127.0.0.1 (with the port above
// it held for RTCP) that records every RTP datagram it receives and sends payloads paced in real time.
#pragma once

#include "rtp/rtp_packet.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class RtpFarEnd {
  public:
    struct Packet {
        RtpPacketInfo info;
        std::vector<uint8_t> payload;
    };
    using Payloads = std::vector<std::vector<uint8_t>>;

    RtpFarEnd();
    ~RtpFarEnd();
    RtpFarEnd(const RtpFarEnd&) = delete;
    RtpFarEnd& operator=(const RtpFarEnd&) = delete;

    // The RTP port, 0 when no socket pair could be bound.
    int Port() const { return port_; }

    std::vector<Packet> Received() const;
    // Waits (up to 20 s) until pred holds for the packets received so far.
    bool WaitFor(const std::function<bool(const std::vector<Packet>&)>& pred) const;

    // Sends the payloads to 127.0.0.1:toPort in a thread of its own: the first 100 ms of them at once,
    // then one every intervalMs.
    void StartSending(int toPort, Payloads payloads, int intervalMs, int payloadType, int timestampStep);
    // Waits until every payload has been sent.
    void WaitSent();

  private:
    void Receive();

    int rtpFd_ = -1;
    int rtcpFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread receiver_;
    std::thread sender_;
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<Packet> received_;
};
