// Shared pieces of the interoperability tests: waiting on what a peer writes, speech files for the
// microphones, and the settings that point a phone at a registrar and proxy.
#pragma once

#include "headless/headless_process.h"
#include "peers/peer_helper.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace interop {

// How many call-end lines baresip has written: "session closed: <reason>" when the far side ended the
// session, "Call with ... terminated (duration: ...)" when the call is gone; one call gives one or
// both, so a test compares the count before and after a hang-up.
int baresipCallsEnded(const std::string& log);

// How often text occurs in all.
int occurrences(const std::string& all, const std::string& text);

// Waits until what read() returns holds text count times, or the limit passes. True when it does.
bool waitForText(const std::function<std::string()>& read, const std::string& text,
                 std::chrono::milliseconds limit = std::chrono::seconds(15), int count = 1);

// Two different speech-like signals written as WAV files in a folder: what each side of a call plays.
struct SpeechPair {
    explicit SpeechPair(const peers::TempDir& folder, double seconds = 12.0);
    std::vector<int16_t> first, second; // second is first played backwards
    std::string firstPath, secondPath;
    bool written = false;
};

// Settings text (added to the generated one) that registers user with the kamailio at address
// "127.0.0.1:port" using password, and sends every request through it over UDP or TCP.
std::string registrarAndProxySettings(int port, const std::string& user, const std::string& password,
                                      bool tcp);

// A phone with these command-line arguments, extra settings text and environment entries.
HeadlessSetup phoneSetup(std::vector<std::string> arguments, std::string settings = {},
                         std::vector<std::string> env = {});

// A file's whole text ("" when it cannot be read).
std::string readFile(const std::string& path);

} // namespace interop
