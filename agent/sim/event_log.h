#pragma once

// What the simulated Mac did on the agent's behalf: posted events, opened
// URLs, unhide and activate calls, accessibility actions and value sets. Each
// record is a JSON object; the records are kept for tests in C++ and, when a
// path is given, appended to that file one compact object per line and
// flushed at once, so another process can read them while the agent runs.

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "json/value.h"

namespace ombrix::sim {

class EventLog {
 public:
  EventLog() = default;
  // Appends to the file at `path`; false when it cannot be opened.
  bool open(const std::string& path);

  // Adds "time" (monotonic nanoseconds) and keeps the record.
  void append(json::Object record);
  std::vector<json::Object> records() const;

 private:
  struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  mutable std::mutex mutex_;
  std::unique_ptr<std::FILE, CloseFile> file_;
  std::vector<json::Object> records_;
};

}  // namespace ombrix::sim
