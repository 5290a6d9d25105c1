// One `dorvex --headless` process for a test: its own folder (settings file, trace log, recordings),
// commands written to its standard input, and waits on the lines it writes.
#pragma once

#include "peers/peer_helper.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

struct HeadlessSetup {
    int port = 0;                       // SIP port; 0: a free one
    std::string user;                   // the phone's user; empty: "phone" + port
    std::string settings;               // extra INI text appended to the generated settings file
    std::vector<std::string> arguments; // further command-line arguments
    std::vector<std::string> env;       // extra environment entries
    std::chrono::seconds lifetime{90};
};

class HeadlessProcess {
  public:
    // Starts the phone and waits for its "ready" reply; check ready() afterwards.
    explicit HeadlessProcess(HeadlessSetup setup);

    bool ready() const { return ready_; }
    int port() const { return port_; }
    // The phone's own URI.
    std::string uri() const;
    const std::filesystem::path& folder() const { return peer_->home().path(); }

    // Writes one command line.
    bool command(const std::string& line) { return peer_->send(line + "\n"); }
    // Waits until standard output holds text `count` times; false at the end of the limit.
    bool waitFor(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(15),
                 int count = 1);
    int occurrences(const std::string& text) const;
    // Sends quit and waits for the exit status (-1 when it did not end in time).
    int quit(std::chrono::milliseconds limit = std::chrono::seconds(15));
    std::string output() const { return peer_->output(); }
    std::string errors() const { return peer_->errors(); }
    peers::Peer& peer() { return *peer_; }

  private:
    int port_;
    std::string user_;
    bool ready_ = false;
    std::unique_ptr<peers::Peer> peer_;
};

// Settings text for a phone named user on 127.0.0.1:port, with its Contact on that port.
std::string headlessSettings(const std::string& user, int port);
