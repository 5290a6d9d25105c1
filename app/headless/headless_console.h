// The headless phone's terminal: status lines and command replies on standard output, one whole line
// at a time and in order; reply lines start with "# ", which no status line does. Messages for the
// person at the console (message boxes, start-up failures) go to standard error.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

class HeadlessConsole {
  public:
    HeadlessConsole(std::FILE* out = stdout, std::FILE* err = stderr) : out_(out), err_(err) {}

    // A status line of the phone, as written.
    void Status(const std::string& line);
    // A reply to a command: each line of text gets the reply prefix.
    void Reply(const std::string& text);
    // A message for the person at the console.
    void Message(const std::string& text);

    static constexpr const char* kReplyPrefix = "# ";

  private:
    void Lines(std::FILE* file, const std::string& prefix, const std::string& text);

    std::mutex lock_;
    std::FILE* out_;
    std::FILE* err_;
};
