// The SIP parsers the comparison runs side by side, each behind the same two calls.
#pragma once

#include <string>

struct ComparedParser {
    const char* name;
    // Parses text into the library's message, prints it when print is set, frees everything.
    // False when the library refused the text.
    bool (*run)(const std::string& text, bool print);
    // The Call-ID the library read from text ("" when it read none).
    std::string (*callId)(const std::string& text);
};

extern const ComparedParser kDorvexParser;
extern const ComparedParser kOsipParser;
extern const ComparedParser kSofiaParser;
