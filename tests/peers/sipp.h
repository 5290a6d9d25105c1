// sipp as a test peer: a built-in or custom scenario, explicit ports, bounded in time and calls.
#pragma once

#include "peers/peer_helper.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace peers {

struct SippOptions {
    std::string scenario = "uas"; // a built-in name ("uas", "uac") or a path to a scenario XML file
    std::string remote;           // "127.0.0.1:port" for a client scenario, empty for a server
    std::string transport = "u1"; // sipp's -t: u1 (UDP) or t1 (TCP, one connection)
    int port = 0;                 // local SIP port; 0: a free one is chosen
    int calls = 1;                // -m: sipp exits after this many calls
    std::chrono::seconds timeout{20};
    std::vector<std::string> extra; // further arguments (for example "-key", "name", "value")
};

class Sipp {
  public:
    // Starts sipp; for a server scenario, returns once its port is bound. Null when it cannot start.
    static std::unique_ptr<Sipp> start(SippOptions options);

    int port() const { return options_.port; }
    std::string address() const { return std::string(kLocalHost) + ":" + std::to_string(options_.port); }
    // Waits for sipp to finish its calls: 0 when every call succeeded.
    int wait(std::chrono::milliseconds limit = std::chrono::seconds(30)) { return peer_->wait(limit); }
    Peer& peer() { return *peer_; }
    // sipp's own output plus its error log, for failure messages.
    std::string report() const;

  private:
    SippOptions options_;
    std::unique_ptr<Peer> peer_;
};

} // namespace peers
