/*
 * Starts kamailio from a config template. The template is read, its @PORT@, @MODULES@ and @USERS@
 * placeholders are filled in, and the result is written into the peer's home before launch. Each
 * user becomes one line that sets the password when the authentication user matches. start returns
 * once the port is bound for UDP and accepts TCP.
 */
#include "peers/kamailio.h"

#include <fstream>
#include <sstream>

#ifndef DORVEX_KAMAILIO
#define DORVEX_KAMAILIO "kamailio"
#endif
#ifndef DORVEX_KAMAILIO_MODULES
#define DORVEX_KAMAILIO_MODULES "/usr/lib/x86_64-linux-gnu/kamailio/modules/"
#endif
#ifndef DORVEX_KAMAILIO_CFG
#define DORVEX_KAMAILIO_CFG "kamailio.cfg.in"
#endif

namespace peers {
namespace {

void replaceAll(std::string& text, const std::string& field, const std::string& value) {
    // The search resumes past the inserted value, so a value that contains the field is not
    // replaced again.
    for (size_t at = text.find(field); at != std::string::npos; at = text.find(field, at + value.size()))
        text.replace(at, field.size(), value);
}

// Kamailio string literal: the test users and passwords are plain words, but quote safely anyway.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    // Quotes and backslashes get a backslash in front: a"b becomes "a\"b".
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

std::unique_ptr<Kamailio> Kamailio::start(KamailioOptions options) {
    std::ifstream in(DORVEX_KAMAILIO_CFG);
    // A relative template path is resolved against the working directory; a missing template gives
    // null.
    if (!in) return nullptr;
    std::stringstream templ;
    templ << in.rdbuf();
    std::string cfg = templ.str();

    auto kamailio = std::unique_ptr<Kamailio>(new Kamailio);
    kamailio->port_ = options.port ? options.port : freePort();
    std::string users;
    for (const auto& [name, password] : options.users)
        users += "    if ($au == " + quoted(name) + ") $var(password) = " + quoted(password) + ";\n";
    replaceAll(cfg, "@PORT@", std::to_string(kamailio->port_));
    replaceAll(cfg, "@MODULES@", DORVEX_KAMAILIO_MODULES);
    replaceAll(cfg, "@USERS@", users);

    PeerLaunch launch;
    launch.name = "kamailio";
    launch.lifetime = options.lifetime;
    // -DD keeps kamailio in the foreground and -E logs to standard error, so the peer's group and
    // output file capture it. -m and -M size shared and private memory in megabytes.
    launch.files = {{"kamailio.cfg", cfg}};
    // -Y: the runtime folder (FIFOs, pid file) is the peer's own, not /run/kamailio.
    launch.argv = {DORVEX_KAMAILIO,
                   "-DD",
                   "-E",
                   "-f",
                   "@HOME@/kamailio.cfg",
                   "-P",
                   "@HOME@/kamailio.pid",
                   "-Y",
                   "@HOME@",
                   "-m",
                   "64",
                   "-M",
                   "8"};
    kamailio->peer_ = Peer::start(launch);
    if (!kamailio->peer_) return nullptr;
    const int port = kamailio->port_;
    // The same port must be bound for UDP and accept TCP connections within 15 seconds.
    bool ready = kamailio->peer_->waitReady([port] { return udpPortBound(port) && tcpPortListening(port); },
                                            std::chrono::seconds(15));
    if (!ready) return nullptr;
    return kamailio;
}

} // namespace peers
