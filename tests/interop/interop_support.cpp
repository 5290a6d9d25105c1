/*
 * Implements the interop helpers: counting and polling for text in a peer's output, writing the
 * two speech files, building registrar and proxy settings text and a phone setup, and reading a
 * file whole.
 */
#include "interop_support.h"

#include "media/speech_signal.h"
#include "media/wav_io.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

namespace interop {

int occurrences(const std::string& all, const std::string& text) {
    int n = 0;
    // Each search resumes past the end of the last match, so overlapping matches count once: "aa"
    // in "aaa" gives 1.
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size()))
        ++n;
    return n;
}

int baresipCallsEnded(const std::string& log) {
    return occurrences(log, "terminated (duration") + occurrences(log, "session closed");
}

bool waitForText(const std::function<std::string()>& read, const std::string& text,
                 std::chrono::milliseconds limit, int count) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (occurrences(read(), text) >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last read after the limit catches text that arrived during the final 20 ms sleep.
    return occurrences(read(), text) >= count;
}

SpeechPair::SpeechPair(const peers::TempDir& folder, double seconds)
    : first(speechSignal(seconds)), second(first), firstPath((folder.path() / "first.wav").string()),
      secondPath((folder.path() / "second.wav").string()) {
    // second holds the same samples as first in reverse order, so each side plays something
    // different from the other.
    std::reverse(second.begin(), second.end());
    // The && skips the second write when the first fails, and written is true only when both files
    // were written.
    written = testWavWrite(firstPath, first) && testWavWrite(secondPath, second);
}

std::string registrarAndProxySettings(int port, const std::string& user, const std::string& password,
                                      bool tcp) {
    const std::string p = std::to_string(port);
    // The one port serves as both registrar and proxy, and the credential is keyed by the address
    // 127.0.0.1.
    return "[Registrar]\nUse_Registrar=1\nRegistrar_IP=127.0.0.1\nRegistrar_Port=" + p +
           "\nExpire_Time=300\n[Proxy]\nUse_Proxy=1\nProxy_IP=127.0.0.1\nProxy_Port=" + p +
           "\nProxy_Transport=" + (tcp ? "TCP" : "UDP") + "\n[Credential]\nCredential#0=127.0.0.1:" + user +
           ":" + password + "\n";
}

HeadlessSetup phoneSetup(std::vector<std::string> arguments, std::string settings,
                         std::vector<std::string> env) {
    HeadlessSetup setup;
    setup.arguments = std::move(arguments);
    setup.settings = std::move(settings);
    setup.env = std::move(env);
    return setup;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace interop
