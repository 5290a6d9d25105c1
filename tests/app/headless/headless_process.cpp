/*
 * Runs the headless phone binary as a child process for tests. The constructor writes its ini into
 * the peer's files, starts it with fixed console options followed by the test's own, and waits for
 * its ready line. waitFor polls the accumulated standard output by counting occurrences, so
 * commands and quit are checked through the text they print.
 */
#include "headless/headless_process.h"

#include <thread>

std::string headlessSettings(const std::string& user, int port) {
    const std::string contact = "sip:" + user + "@127.0.0.1:" + std::to_string(port);
    return "[User_Info]\nUsername=" + user + "\nDisplay_Name=" + user + "\nContact_Addr=" + contact +
           "\nPublic_Addr=" + contact + "\n[Local_Settings]\nLocal_IP=127.0.0.1\nLocal_Port=" +
           std::to_string(port) + "\nTransport=UDP\n";
}

// A port of 0 picks a free one, and an empty user becomes "phone" plus the port, e.g. phone5072.
HeadlessProcess::HeadlessProcess(HeadlessSetup setup)
    : port_(setup.port ? setup.port : peers::freePort()),
      user_(setup.user.empty() ? "phone" + std::to_string(port_) : setup.user) {
    peers::PeerLaunch launch;
    launch.name = "dorvex";
    launch.argv = {DORVEX_BINARY, "--headless", "--config", "@HOME@/dorvex.ini", "--local-ip", "127.0.0.1",
                   "--port", std::to_string(port_), "--log", "@HOME@/trace.txt", "--sound-dir",
                   DORVEX_SOUND_FOLDER};
    launch.argv.insert(launch.argv.end(), setup.arguments.begin(), setup.arguments.end());
    launch.env = setup.env;
    launch.lifetime = setup.lifetime;
    launch.files = {{"dorvex.ini", headlessSettings(user_, port_) + setup.settings}};
    launch.input = true;
    launch.splitErrors = true;
    peer_ = peers::Peer::start(launch);
    ready_ = peer_ && waitFor("# dorvex ready");
}

std::string HeadlessProcess::uri() const {
    return "sip:" + user_ + "@127.0.0.1:" + std::to_string(port_);
}

int HeadlessProcess::occurrences(const std::string& text) const {
    const std::string out = peer_->output();
    int n = 0;
    // Each search resumes just past the previous match, so overlapping matches count once.
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + text.size()))
        ++n;
    return n;
}

bool HeadlessProcess::waitFor(const std::string& text, std::chrono::milliseconds limit, int count) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (occurrences(text) >= count) return true;
        // An exited process prints nothing more, so polling stops early, while the final check
        // still counts what it wrote.
        if (!peer_->running()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return occurrences(text) >= count;
}

int HeadlessProcess::quit(std::chrono::milliseconds limit) {
    command("quit");
    return peer_->wait(limit);
}
