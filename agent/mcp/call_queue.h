#pragma once

// Tool calls run one at a time on a thread of their own, so that the message loop keeps reading
// while one runs: ping is answered at once, and a call is stopped when its client cancels it or
// goes away. The agent's context is only ever touched from this thread.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "call_control.h"
#include "json/value.h"

namespace ombrix::mcp {

struct QueuedCall {
  json::Value id;  // the request's, to match a cancellation
  // The length of the message the call came in, which its waiting holds in memory.
  std::size_t bytes = 0;
  // Carries the call out and gives its answer; runs on the queue's thread.
  std::function<json::Value()> run;
  // Hears the call's progress while it runs.
  CallControl::ProgressListener progress;
  // Receives the answer, or nothing when the call was cancelled; on the queue's thread. Never
  // called once the queue has stopped.
  std::function<void(std::optional<json::Value>)> finish;
};

class CallQueue {
 public:
  // While this many calls, or this many bytes of their messages, wait, submit waits: the reader
  // stops reading, and a client piping calls in faster than they run is held back by the pipe
  // instead of filling memory. A call larger than the byte bound alone waits when none other does.
  static constexpr std::size_t kMaxWaitingCalls = 256;
  static constexpr std::size_t kMaxWaitingBytes = 16u << 20;

  // `control` is the one the agent's context watches.
  explicit CallQueue(CallControl& control);
  // Stops, then waits for the thread.
  ~CallQueue();
  CallQueue(const CallQueue&) = delete;
  CallQueue& operator=(const CallQueue&) = delete;

  // Runs `call` after those before it, once there is room among the waiting calls; dropped once
  // the queue has stopped, also while it waits for room.
  void submit(QueuedCall call);
  // The client gave up on the call with this id: a running one stops at its next stopping point,
  // a waiting one never starts; either finishes with nothing. Unknown ids are ignored.
  void cancel(const json::Value& id);
  // Stops the running call and drops every other, now and later, without an answer; returns
  // once the running call has stopped.
  void stop();
  // Blocks until no call waits or runs.
  void wait_idle();

 private:
  struct Waiting {
    QueuedCall call;
    bool cancelled = false;
  };
  void serve();

  CallControl& control_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Waiting> waiting_;
  std::size_t waiting_bytes_ = 0;
  std::optional<json::Value> running_id_;
  bool running_cancelled_ = false;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once everything above is ready
};

}  // namespace ombrix::mcp
