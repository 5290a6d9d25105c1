// kamailio as registrar and record-routing proxy for the peer tests: our configuration with static
// users of one realm, UDP and TCP on one free port of 127.0.0.1.
#pragma once

#include "peers/peer_helper.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace peers {

struct KamailioOptions {
    std::vector<std::pair<std::string, std::string>> users; // name, password
    int port = 0;                                           // 0: a free one is chosen
    std::chrono::seconds lifetime{120};
};

class Kamailio {
  public:
    // Starts kamailio and returns once it answers on its UDP and TCP port; null when it cannot start.
    static std::unique_ptr<Kamailio> start(KamailioOptions options);

    int port() const { return port_; }
    std::string address() const { return std::string(kLocalHost) + ":" + std::to_string(port_); }
    // The realm of every challenge: the domain the users register in.
    std::string realm() const { return kLocalHost; }
    Peer& peer() { return *peer_; }
    std::string log() const { return peer_->output(); }

  private:
    int port_ = 0;
    std::unique_ptr<Peer> peer_;
};

} // namespace peers
