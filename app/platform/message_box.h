// Message boxes for the user's input errors. A message box is posted: the caller goes on at once and
// the window shows it later on its own thread (a front end without a window prints it).
#pragma once

#include <string>

class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    // Queues a message box with text (and an optional title); callable from any thread.
    virtual void PostMessageBox(const std::string& text, const std::string& title = "") = 0;
};
