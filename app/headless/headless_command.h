// The commands the headless phone reads on standard input, one per line.
#pragma once

#include <string>

enum class HeadlessVerb {
    None, // an empty line
    Dial,
    Answer,
    Reject,
    HangUp,
    Cancel,
    Register,
    Unregister,
    Query,
    Key,
    Reset,
    Status,
    Help,
    Quit,
};

struct HeadlessCommand {
    HeadlessVerb verb = HeadlessVerb::None;
    std::string uri; // Dial
    int key = -1;    // Key: the key sound's index, 0-9 the digits, 10 "#", 11 "*"
};

// Reads one input line (surrounding blanks and a CR ignored). False with a one-line reason in error
// for an unknown command or a bad or missing argument.
bool parseHeadlessCommand(const std::string& line, HeadlessCommand& command, std::string& error);

// The reply lines of the help command.
const char* headlessCommandHelp();
