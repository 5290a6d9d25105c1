/*
 * Runs sipp as a test peer: start turns SippOptions into a sipp command line, launches it through
 * Peer, and for a server scenario returns only once the SIP port takes traffic. The Peer's
 * lifetime is sipp's own timeout plus ten seconds. report joins sipp's output with the error log
 * it writes into the peer's home.
 */
#include "peers/sipp.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef DORVEX_SIPP
#define DORVEX_SIPP "sipp"
#endif

namespace peers {

std::unique_ptr<Sipp> Sipp::start(SippOptions options) {
    auto sipp = std::unique_ptr<Sipp>(new Sipp);
    // A zero port becomes a free one before the command line is built, and options_ keeps it so
    // address() names the port sipp really uses.
    if (options.port == 0) options.port = freePort();
    // A scenario with no '/' is built in: "uas" gives -sn uas, while "/tmp/a.xml" gives -sf
    // /tmp/a.xml.
    const bool builtIn = options.scenario.find('/') == std::string::npos;

    PeerLaunch launch;
    launch.name = "sipp " + options.scenario;
    // Ten seconds past sipp's -timeout, so the lifetime bound ends the process only if sipp
    // overruns its own limit.
    launch.lifetime = options.timeout + std::chrono::seconds(10);
    launch.argv = {DORVEX_SIPP};
    if (!options.remote.empty()) launch.argv.push_back(options.remote);
    launch.argv.insert(launch.argv.end(), {builtIn ? "-sn" : "-sf", options.scenario});
    launch.argv.insert(launch.argv.end(), {"-i", kLocalHost, "-p", std::to_string(options.port)});
    launch.argv.insert(launch.argv.end(),
                       {"-cp", std::to_string(freePort()), "-mp", std::to_string(freePortPair())});
    launch.argv.insert(launch.argv.end(), {"-t", options.transport, "-m", std::to_string(options.calls)});
    launch.argv.insert(launch.argv.end(),
                       {"-nostdin", "-timeout", std::to_string(options.timeout.count()) + "s",
                        "-timeout_error", "-trace_err", "-error_file", "errors.log"});
    launch.argv.insert(launch.argv.end(), options.extra.begin(), options.extra.end());

    sipp->peer_ = Peer::start(launch);
    if (!sipp->peer_) return nullptr;
    sipp->options_ = options;
    // A client scenario returns at once; only a server is waited for.
    if (options.remote.empty()) {
        const int port = options.port;
        // Transport "t1" waits for a TCP listener, "u1" for a bound UDP port; returning before
        // that would let a client's first request be lost.
        const bool tcp = options.transport[0] == 't';
        bool ready =
            sipp->peer_->waitReady([port, tcp] { return tcp ? tcpPortListening(port) : udpPortBound(port); });
        if (!ready) return nullptr;
    }
    return sipp;
}

std::string Sipp::report() const {
    std::ostringstream out;
    out << peer_->output();
    // The relative errors.log passed with -error_file is read from the peer's home folder.
    std::ifstream errors(peer_->home().path() / "errors.log");
    if (errors) out << "\n--- sipp errors ---\n" << errors.rdbuf();
    return out.str();
}

} // namespace peers
