#pragma once

// What the desktop suites share, on Linux (inside scripts/linux-session) and on a
// real Mac: applications started and stopped by the test, the agent spoken to
// request by request under a deadline, the system's own view asked through its
// programs, and a record of every exchange for reading a run afterwards. Only
// the scenarios differ between the platforms.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../loop/agent_process.h"
#include "adapters/simulated_mac/capture/rgb_image.h"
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

// The agent on this machine's desktop: OMBRIX_BACKEND=linux-desktop off Apple, the
// native adapters on a Mac. With OMBRIX_SUITE_ARTIFACTS naming a folder, every
// request and answer is appended to its exchanges.jsonl with the test's name and
// the time it took, and every screenshot is written beside it as a JPEG file.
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
  std::filesystem::path artifacts_;
};

// The standard output of `arguments` (the program looked up on PATH) once it has
// ended with status 0 within `timeout`: the system's own view to compare an answer
// with. Nothing when it fails or is still running then (it is killed); a program
// stuck behind a permission prompt thus fails the test instead of hanging it.
std::optional<std::string> system_output(
    const std::vector<std::string>& arguments,
    std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The screenshot of a state result decoded; nothing when it has none or it does not decode.
std::optional<sim::RgbImage> screenshot_of(const json::Value& state);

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
