// Windows and message boxes for the tests: they record what is posted to them and let a test wait
// for it.
#pragma once

#include "app/platform/message_box.h"
#include "app/platform/phone_window.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

// Records posted items of type T; a test waits until a given item has arrived.
template <class T>
class PostedLog {
  public:
    void Add(T item) {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            items_.push_back(std::move(item));
        }
        changed_.notify_all();
    }
    std::vector<T> Items() const {
        std::lock_guard<std::mutex> hold(mutex_);
        return items_;
    }
    size_t Count(const T& item) const {
        std::lock_guard<std::mutex> hold(mutex_);
        return static_cast<size_t>(std::count(items_.begin(), items_.end(), item));
    }
    // Waits (up to limit) until item has been posted at least times times.
    bool WaitFor(const T& item, size_t times = 1,
                 std::chrono::milliseconds limit = std::chrono::seconds(15)) const {
        std::unique_lock<std::mutex> hold(mutex_);
        return changed_.wait_for(hold, limit, [&] {
            return static_cast<size_t>(std::count(items_.begin(), items_.end(), item)) >= times;
        });
    }
    void Clear() {
        std::lock_guard<std::mutex> hold(mutex_);
        items_.clear();
    }

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<T> items_;
};

class RecordingWindow : public PhoneWindow {
  public:
    void PostCallEvent(CallEvent event) override { events.Add(event); }
    PostedLog<CallEvent> events;
};

class RecordingMessageBoxes : public MessageBoxes {
  public:
    void PostMessageBox(const std::string& text, const std::string&) override { boxes.Add(text); }
    PostedLog<std::string> boxes;
};
