// The command line of the phone: which front end runs, where settings, sounds and the trace log live,
// which sound device stands behind the call audio, and the overrides a test or a service sets.
#pragma once

#include <string>
#include <vector>

enum class AudioChoice {
    Default, // the system's sound card
    Null,    // paced silence
    File,    // capture from a sound file, playback into a WAV file
};

struct HeadlessOptions {
    bool headless = false;
    bool help = false;
    bool version = false;
    bool stay = false;        // keep running after the end of standard input
    std::string configPath;   // settings file; empty: the per-user one
    AudioChoice audio = AudioChoice::Default;
    std::string audioIn;      // AudioChoice::File: the sound file read as microphone (may be empty)
    std::string audioOut;     // AudioChoice::File: the WAV file written (may be empty)
    int autoAnswerSeconds = -1; // -1: ring until answered by hand
    std::string localIp;      // empty: from the settings
    int port = -1;            // SIP port; -1: from the settings
    std::string soundDir;     // empty: working directory, then beside the executable
    std::string logFile;      // empty: the phone's own name, in the working directory
};

// Reads args (without the program name). False with a one-line reason in error when an option is
// unknown, lacks its value or has a bad one; options is then undefined.
bool parseHeadlessOptions(const std::vector<std::string>& args, HeadlessOptions& options, std::string& error);

// What --help prints.
std::string headlessUsage();
