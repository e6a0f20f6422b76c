#pragma once

// Test support for the built agent on a real Linux desktop: applications
// started and stopped by the test, and the agent spoken to request by
// request. Runs inside scripts/linux-session.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../loop/agent_process.h"
#include "json/value.h"

namespace ombrix::test {

// A program started for one test, in a process group of its own; killed (and
// its group with it) when the test ends. Standard output goes to a file.
class LaunchedApp {
 public:
  explicit LaunchedApp(const std::vector<std::string>& arguments);
  ~LaunchedApp();
  LaunchedApp(const LaunchedApp&) = delete;
  LaunchedApp& operator=(const LaunchedApp&) = delete;

  pid_t pid() const { return pid_; }
  // Its standard output once it has ended by itself within `timeout`; nothing otherwise.
  std::optional<std::string> output_after_exit(std::chrono::milliseconds timeout);
  // Kills it and waits for it; the pid then names a process that has quit.
  void kill_now();

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string output_path_;
};

// The agent with OMBRIX_BACKEND=linux-desktop.
class DesktopAgent {
 public:
  DesktopAgent();
  // The response to one request line; fails the test when none comes in time.
  json::Value request(const std::string& line,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // The result of a request that must succeed.
  json::Value result(const std::string& line);
  // Polls `state` (no screenshot) until `ready` holds for its result; nothing after `timeout`.
  std::optional<json::Value> state_when(
      const std::function<bool(const json::Value&)>& ready,
      std::chrono::milliseconds timeout = std::chrono::seconds(15));

 private:
  testing::AgentProcess process_;
};

// Members of JSON objects and arrays, failing the test when they are missing.
const json::Value& member(const json::Value& object, std::string_view name);
std::string text(const json::Value& object, std::string_view name);
double number(const json::Value& object, std::string_view name);

// An element's value; empty when it shows none.
std::string text_of(const json::Value& element);
// Whether `frame` lies wholly within `bounds`.
bool inside(const json::Value& frame, const json::Value& bounds);

// A request line acting on `element` of `state`; `extra` adds members (",\"value\":\"x\"").
std::string element_request(std::string_view cmd, const json::Value& element,
                            const json::Value& state, std::string_view extra = "");

// The request member sending input to the process and window of `window`, an
// entry of a state's window list, with its leading comma.
std::string background_member(const json::Value& window);

// The elements of a state result; none when it lists none, as while the
// application in front is still starting.
const json::Array& elements_of(const json::Value& state);

// The frontmost application's pid; 0 while no application is in front.
double frontmost_pid(const json::Value& state);
// The first entry of a state's window list owned by `pid`; null when none is.
const json::Value* window_of(const json::Value& state, double pid);

// The first element of a state result with this role and label (or value); nothing when absent.
std::optional<json::Value> find_element(const json::Value& state, std::string_view role,
                                        std::string_view label);

}  // namespace ombrix::test
