#pragma once

// How a request that is running can be stopped from another thread, and how it tells its caller
// how far it has come. The line protocol never stops a request; ombrix-mcp stops one when its
// client cancels it or goes away, or when the program is signalled.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>

namespace ombrix {

class CallControl {
 public:
  // Hears `done` out of `total` units of a long action (characters typed).
  using ProgressListener = std::function<void(std::uint64_t done, std::uint64_t total)>;

  // From any thread: the running request stops at its next stopping point and posts nothing
  // more.
  void request_stop() {
    {
      std::lock_guard lock(mutex_);
      stop_.store(true, std::memory_order_relaxed);
    }
    stopped_.notify_all();
  }
  bool stop_requested() const noexcept { return stop_.load(std::memory_order_relaxed); }
  // On the request thread: sleeps for `duration`, or until a stop is requested, so that a
  // request that waits between its steps stops at once. Whether a stop was requested.
  bool sleep_unless_stopped(std::chrono::nanoseconds duration) {
    std::unique_lock lock(mutex_);
    return stopped_.wait_for(lock, duration, [this] { return stop_requested(); });
  }

  // On the request thread, before a request starts: not stopped, reporting to `listener`.
  void begin(ProgressListener listener) {
    stop_.store(false, std::memory_order_relaxed);
    listener_ = std::move(listener);
  }
  void report_progress(std::uint64_t done, std::uint64_t total) const {
    if (listener_) listener_(done, total);
  }

 private:
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable stopped_;
  ProgressListener listener_;
};

}  // namespace ombrix
