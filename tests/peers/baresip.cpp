/*
 * Launches baresip as a loopback softphone peer and drives it. start picks the SIP, control and
 * RTP ports and renders the config and accounts files into the peer's home. It then launches the
 * program and waits until both the SIP UDP port and the ctrl_tcp port answer. command sends JSON
 * in netstring framing over ctrl_tcp, and recordings lists the WAV files sndfile left in the
 * home's recordings folder.
 */
#include "peers/baresip.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

#ifndef DORVEX_BARESIP
#define DORVEX_BARESIP "baresip"
#endif
#ifndef DORVEX_BARESIP_MODULES
#define DORVEX_BARESIP_MODULES "/usr/lib/baresip/modules"
#endif

namespace peers {
namespace {

// Builds baresip's config: SIP on the chosen loopback port, an RTP range of the two ports from
// freePortPair, 8 kHz mono audio and the ctrl_tcp socket. snd_path keeps @HOME@, which Peer::start
// replaces when it writes the file, so recordings land in the peer's own folder.
std::string configText(const BaresipOptions& o, int port, int controlPort, int rtpLow) {
    std::ostringstream c;
    c << "poll_method\t\tepoll\n"
      << "sip_listen\t\t127.0.0.1:" << port << "\n"
      << "net_interface\t\t127.0.0.1\n"
      << "rtp_ports\t\t" << rtpLow << "-" << rtpLow + 1 << "\n"
      << "audio_player\t\taubridge,player\n"
      << "audio_alert\t\taubridge,alert\n"
      << "audio_source\t\t"
      << (o.source.empty() ? std::string("aubridge,source") : "aufile," + o.source.string()) << "\n"
      << "audio_srate\t\t8000\n"
      << "audio_channels\t\t1\n"
      << "module_path\t\t" << DORVEX_BARESIP_MODULES << "\n"
      << "module\t\t\tg711.so\n"
      << "module\t\t\taufile.so\n"
      << "module\t\t\taubridge.so\n"
      << "module\t\t\tsndfile.so\n"
      << "module_app\t\taccount.so\n"
      << "module_app\t\tmenu.so\n"
      << "module_app\t\tctrl_tcp.so\n"
      << "ctrl_tcp_listen\t\t127.0.0.1:" << controlPort << "\n"
      << "snd_path\t\t@HOME@/recordings\n";
    return c.str();
}

std::string accountText(const BaresipOptions& o, int port) {
    std::ostringstream a;
    const std::string domain = o.registrar.empty() ? "127.0.0.1:" + std::to_string(port) : o.registrar;
    a << "<sip:" << o.user << "@" << domain << ";transport=" << o.transport << ">";
    if (!o.password.empty()) a << ";auth_pass=" << o.password;
    if (!o.outboundProxy.empty())
        a << ";outbound=\"sip:" << o.outboundProxy << ";transport=" << o.transport << "\"";
    a << ";regint=" << (o.registrar.empty() ? 0 : 60);
    if (o.autoAnswer) a << ";answermode=auto";
    a << ";audio_codecs=";
    for (size_t i = 0; i < o.codecs.size(); ++i)
        a << (i ? "," : "") << o.codecs[i];
    a << "\n";
    return a.str();
}

} // namespace

std::unique_ptr<Baresip> Baresip::start(BaresipOptions options) {
    auto b = std::unique_ptr<Baresip>(new Baresip);
    b->options_ = options;
    // An explicit port is used as given; 0 asks freePort for one that is free for both UDP and
    // TCP.
    b->port_ = options.port ? options.port : freePort();
    b->controlPort_ = freePort();
    // An even port whose odd neighbour is also free, matching the two-port rtp_ports range in the
    // config.
    const int rtp = freePortPair();

    PeerLaunch launch;
    launch.name = "baresip " + options.user;
    launch.lifetime = options.lifetime;
    // Paths are relative to the peer's home. The empty recordings/.keep file makes the recordings
    // folder exist before baresip writes there.
    launch.files = {{"baresip/config", configText(options, b->port_, b->controlPort_, rtp)},
                    {"baresip/accounts", accountText(options, b->port_)},
                    {"baresip/contacts", ""},
                    {"recordings/.keep", ""}};
    launch.argv = {DORVEX_BARESIP, "-f", "@HOME@/baresip"};
    b->peer_ = Peer::start(launch);
    // Every failure returns null. Destroying b also destroys a started peer, which stops its
    // process group.
    if (!b->peer_) return nullptr;
    // The ports are copied into locals, so the readiness lambda holds plain ints rather than b.
    const int port = b->port_, control = b->controlPort_;
    // Waits until the SIP UDP port is bound and the control port accepts TCP. Gives up after 15
    // seconds, or earlier if baresip exits.
    bool ready =
        b->peer_->waitReady([port, control] { return udpPortBound(port) && tcpPortListening(control); },
                            std::chrono::seconds(15));
    if (!ready) return nullptr;
    return b;
}

std::string Baresip::uri() const {
    return "sip:" + options_.user + "@127.0.0.1:" + std::to_string(port_);
}

std::string Baresip::command(const std::string& name, const std::string& params) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return {};
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(controlPort_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        // The name and params are inserted as they are, without JSON escaping.
        std::string json = "{\"command\":\"" + name + "\",\"params\":\"" + params + "\",\"token\":\"t\"}";
        // Netstring framing: length, colon, payload, comma. A 20-byte payload is sent as "20:"
        // plus the payload plus ",".
        std::string netstring = std::to_string(json.size()) + ":" + json + ",";
        if (send(fd, netstring.data(), netstring.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(netstring.size())) {
            pollfd p{fd, POLLIN, 0};
            char buf[4096];
            // Reading stops when the text contains "response" and ends with the netstring comma,
            // when the peer closes, or after 2 seconds without data. Whatever arrived is returned,
            // possibly empty.
            while (poll(&p, 1, 2000) > 0) {
                ssize_t n = recv(fd, buf, sizeof buf, 0);
                if (n <= 0) break;
                reply.append(buf, static_cast<size_t>(n));
                if (reply.find("\"response\"") != std::string::npos && reply.back() == ',') break;
            }
        }
    }
    close(fd);
    return reply;
}

std::vector<std::filesystem::path> Baresip::recordings() const {
    std::vector<std::filesystem::path> files;
    std::error_code ignored;
    // With the error_code overload, a missing recordings folder yields an empty list instead of an
    // exception.
    for (const auto& entry :
         std::filesystem::directory_iterator(peer_->home().path() / "recordings", ignored))
        if (entry.path().extension() == ".wav") files.push_back(entry.path());
    return files;
}

} // namespace peers
