#include "sim/event_log.h"

#include <chrono>

#include "json/writer.h"

namespace ombrix::sim {

bool EventLog::open(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "a");
  if (!file) return false;
  std::lock_guard lock(mutex_);
  file_.reset(file);
  return true;
}

void EventLog::append(json::Object record) {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  record.set("time", std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
  std::lock_guard lock(mutex_);
  if (file_) {
    const std::string line = json::to_compact_string(record) + "\n";
    std::fwrite(line.data(), 1, line.size(), file_.get());
    std::fflush(file_.get());
  }
  records_.push_back(std::move(record));
}

std::vector<json::Object> EventLog::records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

}  // namespace ombrix::sim
