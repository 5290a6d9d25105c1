// baresip as a softphone peer: headless, 127.0.0.1 only, G.711, a WAV file as its microphone and the
// sndfile module recording what it hears, commands over ctrl_tcp.
#pragma once

#include "peers/peer_helper.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace peers {

struct BaresipOptions {
    std::string user = "baresip";
    int port = 0;                  // SIP port on 127.0.0.1 (UDP and TCP); 0: a free one
    std::string registrar;         // "127.0.0.1:port" to register there; empty: no registration
    std::string password;          // for the registrar's digest challenges
    std::string outboundProxy;     // "127.0.0.1:port" to send every request through
    std::string transport = "udp"; // towards the registrar / proxy: udp or tcp
    bool autoAnswer = true;        // answer incoming calls at once
    std::vector<std::string> codecs = {"PCMU", "PCMA"};
    std::filesystem::path source; // WAV played as the microphone; empty: silence
    std::chrono::seconds lifetime{120};
};

class Baresip {
  public:
    // Starts baresip and returns once it listens on its SIP port and its control port.
    static std::unique_ptr<Baresip> start(BaresipOptions options);

    int port() const { return port_; }
    std::string uri() const; // sip:user@127.0.0.1:port
    // Sends one command over ctrl_tcp ("dial", "sip:..."; "hangup", ""; "accept", "") and returns the
    // reply text, or an empty text when no reply came.
    std::string command(const std::string& name, const std::string& params = "");
    // Files the sndfile module wrote (what baresip received and sent, one WAV each).
    std::vector<std::filesystem::path> recordings() const;
    std::string log() const { return peer_->output(); }
    Peer& peer() { return *peer_; }

  private:
    BaresipOptions options_;
    int port_ = 0;
    int controlPort_ = 0;
    std::unique_ptr<Peer> peer_;
};

} // namespace peers
