#include "desktop_harness.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "json/reader.h"
#include "json/writer.h"
#include "screenshot_decoding.h"
#include "suite_processes.h"

namespace ombrix::test {
namespace {

using Clock = std::chrono::steady_clock;

const json::Value kNull;

std::string current_test_name() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return test ? std::string(test->test_suite_name()) + "." + test->name() : "setup";
}

// Where the suite's record of exchanges goes; empty when it keeps none.
std::filesystem::path artifacts_folder() {
  const char* folder = std::getenv("OMBRIX_SUITE_ARTIFACTS");
  if (folder == nullptr || *folder == '\0') return {};
  std::filesystem::create_directories(folder);
  return folder;
}

// One line of exchanges.jsonl; a screenshot is written to a file of its own and named instead.
void record_exchange(const std::filesystem::path& folder, const std::string& request,
                     json::Value response, Clock::duration took) {
  static int screenshots = 0;
  const std::string test = current_test_name();
  json::Value* result = response.is_object() ? response.as_object().find("result") : nullptr;
  json::Value* screenshot =
      result && result->is_object() ? result->as_object().find("screenshot") : nullptr;
  if (screenshot && screenshot->is_object()) {
    if (const json::Value* b64 = screenshot->as_object().find("b64"); b64 && b64->is_string()) {
      const std::string name = test + "-" + std::to_string(++screenshots) + ".jpg";
      if (const auto bytes = decode_base64(b64->as_string())) {
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()),
                   static_cast<std::streamsize>(bytes->size()));
      }
      screenshot->as_object().set("b64", json::Value(name));
    }
  }
  json::Object line;
  line.set("test", json::Value(test));
  line.set("request", json::parse(request).value_or(json::Value(request)));
  line.set("response", std::move(response));
  line.set("ms", json::Value(static_cast<double>(
                     std::chrono::duration_cast<std::chrono::milliseconds>(took).count())));
  std::ofstream(folder / "exchanges.jsonl", std::ios::app)
      << json::to_compact_string(json::Value(std::move(line))) << "\n";
}

}  // namespace

LaunchedApp::LaunchedApp(const std::vector<std::string>& arguments) {
  char path[] = "/tmp/ombrix-app-output.XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd >= 0) ::close(fd);
  output_path_ = path;
  pid_ = testing::spawn_in_own_group(arguments, output_path_);
  EXPECT_GT(pid_, 0) << "cannot start " << arguments.front();
}

LaunchedApp::~LaunchedApp() {
  kill_now();
  ::unlink(output_path_.c_str());
}

void LaunchedApp::kill_now() {
  if (pid_ <= 0 || reaped_) return;
  ::kill(-pid_, SIGCONT);
  ::kill(-pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  reaped_ = true;
}

std::optional<std::string> LaunchedApp::output_after_exit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!reaped_) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      break;
    }
    if (Clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::ifstream file(output_path_);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

DesktopAgent::DesktopAgent()
    : process_([] {
#ifndef __APPLE__
        ::setenv("OMBRIX_BACKEND", "linux-desktop", 1);
#endif
        return testing::AgentOptions{};
      }()),
      artifacts_(artifacts_folder()) {
}

json::Value DesktopAgent::request(const std::string& line, std::chrono::milliseconds timeout) {
  const auto start = Clock::now();
  process_.write(line + "\n");
  const std::optional<std::string> response = process_.read_line(timeout);
  std::optional<json::Value> value = response ? json::parse(*response) : std::nullopt;
  if (!artifacts_.empty()) {
    record_exchange(artifacts_, line,
                    response ? value.value_or(json::Value(*response)) : json::Value(),
                    Clock::now() - start);
  }
  if (!response) {
    ADD_FAILURE() << "no response to " << line;
    return json::Value();
  }
  if (!value || !value->is_object()) {
    ADD_FAILURE() << "not a JSON object: " << *response;
    return json::Value();
  }
  return std::move(*value);
}

json::Value DesktopAgent::result(const std::string& line) {
  json::Value response = request(line);
  if (!response.is_object() || member(response, "ok") != json::Value(true)) {
    ADD_FAILURE() << line << " failed: " << json::to_compact_string(response);
    return json::Value();
  }
  return member(response, "result");
}

std::optional<json::Value> DesktopAgent::state_when(
    const std::function<bool(const json::Value&)>& ready, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    json::Value response = request(R"({"cmd":"state","screenshot":false})");
    if (response.is_object() && member(response, "ok") == json::Value(true) &&
        ready(member(response, "result"))) {
      return member(response, "result");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

std::optional<std::string> system_output(const std::vector<std::string>& arguments,
                                         std::chrono::milliseconds timeout) {
  char path[] = "/tmp/ombrix-system-output.XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return std::nullopt;
  ::close(fd);
  const pid_t pid = testing::spawn_in_own_group(arguments, path);
  std::optional<std::string> output;
  if (pid > 0) {
    const auto deadline = Clock::now() + timeout;
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended == 0) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      ADD_FAILURE() << arguments.front() << " did not answer within " << timeout.count() << " ms";
    } else if (ended == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      std::ifstream file(path);
      std::ostringstream text;
      text << file.rdbuf();
      output = text.str();
    }
  }
  ::unlink(path);
  return output;
}

std::optional<sim::RgbImage> screenshot_of(const json::Value& state) {
  const json::Value* screenshot =
      state.is_object() ? state.as_object().find("screenshot") : nullptr;
  const json::Value* b64 =
      screenshot && screenshot->is_object() ? screenshot->as_object().find("b64") : nullptr;
  if (!b64 || !b64->is_string()) return std::nullopt;
  const auto bytes = decode_base64(b64->as_string());
  return bytes ? decode_jpeg(*bytes) : std::nullopt;
}

const json::Value& member(const json::Value& object, std::string_view name) {
  const json::Value* found = object.is_object() ? object.as_object().find(name) : nullptr;
  if (!found) {
    ADD_FAILURE() << "no member " << name;
    return kNull;
  }
  return *found;
}

std::string text(const json::Value& object, std::string_view name) {
  const json::Value& value = member(object, name);
  return value.is_string() ? value.as_string() : std::string();
}

double number(const json::Value& object, std::string_view name) {
  const json::Value& value = member(object, name);
  return value.is_number() ? value.to_double() : 0;
}

std::string text_of(const json::Value& element) {
  const json::Value* value = element.as_object().find("value");
  return value && value->is_string() ? value->as_string() : std::string();
}

bool inside(const json::Value& frame, const json::Value& bounds) {
  return number(frame, "x") >= number(bounds, "x") && number(frame, "y") >= number(bounds, "y") &&
         number(frame, "x") + number(frame, "width") <=
             number(bounds, "x") + number(bounds, "width") &&
         number(frame, "y") + number(frame, "height") <=
             number(bounds, "y") + number(bounds, "height");
}

std::string element_request(std::string_view cmd, const json::Value& element,
                            const json::Value& state, std::string_view extra) {
  return "{\"cmd\":\"" + std::string(cmd) +
         "\",\"element\":" + std::to_string(static_cast<long>(number(element, "id"))) +
         ",\"snapshot\":" + std::to_string(static_cast<long>(number(state, "snapshot"))) +
         std::string(extra) + "}";
}

std::string background_member(const json::Value& window) {
  return R"(,"background":{"pid":)" + std::to_string(static_cast<long>(number(window, "pid"))) +
         R"(,"windowId":)" + std::to_string(static_cast<long>(number(window, "id"))) + "}";
}

const json::Array& elements_of(const json::Value& state) {
  static const json::Array kNoElements;
  const json::Value* elements = state.is_object() ? state.as_object().find("elements") : nullptr;
  return elements && elements->is_array() ? elements->as_array() : kNoElements;
}

double frontmost_pid(const json::Value& state) {
  const json::Value* frontmost = state.as_object().find("frontmost");
  return frontmost && frontmost->is_object() ? number(*frontmost, "pid") : 0;
}

const json::Value* window_of(const json::Value& state, double pid) {
  for (const json::Value& window : member(state, "windows").as_array()) {
    if (number(window, "pid") == pid) return &window;
  }
  return nullptr;
}

std::optional<json::Value> find_element(const json::Value& state, std::string_view role,
                                        std::string_view label) {
  for (const json::Value& element : elements_of(state)) {
    const json::Object& fields = element.as_object();
    const auto shows = [&](const char* member) {
      const json::Value* shown = fields.find(member);
      return shown && shown->is_string() && shown->as_string() == label;
    };
    if (fields.find("role") && fields.find("role")->as_string() == role &&
        (label.empty() || shows("label") || shows("value"))) {
      return element;
    }
  }
  return std::nullopt;
}

}  // namespace ombrix::test
