#include "mcp/call_queue.h"

#include <utility>

namespace ombrix::mcp {

CallQueue::CallQueue(CallControl& control) : control_(control), thread_([this] { serve(); }) {}

CallQueue::~CallQueue() {
  stop();
  thread_.join();
}

void CallQueue::submit(QueuedCall call) {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
      return stopping_ || waiting_.empty() ||
             (waiting_.size() < kMaxWaitingCalls &&
              waiting_bytes_ + call.bytes <= kMaxWaitingBytes);
    });
    if (stopping_) return;
    waiting_bytes_ += call.bytes;
    waiting_.push_back(Waiting{std::move(call)});
  }
  changed_.notify_all();
}

void CallQueue::cancel(const json::Value& id) {
  std::lock_guard lock(mutex_);
  if (running_id_ && *running_id_ == id) {
    running_cancelled_ = true;
    control_.request_stop();
    return;
  }
  for (Waiting& waiting : waiting_) {
    if (waiting.call.id == id) {
      waiting.cancelled = true;
      return;
    }
  }
}

void CallQueue::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    if (running_id_) control_.request_stop();
  }
  changed_.notify_all();
  wait_idle();
}

void CallQueue::wait_idle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !busy_ && waiting_.empty(); });
}

void CallQueue::serve() {
  for (;;) {
    Waiting next;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      next = std::move(waiting_.front());
      waiting_.pop_front();
      waiting_bytes_ -= next.call.bytes;
      busy_ = true;
      if (stopping_) next.cancelled = true;
      if (!next.cancelled) {
        control_.begin(std::move(next.call.progress));
        running_id_ = next.call.id;
        running_cancelled_ = false;
      }
    }
    // There is room for one more waiting call.
    changed_.notify_all();
    std::optional<json::Value> answer;
    if (!next.cancelled) answer = next.call.run();
    bool deliver = false;
    {
      std::lock_guard lock(mutex_);
      if (running_cancelled_ || next.cancelled) answer.reset();
      running_id_.reset();
      running_cancelled_ = false;
      control_.begin(nullptr);
      deliver = !stopping_;
    }
    if (deliver) next.call.finish(std::move(answer));
    {
      std::lock_guard lock(mutex_);
      busy_ = false;
    }
    changed_.notify_all();
  }
}

}  // namespace ombrix::mcp
