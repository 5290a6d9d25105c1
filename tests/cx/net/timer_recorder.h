// Records when and on which thread timers fire, and lets a test wait for a number of firings.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace net_test {

class TimerRecorder {
  public:
    using Clock = std::chrono::steady_clock;
    struct Firing {
        int tag;
        Clock::time_point at;
        std::thread::id thread;
    };
    // The argument given to cxTimerSet.
    struct Arg {
        TimerRecorder* recorder;
        int tag;
    };

    static int fire(void* argument) {
        auto* arg = static_cast<Arg*>(argument);
        std::lock_guard<std::mutex> hold(arg->recorder->lock_);
        arg->recorder->firings_.push_back({arg->tag, Clock::now(), std::this_thread::get_id()});
        arg->recorder->changed_.notify_all();
        return 0;
    }

    // The firings once there are at least n, or as many as came within a few seconds.
    std::vector<Firing> waitFor(size_t n) {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait_for(hold, std::chrono::seconds(5), [&] { return firings_.size() >= n; });
        return firings_;
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Firing> firings_;
};

} // namespace net_test
