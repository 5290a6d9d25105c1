// Real SIP peers (sipp, kamailio, baresip) for tests: free ports, a private home folder, each peer in
// its own process group with a bounded lifetime, a readiness wait, and a stop that takes the whole
// group down. Everything talks on 127.0.0.1 only.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace peers {

constexpr const char* kLocalHost = "127.0.0.1";

// A port that is free on 127.0.0.1 for both UDP and TCP, never 5060. Ports handed out by this
// process are not handed out again.
int freePort();
// A free even port whose odd neighbour is free too (RTP and RTCP).
int freePortPair();

// True when something is bound to the UDP port / listens on the TCP port on 127.0.0.1.
bool udpPortBound(int port);
bool tcpPortListening(int port);

// A temporary folder, removed with everything in it when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Writes text to a file in the folder and returns its path.
    std::filesystem::path write(const std::string& name, const std::string& text) const;

  private:
    std::filesystem::path path_;
};

struct PeerLaunch {
    std::string name;              // for messages
    std::vector<std::string> argv; // program and arguments; "@HOME@" stands for the peer's folder
    std::chrono::seconds lifetime{60};
    std::vector<std::string> env; // extra NAME=value entries; "@HOME@" as in argv
    // Files written into the peer's folder before it starts (name, text; "@HOME@" as in argv).
    std::vector<std::pair<std::string, std::string>> files;
    bool input = false;       // standard input from a pipe the test writes with send(), else /dev/null
    bool splitErrors = false; // standard error to its own file (errors()), else with standard output
};

// A running peer. HOME and XDG_CONFIG_HOME point into a private temporary folder; standard output and
// error go to a file there. The peer runs in a process group of its own under `timeout`, so it
// cannot outlive its lifetime; the destructor stops the whole group.
class Peer {
  public:
    static std::unique_ptr<Peer> start(const PeerLaunch& launch);
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Waits until ready() holds or the peer has exited or the time is up. True when ready.
    template <class Ready>
    bool waitReady(Ready ready, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (ready()) return true;
            if (!running()) return false;
            pause();
        }
        return ready();
    }
    // Waits for the peer to exit; its exit status (0 success), or -1 when it is still running at the
    // end of the limit.
    int wait(std::chrono::milliseconds limit);
    bool running();
    // Ends the group: SIGTERM, then SIGKILL after a grace period.
    void stop();

    std::string output() const; // what the peer wrote to standard output (and error, unless split)
    std::string errors() const; // what it wrote to standard error, when split
    // Writes text to the peer's standard input (launched with input). False when it cannot.
    bool send(const std::string& text);
    // Closes the peer's standard input: it reads the end of input.
    void closeInput();
    const TempDir& home() const { return *home_; }
    const std::string& name() const { return name_; }

  private:
    Peer() = default;
    static void pause();

    std::string name_;
    pid_t pid_ = -1;
    int input_ = -1; // write end of the standard-input pipe
    int status_ = -1;
    bool exited_ = false;
    std::unique_ptr<TempDir> home_;
};

} // namespace peers
