#include "app/headless/headless_console.h"

void HeadlessConsole::Lines(std::FILE* file, const std::string& prefix, const std::string& text) {
    // A status line (empty prefix) that happens to start like a reply is moved one column, so that
    // a reader can always tell the two apart.
    std::lock_guard<std::mutex> hold(lock_);
    size_t start = 0;
    do {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        bool guard = prefix.empty() && line.rfind(kReplyPrefix, 0) == 0;
        std::fputs(guard ? " " : prefix.c_str(), file);
        std::fputs(line.c_str(), file);
        std::fputc('\n', file);
        start = end == std::string::npos ? text.size() : end + 1;
    } while (start < text.size());
    std::fflush(file);
}

void HeadlessConsole::Status(const std::string& line) {
    Lines(out_, "", line);
}

void HeadlessConsole::Reply(const std::string& text) {
    Lines(out_, kReplyPrefix, text);
}

void HeadlessConsole::Message(const std::string& text) {
    Lines(err_, "dorvex: ", text);
}
