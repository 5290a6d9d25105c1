// The phone without a window: the application's working parts driven by commands read from a
// descriptor (standard input), with status lines and replies on the console. It plays the window's
// part for the call manager: it takes the posted call events on its own thread, answers ringing calls
// by itself when asked to, and keeps the call time while a call is up.
#pragma once

#include "app/headless/headless_command.h"
#include "app/headless/headless_console.h"
#include "app/headless/headless_options.h"
#include "app/platform/message_box.h"
#include "app/platform/phone_window.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

class PhoneApp;

class HeadlessPhone final : public PhoneWindow, public MessageBoxes {
  public:
    HeadlessPhone(const HeadlessOptions& options, HeadlessConsole& console);
    ~HeadlessPhone() override;
    HeadlessPhone(const HeadlessPhone&) = delete;
    HeadlessPhone& operator=(const HeadlessPhone&) = delete;

    // Starts the phone and serves commands from input until quit, the end of input (unless --stay) or
    // Stop. The process's exit status: 0 after a normal end, 2 when the phone could not start.
    int Run(int input);
    // Ends Run soon; callable from any thread and from a signal handler.
    void Stop();

    void PostCallEvent(CallEvent event) override;
    void PostMessageBox(const std::string& text, const std::string& title) override;

  private:
    enum class State { Idle, Dialing, Ringing, Answering, InCall };

    int StartPhone();
    bool Serve(const std::string& line); // false: quit
    void Execute(const HeadlessCommand& command);
    void TakeEvents();
    void OnCallEvent(CallEvent event);
    void OnTimers();
    void OnStatusLine(const char* text);
    void ReplyResult(const char* what, int result);
    std::string StatusReport();
    int WaitMs() const;

    const HeadlessOptions options_;
    HeadlessConsole& console_;
    std::unique_ptr<PhoneApp> app_;
    int wake_ = -1; // eventfd: posted events and Stop

    std::mutex eventsLock_;
    std::deque<CallEvent> events_;
    std::atomic<bool> stop_{false};

    State state_ = State::Idle;
    std::mutex registrationLock_;
    std::string registration_ = "not registered";
    std::string callTime_ = "00:00:00";
    std::chrono::steady_clock::time_point nextTick_;
    std::chrono::steady_clock::time_point answerAt_;
    bool answerPending_ = false;
};
